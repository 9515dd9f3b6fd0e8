// The folders of the program form layers, each using only those below it:
// platform/core, datakit, platform/ui, book, printing, accounts, vouchers, app.
// An include of a folder higher up (and so every circle of folders) is a
// fault, even where the static libraries happen to link.

#include "support/TempDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QStringList& layers()
{
    static const QStringList order{QStringLiteral("platform/core"), QStringLiteral("datakit"),
                                   QStringLiteral("platform/ui"),   QStringLiteral("book"),
                                   QStringLiteral("printing"),      QStringLiteral("accounts"),
                                   QStringLiteral("vouchers"),      QStringLiteral("app")};
    return order;
}

// The layer of a path below the source root ("accounts/X.h"), -1 outside them.
qsizetype layerOf(const QString& path)
{
    for (qsizetype layer = 0; layer < layers().size(); ++layer) {
        if (path.startsWith(layers().at(layer) + QLatin1Char('/')))
            return layer;
    }
    return -1;
}

// Every include in the layers' sources that names a file of a higher layer,
// as "file: included".
QStringList upwardIncludes(const QString& root)
{
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s+"([^"]+)")re"),
                                            QRegularExpression::MultilineOption);
    QStringList found;
    const QDir rootDir(root);
    for (const QString& folder : layers()) {
        QDirIterator each(rootDir.filePath(folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                          QDir::Files);
        while (each.hasNext()) {
            const QString file = rootDir.relativeFilePath(each.next());
            QFile source(rootDir.filePath(file));
            if (!source.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(source.readAll());
            for (auto match = include.globalMatch(text); match.hasNext();) {
                const QString included = match.next().captured(1);
                if (layerOf(included) > layerOf(file))
                    found << file + QStringLiteral(": ") + included;
            }
        }
    }
    found.sort();
    return found;
}

TEST(Layering, NoFolderIncludesAFolderAboveIt)
{
    const QStringList found = upwardIncludes(QStringLiteral(QUOR_SOURCE_DIR));
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

// A small tree shows what is caught: an include up the order, each side of a
// circle that goes up, and what is never a fault (down, sideways within a
// folder, a system header).
TEST(Layering, AnIncludeUpTheOrderIsFoundAndOneDownIsNot)
{
    quor::test::TempDir tree;
    const struct {
        const char* file;
        const char* text;
    } sources[] = {
        {"accounts/Report.cpp", "#include \"accounts/Report.h\"\n#include \"vouchers/Editor.h\"\n"},
        {"vouchers/Editor.cpp", "#include \"accounts/Report.h\"\n#include <QString>\n"},
        {"datakit/Driver.h", "  #  include \"app/Launcher.h\"\n"},
        {"platform/ui/View.h", "#include \"platform/core/Format.h\"\n#include \"platform/ui/Window.h\"\n"},
        {"book/Keys.h", "// #include \"printing/Page.h\" stays a comment\n"},
    };
    for (const auto& source : sources) {
        const QString file = QString::fromLatin1(source.file);
        ASSERT_TRUE(QDir(tree.path()).mkpath(QFileInfo(file).path()));
        tree.write(file, source.text);
    }
    EXPECT_EQ(upwardIncludes(tree.path()),
              (QStringList{QStringLiteral("accounts/Report.cpp: vouchers/Editor.h"),
                           QStringLiteral("datakit/Driver.h: app/Launcher.h")}));
}

} // namespace
