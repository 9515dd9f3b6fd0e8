// The picture tool opens every window of the application on the template
// book and saves one PNG per window, tab and sheet; each picture must show
// more than an empty window of its size would. Run as a person runs it, it
// pictures them on a screen of 1280 by 720 pixels, the smallest a user is
// expected to have, and every window and sheet lies wholly on it.

#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The PNG bytes of an empty window of `size`, as QWidget::grab makes them.
qint64 emptyWindowBytes(const QSize& size, const QString& folder)
{
    QWidget empty;
    empty.resize(size);
    const QString path = QDir(folder).filePath(QStringLiteral("empty.png"));
    if (!empty.grab().save(path))
        return -1;
    return QFileInfo(path).size();
}

// The tool's lines: each picture's path with the rectangle on the screen it
// shows, and the screen's free area under "screen".
struct ToolRun {
    QMap<QString, QRect> shown; // by picture name
    QRect screen;
    QStringList names;
};

QRect rectangleOf(const QString& text)
{
    const QStringList numbers = text.split(QLatin1Char(' '));
    return numbers.size() == 4 ? QRect(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt())
                               : QRect();
}

class Screens : public ::testing::Test {
protected:
    // Runs the tool as scripts/screens does, with no platform set: it
    // pictures the windows offscreen on a screen of its own.
    static void SetUpTestSuite()
    {
        pictures = new quor::test::TempDir;
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral(QUOR_SCREENS_TOOL), {pictures->path()});
        finished = tool.waitForFinished(300000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
        errors = QString::fromLocal8Bit(tool.readAllStandardError());
        const QStringList lines =
            QString::fromLocal8Bit(tool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        run = new ToolRun;
        for (const QString& line : lines) {
            const QString path = line.section(QLatin1Char('\t'), 0, 0);
            const QRect area = rectangleOf(line.section(QLatin1Char('\t'), 1));
            if (path == QLatin1String("screen")) {
                run->screen = area;
            } else {
                const QString name = QFileInfo(path).completeBaseName();
                run->names.append(name);
                run->shown.insert(name, area);
            }
        }
    }

    static void TearDownTestSuite()
    {
        delete run;
        delete pictures;
    }

    static inline quor::test::TempDir* pictures = nullptr;
    static inline ToolRun* run = nullptr;
    static inline bool finished = false;
    static inline QString errors;
};

TEST_F(Screens, EveryWindowGivesAPictureWithMoreThanAnEmptyWindow)
{
    ASSERT_TRUE(finished) << errors.toStdString();
    quor::test::TempDir scratch;
    const QFileInfoList files =
        QDir(pictures->path()).entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    EXPECT_EQ(files.size(), run->names.size());
    // The kinds of window a first start must reach, each named by its title.
    for (const char* title : {"Chart of Accounts", "Quor Preferences", "Statement of Account", "Aging Report",
                              "General Vouchers for the Period", "General Voucher G", "Cash Disbursement P",
                              "Receivable J", "Voucher List for the Period", "Print Customer Invoice"}) {
        const bool found = std::any_of(run->names.cbegin(), run->names.cend(),
                                       [title](const QString& name) { return name.startsWith(QLatin1String(title)); });
        EXPECT_TRUE(found) << title << " in " << run->names.join(", ").toStdString();
    }
    for (const QFileInfo& file : files) {
        const QImage picture(file.filePath());
        ASSERT_FALSE(picture.isNull()) << file.fileName().toStdString();
        const qint64 empty = emptyWindowBytes(picture.size() / picture.devicePixelRatio(), scratch.path());
        ASSERT_GT(empty, 0);
        EXPECT_GT(file.size(), empty) << file.fileName().toStdString();
    }
}

// Each sheet kind pictured on its window, named "<window title> - sheet <sheet title>".
TEST_F(Screens, EverySheetIsPicturedOnItsWindow)
{
    ASSERT_TRUE(finished) << errors.toStdString();
    const struct {
        const char* window;
        const char* sheet;
    } sheets[] = {
        {"Quor Preferences", "Close Financial Year"},
        {"Quor Preferences", "Saved Connections Panel"},
        {"Quor Preferences", "Copy the Book to Another Database"},
        {"Chart of Accounts", "Create"},
        {"Chart of Accounts", "Modify"},
        {"Trial Balance for the Period", "Period and Cost Centre"},
        {"Balance Sheet for the Period", "Period and Cost Centre"},
        {"Statement of Accounts as at", "acctFilterSheet"},
        {"Aging Report as at", "acctFilterSheet"},
        {"Voucher List for the Period", "Period"},
        {"General Vouchers for the Period", "Period"},
        {"Payments & Receipts for the Period", "Debtor or Creditor"},
        {"General Voucher G", "Repeat Voucher"},
        {"Cash Receipt R", "Repeat Voucher"},
        {"Receivable J", "Period"},
        {"Receivable J", "Receivable J"},
        {"1210 Acme Retail Ltd", "Address"},
        {"1210 Acme Retail Ltd", "New History"},
        {"1210 Acme Retail Ltd", "Budget"},
        {"1210 Acme Retail Ltd", "Modify"},
    };
    for (const auto& expected : sheets) {
        const QRegularExpression name(QStringLiteral("^%1.* - sheet %2")
                                          .arg(QRegularExpression::escape(QLatin1String(expected.window)),
                                               QRegularExpression::escape(QLatin1String(expected.sheet))));
        EXPECT_TRUE(!run->names.filter(name).isEmpty()) << expected.window << " - sheet " << expected.sheet;
    }
    EXPECT_EQ(errors.count(QStringLiteral("no sheet")), 0) << errors.toStdString();
}

// Every window and every sheet on it lies wholly on a 1280 by 720 screen.
TEST_F(Screens, EveryWindowOpensWhollyOnA1280By720Screen)
{
    ASSERT_TRUE(finished) << errors.toStdString();
    EXPECT_EQ(run->screen, QRect(0, 0, 1280, 720));
    ASSERT_FALSE(run->shown.isEmpty());
    for (auto it = run->shown.cbegin(); it != run->shown.cend(); ++it) {
        EXPECT_TRUE(it.value().isValid()) << it.key().toStdString();
        EXPECT_TRUE(run->screen.contains(it.value()))
            << it.key().toStdString() << " at " << it.value().x() << "," << it.value().y() << " "
            << it.value().width() << "x" << it.value().height();
    }
}

} // namespace
