// The picture tool opens every window of the application on the template
// book and saves one PNG per window, tab and sheet; each picture must show
// more than an empty window of its size would.

#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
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

TEST(Screens, EveryWindowGivesAPictureWithMoreThanAnEmptyWindow)
{
    quor::test::TempDir pictures;
    quor::test::TempDir scratch;
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral(QUOR_SCREENS_TOOL), {pictures.path()});
    ASSERT_TRUE(tool.waitForFinished(300000)) << tool.errorString().toStdString();
    ASSERT_EQ(tool.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    const QStringList written = QString::fromLocal8Bit(tool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QFileInfoList files = QDir(pictures.path()).entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    EXPECT_EQ(files.size(), written.size());
    QStringList names;
    for (const QFileInfo& file : files)
        names.append(file.completeBaseName());
    // The kinds of window a first start must reach, each named by its title.
    for (const char* title : {"Chart of Accounts", "Quor Preferences", "Statement of Account", "Aging Report",
                              "General Vouchers for the Period", "General Voucher G", "Cash Disbursement P",
                              "Receivable J", "Voucher List for the Period", "Print Customer Invoice"}) {
        const bool found = std::any_of(names.cbegin(), names.cend(),
                                       [title](const QString& name) { return name.startsWith(QLatin1String(title)); });
        EXPECT_TRUE(found) << title << " in " << names.join(", ").toStdString();
    }
    for (const QFileInfo& file : files) {
        const QImage picture(file.filePath());
        ASSERT_FALSE(picture.isNull()) << file.fileName().toStdString();
        const qint64 empty = emptyWindowBytes(picture.size() / picture.devicePixelRatio(), scratch.path());
        ASSERT_GT(empty, 0);
        EXPECT_GT(file.size(), empty) << file.fileName().toStdString();
    }
}

} // namespace
