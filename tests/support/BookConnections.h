#pragma once

// A test book's connection as a user types it, and the copy sheet of the
// preferences window's connection tab filled and run with it. For test
// binaries that link the application.

#include "app/ExportPanel.h"
#include "book/SettingKeys.h"
#include "platform/core/MainThread.h"
#include "support/TestBook.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <utility>

namespace quor::test {

// Where a book is, as the location field takes it: a server's host:port, an
// SQLite book's folder.
inline QString locationOf(const TestBook& book)
{
    return book.port().isEmpty() ? book.url() : book.url() + QLatin1Char(':') + book.port();
}

// The connection record of a book, password included.
inline QVariantMap connectionTo(const TestBook& book)
{
    return {{SettingKeys::databaseDriver, book.databaseType()}, {SettingKeys::databaseURL, locationOf(book)},
            {SettingKeys::databaseName, book.databaseName()},   {SettingKeys::databaseUserName, book.user()},
            {SettingKeys::databasePassword, book.password()}};
}

// Replaces a field's text by typing, as a user does: all of it selected,
// then the new text typed over it (or deleted, for no text).
inline void typeOver(QLineEdit* field, const QString& text)
{
    field->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else
        QTest::keyClicks(field, text);
    QApplication::processEvents();
}

// Types a target into the copy sheet: the driver chosen from its pop-up,
// every other field typed.
inline void typeTarget(ExportPanel* sheet, const QVariantMap& record)
{
    const int driver = sheet->exportDatabaseDriver->findText(record.value(SettingKeys::databaseDriver).toString());
    ASSERT_GE(driver, 0) << record.value(SettingKeys::databaseDriver).toString().toStdString();
    sheet->exportDatabaseDriver->setCurrentIndex(driver);
    emit sheet->exportDatabaseDriver->activated(driver);
    const std::pair<QLineEdit*, QString> fields[] = {
        {sheet->exportDatabaseURL, SettingKeys::databaseURL},
        {sheet->exportDatabaseName, SettingKeys::databaseName},
        {sheet->exportDatabaseUserName, SettingKeys::databaseUserName},
        {sheet->exportDatabasePassword, SettingKeys::databasePassword},
    };
    for (const auto& [field, key] : fields) {
        typeOver(field, record.value(key).toString());
        EXPECT_EQ(field->text(), record.value(key).toString()) << key.toStdString();
    }
}

// Lets the copy the sheet runs go on, the window's events with it, until it
// ends (a minute at most). Returns the progress lines seen meanwhile, each
// once, in their order: a line that changed between two looks is missed.
inline QStringList waitForCopy(ExportPanel* sheet)
{
    QStringList seen;
    QElapsedTimer clock;
    clock.start();
    platform::MainThread::processUntil([&] {
        QApplication::processEvents();
        const QString line = sheet->exportPanelDatabaseExportMessage->text();
        if (seen.isEmpty() || seen.last() != line)
            seen.append(line);
        return !sheet->isExporting() || clock.elapsed() > 60000;
    });
    EXPECT_FALSE(sheet->isExporting()) << "the copy did not end";
    return seen;
}

} // namespace quor::test
