// The window files stay readable in a review: one element per line, as
// scripts/format-windows writes them, so no line grows past a few hundred
// characters. A window written on one line hides every change in one diff line.

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace {

constexpr qsizetype longestLine = 300;

TEST(WindowFiles, EveryWindowFileHasOneElementPerLineAndNoLongLine)
{
    int files = 0;
    QDirIterator each(QStringLiteral(":/windows"), {QStringLiteral("*.ui")});
    while (each.hasNext()) {
        const QString path = each.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        ++files;
        int number = 0;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine();
            ++number;
            EXPECT_LE(line.size(), longestLine) << path.toStdString() << ":" << number;
            // Two elements on one line (a closing tag followed by an opening one)
            // is what the formatter never writes.
            EXPECT_FALSE(line.contains("><") && !line.trimmed().startsWith("<?xml"))
                << path.toStdString() << ":" << number;
        }
    }
    EXPECT_GE(files, 20);
}

} // namespace
