#pragma once

#include "app/Launcher.h"
#include "app/Start.h"
#include "book/SettingKeys.h"
#include "datakit/Decimal.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "support/TempDir.h"
#include "support/TestBook.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <ostream>

namespace platform {
// An alert as a failed expectation shows it.
inline void PrintTo(const Alert::Shown& shown, std::ostream* out)
{
    *out << "{\"" << shown.messageText.toStdString() << "\", \"" << shown.informativeText.toStdString() << "\", ["
         << shown.buttons.join(QStringLiteral(", ")).toStdString() << "], "
         << (shown.asSheet ? "sheet on \"" + shown.sheetWindowTitle.toStdString() + "\"" : std::string("modal"))
         << "}";
}
} // namespace platform

// The rows of a query, each as its cells' texts joined by blanks: a date as
// its local day, anything else as it reads.
inline QStringList rowTexts(RVDataModeller& book, const QString& sql)
{
    QString error;
    const std::optional<Array> rows = book.lookup(sql, &error);
    EXPECT_TRUE(rows.has_value()) << sql.toStdString() << "\n" << error.toStdString();
    QStringList texts;
    for (const Value& row : rows.value_or(Array())) {
        QStringList cells;
        for (const QString& key : row.record()) {
            const Value cell = row.record().objectForKey(key);
            cells.append(cell.isDate() ? cell.date().toLocalTime().toString(QStringLiteral("yyyy-MM-dd"))
                                       : cell.toString());
        }
        texts.append(cells.join(QLatin1Char(' ')));
    }
    return texts;
}

inline QStringList rowTexts(quor::test::TestBook& book, const QString& sql)
{
    return rowTexts(book.modeller(), sql);
}

// A first start for every test: the settings in a new file of a temporary
// folder, today fixed at 15 March 2024, decimal results not rounded. Leaves
// the process as it found it.
class FreshProfile : public ::testing::Test {
protected:
    static QDate fixedToday() { return QDate(2024, 3, 15); }

    void SetUp() override
    {
        previousSettingsFile_ = settings().filePath();
        settings().reset(folder_.filePath(QStringLiteral("Quor.plist")));
        OpenBook::setClock(&FreshProfile::fixedToday);
        Decimal::clearRoundingScale();
    }

    void TearDown() override
    {
        // Windows the test opened are released before the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        OpenBook::setClock(nullptr);
        Decimal::clearRoundingScale();
        settings().reset(previousSettingsFile_);
        removeDefaultBook();
    }

    // The Documents folder of the test process and the default book in it.
    static QString documents() { return QDir::homePath() + QStringLiteral("/Documents"); }
    static QString defaultBookPath() { return documents() + QStringLiteral("/Zirado.sqlite"); }

    // The next test finds no default book again, and a Documents folder
    // (where a test may have left a file in its place).
    static void removeDefaultBook()
    {
        if (QFileInfo(documents()).isFile())
            QFile::remove(documents());
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(defaultBookPath() + QLatin1String(suffix));
        QDir().mkpath(documents());
    }

    static platform::UserDefaults& settings() { return platform::UserDefaults::standard(); }

    // Starts the application on `launcher` as its entry point does; true when
    // it runs on.
    static bool startUp(Launcher& launcher)
    {
        Launcher::initialize();
        return Start(&launcher).awakeFromNib();
    }

    // Stores a connection in the settings, as the preferences would.
    static void storeConnection(const QString& driver, const QString& url, const QString& name, const QString& user)
    {
        settings().setObject(driver, SettingKeys::databaseDriver);
        settings().setObject(url, SettingKeys::databaseURL);
        settings().setObject(name, SettingKeys::databaseName);
        settings().setObject(user, SettingKeys::databaseUserName);
    }

    static void storeConnectionTo(const quor::test::TestBook& book)
    {
        storeConnection(book.databaseType(), book.url(), book.databaseName(), book.user());
    }

    // Settings that point at an SQLite book that does not exist.
    void storeConnectionToMissingBook()
    {
        storeConnection(QStringLiteral("SQLite"), folder_.path(), QStringLiteral("Missing.sqlite"), QString());
    }

    // The sheet on the first window that says the default book is open
    // because the book `name` could not be opened for `reason`.
    static platform::Alert::Shown defaultBookAnnouncement(const QString& name, const QString& reason)
    {
        return {"The Zirado " + name + " cannot be opened.",
                reason + "\n\nThe default Zirado is open instead: what you enter now goes into it, not into " +
                    name + ". The connection stays in the saved connections.",
                {"OK"},
                "Chart of Accounts",
                true};
    }

    quor::test::TempDir folder_;

private:
    QString previousSettingsFile_;
};
