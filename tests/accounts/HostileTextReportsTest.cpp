// Hostile text through the balance windows and the ledger on every back end:
// account codes and titles and voucher descriptions of the corpus shown as
// plain text in the outline, the table and the labels, printed and exported
// as typed.

#include "AccountBook.h"

#include "accounts/AgingReportController.h"
#include "accounts/BalSheetProfLossController.h"
#include "accounts/LedgerRecordController.h"
#include "accounts/TransactionsController.h"
#include "accounts/TrialBalanceController.h"
#include "app/SettingKeys.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WindowRegistry.h"
#include "support/HostileText.h"
#include "support/PrintedPdf.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace AccountKeys;
using quor::test::HostileText;
using quor::test::hostileTextsExceptEmpty;

namespace {

// The chart of AccountBook with a header 9000 (Assets) holding one detail
// debtor per text of the corpus, its code and title the text, and for each
// such account two vouchers of 10 in January 2024 described by the text: a
// general one debiting the account and crediting 2100, and an open invoice.
class HostileReports : public AccountBook {
protected:
    void SetUp() override
    {
        AccountBook::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        settings().setObject(QStringLiteral("alice"), SettingKeys::databaseUserName);
        Record company = launcher_->rootObject()->clone();
        company.setObject(2023, QStringLiteral("comFYStartYear"));
        launcher_->setRootObject(company);
        for (const auto& [key, value] : {std::pair{SettingKeys::fromYear, "2024"}, {SettingKeys::fromMonth, "01"},
                                         {SettingKeys::toYear, "2024"}, {SettingKeys::toMonth, "01"},
                                         {SettingKeys::costCentre1, "ALL"}})
            settings().setObject(QString::fromLatin1(value), key);
        settings().setObject(false, SettingKeys::showRetainedEarnings);

        account("9000", "Hostile", chartRoot, "Assets", debit, header);
        for (const HostileText& text : hostileTextsExceptEmpty()) {
            corpus_.append(text);
            book_->addAccount(text.text, text.text, "9000", "Assets", debit, detail,
                              Record{{acctDebtorCreditor, debtor}});
            const Record voucher =
                book_->addVoucher("GE", QDate(2024, 1, 10), Record{{"vouDescription", text.text}});
            book_->addLine(voucher, text.text, "10", "0");
            book_->addLine(voucher, "2100", "0", "10");
            book_->addVoucher("AR", QDate(2024, 1, 10),
                              Record{{"vouArapCode", text.text},
                                     {"vouDescription", text.text},
                                     {"vouAmt", Decimal::fromString(QStringLiteral("10"))}});
        }
    }

    void TearDown() override
    {
        platform::WindowRegistry::closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AccountBook::TearDown();
    }

    static void settle(TrialBalanceController* window)
    {
        QApplication::processEvents();
        while (window->pendingSearches() > 0)
            QApplication::processEvents();
    }

    // Code to title of the rows the outline shows.
    static QHash<QString, QString> shownRows(TrialBalanceController* window)
    {
        QHash<QString, QString> rows;
        platform::OutlineView* outline = window->acctOutlineView;
        for (int row = 0; row < outline->numberOfRows(); ++row)
            rows.insert(outline->stringValue(acctCode, row), outline->stringValue(acctTitle, row));
        return rows;
    }

    static void selectAccount(LedgerRecordController* ledger, const QString& code)
    {
        platform::OutlineView* outline = ledger->acctOutlineView;
        for (int row = 0; row < outline->numberOfRows(); ++row) {
            if (outline->itemAtRow(row)->objectForKey(acctCode).toString() == code) {
                outline->selectRowIndexes({row}, false);
                return;
            }
        }
        ADD_FAILURE() << "no row " << code.toStdString();
    }

    static QStringList shownDescriptions(LedgerRecordController* ledger)
    {
        platform::TableView* table = ledger->transactionsController()->transactionsTableView;
        QStringList shown;
        for (int row = 0; row < table->numberOfRows(); ++row)
            shown << table->stringValue("vouDescription", row);
        return shown;
    }

    QList<HostileText> corpus_;
};

// Every report of the family lists each account with its code and title as
// typed, prints the titles and exports code and title read back equal.
TEST_P(HostileReports, BalanceWindowsShowPrintAndExportCodesAndTitlesAsTyped)
{
    struct Report {
        const char* name;
        bool balanceSheet;
    };
    for (const Report& report : {Report{"Trial Balance", false}, Report{"Balance Sheet", true}}) {
        SCOPED_TRACE(report.name);
        TrialBalanceController* window =
            report.balanceSheet ? new BalSheetProfLossController : new TrialBalanceController;
        window->setReportName(QString::fromLatin1(report.name));
        window->showWindow();
        settle(window);
        window->btnExpandAll->click();
        settle(window);

        // Each account lies one level below the header, so its title is
        // indented by one level's three blanks.
        const QHash<QString, QString> shown = shownRows(window);
        for (const HostileText& text : corpus_) {
            ASSERT_TRUE(shown.contains(text.text)) << text.name;
            EXPECT_EQ(shown.value(text.text), QStringLiteral("   ") + text.text) << text.name;
        }
        for (const QLabel* label : window->window()->findChildren<QLabel*>())
            if (label->text().contains(QLatin1Char('<')))
                EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();

        const QString printed = quor::test::printedText(
            folder_.filePath(QStringLiteral("%1.pdf").arg(report.balanceSheet)),
            [window] { window->window()->findChild<QPushButton*>("btnPrint")->click(); });
        for (const HostileText& text : corpus_)
            EXPECT_TRUE(quor::test::printedTextShows(printed, text.text)) << text.name << " not in:\n"
                                                                          << printed.toStdString();

        window->window()->findChild<QCheckBox*>("exportFieldNames")->setChecked(false);
        window->window()->findChild<QCheckBox*>("exportTotals")->setChecked(false);
        const QString exported =
            quor::test::exportedText(folder_.path(), QStringLiteral("%1.csv").arg(report.balanceSheet),
                                     [window] { window->window()->findChild<QPushButton*>("btnExport")->click(); });
        QString fault;
        const QList<QStringList> rows = quor::test::readExportRows(exported, QLatin1Char(','), &fault);
        EXPECT_TRUE(fault.isEmpty()) << fault.toStdString() << " in:\n" << exported.toStdString();
        QHash<QString, QString> exportedTitles;
        for (const QStringList& row : rows)
            if (row.size() >= 2)
                exportedTitles.insert(row.at(0), row.at(1));
        const auto trimmed = quor::test::outlineExportText;
        for (const HostileText& text : corpus_) {
            ASSERT_TRUE(exportedTitles.contains(trimmed(text.text))) << text.name << " in:\n"
                                                                     << exported.toStdString();
            EXPECT_EQ(exportedTitles.value(trimmed(text.text)), trimmed(text.text)) << text.name;
        }
        window->close();
    }
}

// The ledger names each selected account as typed (never as markup) and
// lists its voucher's description; the ledger of the account every voucher
// credits prints and exports all descriptions as typed.
TEST_P(HostileReports, TheLedgerShowsPrintsAndExportsAccountsAndDescriptionsAsTyped)
{
    LedgerRecordController* ledger = LedgerRecordController::showLedger(
        QStringLiteral("9000"), QStringLiteral("ALL"), QStringLiteral("202401"), QStringLiteral("202401"), false);
    ASSERT_NE(ledger, nullptr);
    QApplication::processEvents();
    auto* selected = ledger->window()->findChild<QLabel*>("selectedAccount");
    ASSERT_NE(selected, nullptr);
    for (const HostileText& text : corpus_) {
        SCOPED_TRACE(text.name);
        selectAccount(ledger, text.text);
        EXPECT_EQ(selected->text(), text.text + QLatin1Char(' ') + text.text);
        EXPECT_EQ(selected->textFormat(), Qt::PlainText);
        EXPECT_EQ(shownDescriptions(ledger), QStringList{text.text});
    }

    LedgerRecordController* credited = LedgerRecordController::showLedger(
        QStringLiteral("2100"), QStringLiteral("ALL"), QStringLiteral("202401"), QStringLiteral("202401"), false);
    ASSERT_NE(credited, nullptr);
    QApplication::processEvents();
    selectAccount(credited, QStringLiteral("2100"));
    QStringList expected;
    for (const HostileText& text : corpus_)
        expected << text.text;
    QStringList shown = shownDescriptions(credited);
    expected.sort();
    shown.sort();
    EXPECT_EQ(shown, expected);

    const QString printed = quor::test::printedText(folder_.filePath(QStringLiteral("ledger.pdf")),
                                                    [credited] { credited->printList(); });
    for (const HostileText& text : corpus_)
        EXPECT_TRUE(quor::test::printedTextShows(printed, text.text)) << text.name << " not in:\n"
                                                                      << printed.toStdString();

    credited->window()->findChild<QCheckBox*>("exportFieldNames")->setChecked(false);
    credited->window()->findChild<QCheckBox*>("exportTotals")->setChecked(false);
    const QString exported = quor::test::exportedText(folder_.path(), QStringLiteral("ledger.csv"),
                                                      [credited] { credited->exportList(); });
    QString fault;
    const QList<QStringList> rows = quor::test::readExportRows(exported, QLatin1Char(','), &fault);
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString() << " in:\n" << exported.toStdString();
    // The description is the fourth column; a table's export keeps the text
    // whole.
    QStringList exportedDescriptions;
    for (const QStringList& row : rows)
        if (row.size() >= 4)
            exportedDescriptions << row.at(3);
    exportedDescriptions.sort();
    EXPECT_EQ(exportedDescriptions, expected) << exported.toStdString();
}

// The aging report lists each debtor with its code and title as typed,
// prints the titles and exports code and title read back equal.
TEST_P(HostileReports, TheAgingReportShowsPrintsAndExportsCodesAndTitlesAsTyped)
{
    auto* report = new AgingReportController;
    report->showWindow();
    QApplication::processEvents();
    report->acctSheetCurrency->setCurrentIndex(report->acctSheetCurrency->findText(QStringLiteral("USD")));
    report->acctSheetAsAtDate->setDate(QDate(2024, 3, 20));
    report->acceptAcctSheet();
    QApplication::processEvents();

    QHash<QString, QString> shown;
    for (int row = 0; row < report->tableListView->numberOfRows(); ++row)
        shown.insert(report->tableListView->stringValue(acctCode, row),
                     report->tableListView->stringValue(acctTitle, row));
    for (const HostileText& text : corpus_) {
        ASSERT_TRUE(shown.contains(text.text)) << text.name;
        EXPECT_EQ(shown.value(text.text), text.text) << text.name;
    }

    const QString printed = quor::test::printedText(folder_.filePath(QStringLiteral("aging.pdf")),
                                                    [report] { report->printList(); });
    for (const HostileText& text : corpus_)
        EXPECT_TRUE(quor::test::printedTextShows(printed, text.text)) << text.name << " not in:\n"
                                                                      << printed.toStdString();

    report->exportFieldNames->setChecked(false);
    report->exportTotals->setChecked(false);
    const QString exported = quor::test::exportedText(folder_.path(), QStringLiteral("aging.csv"),
                                                      [report] { report->exportList(); });
    QString fault;
    const QList<QStringList> rows = quor::test::readExportRows(exported, QLatin1Char(','), &fault);
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString() << " in:\n" << exported.toStdString();
    QHash<QString, QString> exportedTitles;
    for (const QStringList& row : rows)
        if (row.size() >= 2)
            exportedTitles.insert(row.at(0), row.at(1));
    for (const HostileText& text : corpus_) {
        ASSERT_TRUE(exportedTitles.contains(text.text)) << text.name << " in:\n" << exported.toStdString();
        EXPECT_EQ(exportedTitles.value(text.text), text.text) << text.name;
    }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, HostileReports, ::testing::ValuesIn(quor::test::TestBook::databaseTypes()),
                         quor::test::TestBook::databaseTypeName);

} // namespace
