#pragma once

#include "AccountBook.h"

#include "accounts/AcctOverviewController.h"
#include "accounts/TrialBalanceController.h"
#include "book/SettingKeys.h"
#include "platform/core/Localization.h"
#include "platform/core/MainThread.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/WindowRegistry.h"
#include "support/HostileText.h"
#include "support/PrintedPdf.h"

#include <QApplication>
#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

#include <utility>

// An AccountBook whose tests open account windows and reports to read,
// search, print and export them: every window still open is closed, and
// released, before the book goes.
class AccountWindowBook : public AccountBook {
protected:
    // The company's financial years start in 2023 and the reports cover
    // January 2024 in all cost centres, without a retained earnings line.
    void reportJanuary2024()
    {
        Record company = launcher_->book().rootObject()->clone();
        company.setObject(2023, QStringLiteral("comFYStartYear"));
        launcher_->book().setRootObject(company);
        for (const auto& [key, value] : {std::pair{SettingKeys::fromYear, "2024"},
                                         {SettingKeys::fromMonth, "01"},
                                         {SettingKeys::toYear, "2024"},
                                         {SettingKeys::toMonth, "01"},
                                         {SettingKeys::costCentre1, "ALL"}})
            settings().setObject(QString::fromLatin1(value), key);
        settings().setObject(false, SettingKeys::showRetainedEarnings);
    }

    void TearDown() override
    {
        platform::WindowRegistry::closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AccountBook::TearDown();
    }

    // Lets the window start what it queued and waits until its searches
    // have all come back and their rows are shown.
    static void settle(AcctOverviewController* window) { settle(window->outline()); }
    static void settle(const AccountOutline* outline)
    {
        QApplication::processEvents();
        platform::MainThread::processUntil([outline] { return outline->pendingSearches() == 0; });
        QApplication::processEvents();
    }

    // Code to title of the rows the window's outline shows.
    static QHash<QString, QString> shownRows(AcctOverviewController* window)
    {
        QHash<QString, QString> rows;
        platform::OutlineView* outline = window->acctOutlineView;
        for (int row = 0; row < outline->numberOfRows(); ++row)
            rows.insert(outline->stringValue(AccountKeys::acctCode, row),
                        outline->stringValue(AccountKeys::acctTitle, row));
        return rows;
    }

    // Searches the window's accounts for each character a query could
    // mistake (wildcards, quotes, escapes, markup, non-Latin scripts and an
    // emoji) and expects exactly those of `accounts` (code to title) whose
    // code or title holds it, case aside: percent signs and underscores
    // match only themselves. The search is emptied again at the end.
    // Returns every row the searches showed.
    static QHash<QString, QString> expectSearchesFind(AcctOverviewController* window,
                                                      const QHash<QString, QString>& accounts)
    {
        const char* const searches[] = {"%",   "_",     "'", "\\", "\"",   "`", "{",
                                        "<b>", "&amp;", ";", "=",  "漢字", "😀", "עולם"};
        QHash<QString, QString> shown;
        for (const char* search : searches) {
            const QString text = QString::fromUtf8(search);
            SCOPED_TRACE(search);
            window->doSearch(text, L("Chart of Accounts"));
            settle(window);
            QStringList expected;
            for (auto account = accounts.cbegin(); account != accounts.cend(); ++account)
                if (account.key().contains(text, Qt::CaseInsensitive) ||
                    account.value().contains(text, Qt::CaseInsensitive))
                    expected.append(account.key());
            const QHash<QString, QString> found = shownRows(window);
            QStringList foundCodes = found.keys();
            expected.sort();
            foundCodes.sort();
            EXPECT_EQ(foundCodes, expected);
            shown.insert(found);
        }
        window->doSearch(QString(), L("Chart of Accounts"));
        settle(window);
        return shown;
    }

    // Code to title of the rows of an outline's export without field names
    // (its first two columns); a malformed export fails the test.
    static QHash<QString, QString> exportedRows(const QString& exported)
    {
        QString fault;
        const QList<QStringList> rows = quor::test::readExportRows(exported, QLatin1Char(','), &fault);
        EXPECT_TRUE(fault.isEmpty()) << fault.toStdString() << " in:\n" << exported.toStdString();
        QHash<QString, QString> titles;
        for (const QStringList& row : rows)
            if (row.size() >= 2)
                titles.insert(row.at(0), row.at(1));
        return titles;
    }

    // Shows a report window with every level expanded.
    static void showExpanded(TrialBalanceController* window)
    {
        window->showWindow();
        settle(window);
        window->btnExpandAll->click();
        settle(window);
    }

    // Expects each text as a row of the expanded report, its code the text
    // and its title the text indented by one level's three blanks, and every
    // label holding markup shown as plain text. Returns the rows shown.
    static QHash<QString, QString> expectShownOneLevelDown(TrialBalanceController* window,
                                                           const QList<quor::test::HostileText>& texts)
    {
        const QHash<QString, QString> shown = shownRows(window);
        for (const quor::test::HostileText& text : texts) {
            EXPECT_TRUE(shown.contains(text.text)) << text.name;
            EXPECT_EQ(shown.value(text.text), QStringLiteral("   ") + text.text) << text.name;
        }
        for (const QLabel* label : window->window()->findChildren<QLabel*>())
            if (label->text().contains(QLatin1Char('<')))
                EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        return shown;
    }

    // Prints the report through its button into `name`.pdf and exports it,
    // without field names and totals, into `name`.csv; expects each text in
    // the printout and as the code and title of an exported row (trimmed as
    // an outline's export trims blanks and tabs at both ends). Returns the
    // exported rows, code to title.
    QHash<QString, QString> expectPrintedAndExported(TrialBalanceController* window,
                                                     const QList<quor::test::HostileText>& texts,
                                                     const QString& name)
    {
        const auto click = [window](const char* button) {
            return [window, button] { window->window()->findChild<QPushButton*>(button)->click(); };
        };
        const QString printed =
            quor::test::printedText(folder_.filePath(name + QStringLiteral(".pdf")), click("btnPrint"));
        for (const quor::test::HostileText& text : texts)
            EXPECT_TRUE(quor::test::printedTextShows(printed, text.text)) << text.name << " not in:\n"
                                                                          << printed.toStdString();

        window->window()->findChild<QCheckBox*>("exportFieldNames")->setChecked(false);
        window->window()->findChild<QCheckBox*>("exportTotals")->setChecked(false);
        const QString exported =
            quor::test::exportedText(folder_.path(), name + QStringLiteral(".csv"), click("btnExport"));
        const QHash<QString, QString> exportedTitles = exportedRows(exported);
        const auto trimmed = quor::test::outlineExportText;
        for (const quor::test::HostileText& text : texts) {
            EXPECT_TRUE(exportedTitles.contains(trimmed(text.text))) << text.name << " in:\n"
                                                                     << exported.toStdString();
            EXPECT_EQ(exportedTitles.value(trimmed(text.text)), trimmed(text.text)) << text.name;
        }
        return exportedTitles;
    }
};
