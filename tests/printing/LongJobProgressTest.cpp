#include "ListFixtures.h"
#include "support/TempDir.h"

#include "platform/ui/Alert.h"
#include "platform/ui/PrintPanel.h"
#include "platform/ui/ProgressWindow.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/TestResponder.h"
#include "printing/ExportTableView.h"
#include "printing/PrintHandler.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace platform;
using namespace printingtest;
using quor::test::TempDir;

namespace {

// On A4 with one title line and no totals a page holds 54 - 1 - 8 - 1 = 44
// rows, so 3,000 rows print on 69 pages.
constexpr int longListRows = 3000;
constexpr int longListPages = 69;

// What the progress window showed of a job: the values its bar took, and
// what a timer of the main thread that fires on every pass of the event loop
// saw while the window was up.
struct Watch : QObject {
    // How the user cancels once the bar has moved: not at all, with a click
    // on Cancel, or with Escape.
    enum class Cancel { Never, Click, Escape };
    Cancel cancelOnceAdvanced = Cancel::Never;
    // The file must not be there, complete or not, when the window comes up.
    QString file;

    bool shown = false;
    bool ended = false;
    int valueWhenShown = -1;
    bool fileWhenShown = false;
    int maximum = -1;
    QList<int> values;
    int ticksWhileShown = 0;
    bool cancelClicked = false;

    Watch()
    {
        qApp->installEventFilter(this);
        connect(&timer, &QTimer::timeout, this, [this] { tick(); });
        timer.start(0);
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show && object->objectName() == ProgressWindow::windowName) {
            shown = true;
            valueWhenShown = bar(object)->value();
            fileWhenShown = QFile::exists(file);
            values = {valueWhenShown};
            connect(bar(object), &QProgressBar::valueChanged, this,
                    [this](int value) { values.append(value); });
        }
        if (event->type() == QEvent::Hide && object->objectName() == ProgressWindow::windowName)
            ended = shown;
        return false;
    }

    static QProgressBar* bar(QObject* window)
    {
        return window->findChild<QProgressBar*>(ProgressWindow::barName);
    }

    static QWidget* progressWindow()
    {
        for (QWidget* each : QApplication::topLevelWidgets())
            if (each->objectName() == ProgressWindow::windowName && each->isVisible())
                return each;
        return nullptr;
    }

    void tick()
    {
        QWidget* window = progressWindow();
        if (!window)
            return;
        ++ticksWhileShown;
        maximum = bar(window)->maximum();
        const int value = bar(window)->value();
        auto* cancel = window->findChild<QPushButton*>(ProgressWindow::cancelName);
        if (cancelOnceAdvanced == Cancel::Never || value == 0 || !cancel || cancelClicked)
            return;
        cancelClicked = true;
        if (cancelOnceAdvanced == Cancel::Click)
            QTest::mouseClick(cancel, Qt::LeftButton);
        else
            QTest::keyClick(window, Qt::Key_Escape);
    }

    // Until the window has come and gone, or the file is there without it.
    void waitForTheJob() const
    {
        QElapsedTimer waited;
        waited.start();
        while (!ended && !(!shown && QFile::exists(file)) && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    QTimer timer;
};

class LongJobProgressTest : public ::testing::Test {
public:
    void SetUp() override
    {
        window.setWindowTitle(QStringLiteral("Transactions for 1000"));
        PrintInfo::sharedPrintInfo() = paperOfSize(QSizeF(595, 842));
        table.setTableColumns({TableColumn(QStringLiteral("code"), QStringLiteral("Code"), 60),
                               TableColumn(QStringLiteral("title"), QStringLiteral("Title"), 150),
                               TableColumn(QStringLiteral("amount"), QStringLiteral("Amount"), 80)});
        table.setFormatter(QStringLiteral("amount"), moneyFormatter());
        for (int number = 1; number <= longListRows; ++number)
            rows.records.append(Record{{"code", QStringLiteral("R%1").arg(number)},
                                       {"title", QStringLiteral("Row \"%1\"").arg(number)},
                                       {"amount", Decimal::fromString(QStringLiteral("%1.25").arg(number))}});
        table.setDataSource(&rows);
    }

    void TearDown() override { PrintInfo::sharedPrintInfo() = PrintInfo(); }

    // The list printed through the print panel, answered by printing to the file.
    void print(const QString& pdf)
    {
        TestResponder<PrintPanel> panels([&](PrintPanel& panel) {
            panel.printToPdfFile(pdf);
            return int(PrintPanel::OK);
        });
        handler.initTableViewForWindow(&window, {QStringLiteral("Transactions for 1000")}, &table, {},
                                       std::nullopt, false, {}, PrintInfo::Portrait);
        QCoreApplication::processEvents();
    }

    // The list exported with titles, comma-separated, to the file.
    void exportTo(const QString& csv)
    {
        SavePanel panel;
        panel.setDirectory(QFileInfo(csv).path());
        panel.setNameFieldStringValue(QFileInfo(csv).fileName());
        exporter.initWithTitles({QStringLiteral("Transactions for 1000")}, &window, &table, true, {},
                                ColumnTexts{{"amount", "4,503,750.00"}}, false, {});
        exporter.doExport(panel, SavePanel::OK, QString::fromLatin1(ExportTableView::exportCSV));
    }

    TempDir dir;
    QWidget window;
    RecordRows rows;
    TableView table;
    PrintHandler handler;
    ExportTableView exporter;
};

struct Job {
    const char* name;
    const char* file;
    void (LongJobProgressTest::*run)(const QString&);
    int steps; // the progress bar's end: pages printed or rows exported
};

const Job jobs[] = {
    {"print to PDF", "Transactions.pdf", &LongJobProgressTest::print, longListPages},
    {"export", "Transactions.csv", &LongJobProgressTest::exportTo, longListRows},
};

TEST_F(LongJobProgressTest, ALongJobShowsItsProgressAtOnceWhileTheProgramKeepsAnswering)
{
    for (const Job& job : jobs) {
        SCOPED_TRACE(job.name);
        TestResponder<Alert> alerts(QList<int>{});
        Watch watch;
        watch.file = dir.filePath(QString::fromLatin1(job.file));
        (this->*job.run)(watch.file);
        watch.waitForTheJob();

        ASSERT_TRUE(watch.shown) << "no progress window";
        EXPECT_EQ(watch.valueWhenShown, 0);
        EXPECT_FALSE(watch.fileWhenShown);
        EXPECT_EQ(watch.maximum, job.steps);
        // The main thread's timer fired again and again while the job ran,
        // and saw the bar move forward.
        EXPECT_GE(watch.ticksWhileShown, 3);
        EXPECT_GE(watch.values.size(), 3) << "the bar did not move";
        EXPECT_TRUE(std::is_sorted(watch.values.begin(), watch.values.end()));
        EXPECT_EQ(watch.values.last(), job.steps);
        EXPECT_TRUE(watch.ended);
        EXPECT_TRUE(alerts.shown().isEmpty());
        ASSERT_TRUE(QFile::exists(watch.file));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QString::fromLatin1(job.file)});
        QFile::remove(watch.file);
    }
}

// A completed job writes what the list gives in one piece.
TEST_F(LongJobProgressTest, ACompletedJobWritesTheWholeList)
{
    const QString pdf = dir.filePath(QStringLiteral("Transactions.pdf"));
    print(pdf);
    ASSERT_EQ(pdfPageCount(pdf), longListPages);
    EXPECT_TRUE(pdfPageText(pdf, longListPages).contains(QStringLiteral("R3000")));
    EXPECT_TRUE(pdfPageText(pdf, longListPages).contains(QStringLiteral("Page 69 of 69")));

    const QString csv = dir.filePath(QStringLiteral("Transactions.csv"));
    exportTo(csv);
    EXPECT_EQ(TempDir::read(csv), exporter
                                      .exportText(QStringLiteral(","), QStringLiteral("\""),
                                                  QStringLiteral("\\"), QStringLiteral("\n"))
                                      .toUtf8());
}

// Cancel, clicked or pressed as Escape once the bar has moved, stops the job
// and leaves no file of it: a file the user chose to replace stays as it was.
TEST_F(LongJobProgressTest, CancelStopsTheJobAndLeavesNoFile)
{
    struct Cancelling {
        Watch::Cancel by;
        bool replacing;
    };
    const Cancelling cancels[] = {
        {Watch::Cancel::Click, false}, {Watch::Cancel::Click, true}, {Watch::Cancel::Escape, false}};
    for (const Job& job : jobs) {
        for (const auto [by, replacing] : cancels) {
            SCOPED_TRACE(testing::Message()
                         << job.name << (by == Watch::Cancel::Escape ? ", Escape" : ", Cancel")
                         << (replacing ? ", replacing a file" : ""));
            TestResponder<Alert> alerts(QList<int>{});
            const QString file = dir.filePath(QString::fromLatin1(job.file));
            if (replacing)
                dir.write(QString::fromLatin1(job.file), "earlier");
            Watch watch;
            watch.file = file;
            watch.cancelOnceAdvanced = by;
            (this->*job.run)(file);
            watch.waitForTheJob();

            ASSERT_TRUE(watch.shown) << "no progress window";
            EXPECT_TRUE(watch.cancelClicked);
            EXPECT_TRUE(watch.ended);
            EXPECT_LT(watch.values.last(), job.steps);
            EXPECT_TRUE(alerts.shown().isEmpty());
            const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
            if (replacing) {
                EXPECT_EQ(left, QStringList{QString::fromLatin1(job.file)});
                EXPECT_EQ(TempDir::read(file), QByteArray("earlier"));
            } else {
                EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
            }
            QFile::remove(file);
        }
    }
}

} // namespace
