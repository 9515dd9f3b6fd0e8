// Hostile text through the balance windows and the ledger on every back end:
// account codes and titles and voucher descriptions of the corpus shown as
// plain text in the outline, the table and the labels, printed and exported
// as typed; the report windows' searches find exactly the accounts holding
// the typed text; the ledger's heading and its export's proposed file name
// carry an account of any title.

#include "AccountWindowBook.h"
#include "ReportWindowsSettled.h"

#include "accounts/AgingReportController.h"
#include "accounts/BalSheetProfLossController.h"
#include "accounts/DebtorsCreditorsDataSource.h"
#include "accounts/LedgerRecordController.h"
#include "accounts/StatementOfAcctController.h"
#include "accounts/TransactionsController.h"
#include "accounts/TrialBalanceController.h"
#include "book/SettingKeys.h"
#include "platform/core/Localization.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/SearchField.h"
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
#include <QRegularExpression>

#include <functional>

#include <gtest/gtest.h>

using namespace AccountKeys;
using quor::test::HostileText;
using quor::test::hostileTextsExceptEmpty;

namespace {

// The chart of AccountBook with a header 9000 (Assets) holding one detail
// debtor per text of the corpus, its code and title the text, and for each
// such account two vouchers of 10 in January 2024 described by the text: a
// general one debiting the account and crediting 2100, and an open invoice.
class HostileReports : public AccountWindowBook {
protected:
    void SetUp() override
    {
        AccountWindowBook::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        settings().setObject(QStringLiteral("alice"), SettingKeys::databaseUserName);
        reportJanuary2024();

        account("9000", "Hostile", chartRoot, "Assets", debit, header);
        for (const HostileText& text : hostileTextsExceptEmpty()) {
            corpus_.append(text);
            addDebtor(text.text, text.text);
        }
    }

    // A debtor below 9000 with a general voucher described by its title
    // (the account debited 10, 2100 credited) and an open invoice.
    void addDebtor(const QString& code, const QString& title)
    {
        book_->addAccount(code, title, "9000", "Assets", debit, detail, Record{{acctDebtorCreditor, debtor}});
        const Record voucher = book_->addVoucher("GE", QDate(2024, 1, 10), Record{{"vouDescription", title}});
        book_->addLine(voucher, code, "10", "0");
        book_->addLine(voucher, "2100", "0", "10");
        book_->addVoucher("AR", QDate(2024, 1, 10),
                          Record{{"vouArapCode", code},
                                 {"vouDescription", title},
                                 {"vouAmt", Decimal::fromString(QStringLiteral("10"))}});
    }

    static void selectAccount(LedgerRecordController* ledger, const QString& code)
    {
        platform::OutlineView* outline = ledger->acctOutlineView;
        for (int row = 0; row < outline->numberOfRows(); ++row) {
            if (outline->itemAtRow(row)->objectForKey(acctCode).toString() == code) {
                outline->selectRowIndexes({row}, false);
                quor::test::settleReportWindows();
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

    // Every account of the book as read from its table, with the columns a
    // search's expectation needs.
    QList<Record> allAccounts()
    {
        QList<Record> accounts;
        for (const Value& row :
             book_->lookup(QStringLiteral("SELECT `acctCode`, `acctTitle`, `acctParent`, `acctGroup`, "
                                          "`acctDebtorCreditor` FROM act_accounts")))
            accounts.append(row.record());
        return accounts;
    }

    // The codes, sorted, of the accounts that meet `listed` and whose code or
    // title holds `text` (letters of either case matching).
    static QStringList codesHolding(const QList<Record>& accounts, const QString& text,
                                    const std::function<bool(const Record&)>& listed)
    {
        QStringList codes;
        for (const Record& account : accounts) {
            const QString code = account.objectForKey(acctCode).text();
            if (listed(account) && (code.contains(text, Qt::CaseInsensitive)
                                    || account.objectForKey(acctTitle).text().contains(text, Qt::CaseInsensitive)))
                codes.append(code);
        }
        codes.sort();
        return codes;
    }

    static QStringList codesOf(const Array& rows)
    {
        QStringList codes;
        for (const Value& row : rows)
            codes.append(row.record().objectForKey(acctCode).text());
        codes.sort();
        return codes;
    }

    QList<HostileText> corpus_;
};

// What people type into a report's search field that a LIKE pattern, a
// quoted literal, a format or markup would take for something else, and
// letters beyond ASCII and beyond the Basic Multilingual Plane.
const QStringList& hostileSearches()
{
    static const QStringList searches{
        QStringLiteral("%"),   QStringLiteral("_"),   QStringLiteral("'"),         QStringLiteral("\\"),
        QStringLiteral("\""), QStringLiteral("`"),   QStringLiteral("{DETAILS}"), QStringLiteral("<b>"),
        QStringLiteral(";"),   QStringLiteral("="),   QStringLiteral("%1"),        QStringLiteral("%@"),
        QStringLiteral("é"),   QStringLiteral("ß"),   QStringLiteral("漢字"),      QStringLiteral("😀"),
        QStringLiteral("עולם")};
    return searches;
}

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
        showExpanded(window);
        // Each account lies one level below the header.
        expectShownOneLevelDown(window, corpus_);
        expectPrintedAndExported(window, corpus_, QString::number(int(report.balanceSheet)));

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
    quor::test::settleReportWindows();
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
    quor::test::settleReportWindows();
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
    quor::test::settleReportWindows();
    report->parts().acctSheetCurrency->setCurrentIndex(report->parts().acctSheetCurrency->findText(QStringLiteral("USD")));
    report->parts().acctSheetAsAtDate->setDate(QDate(2024, 3, 20));
    report->acceptAcctSheet();
    quor::test::settleReportWindows();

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

    report->parts().exportFieldNames->setChecked(false);
    report->parts().exportTotals->setChecked(false);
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

// The search fields of the trial balance, the balance sheet (which keeps to
// its group), the ledger (which keeps to its account's sub-tree) and the
// statement of account's debtor picker (debtors and creditors only) each
// find exactly the accounts whose code or title holds the typed text:
// percent signs and underscores match only themselves, quotes and
// backslashes end no literal, and no search fails.
TEST_P(HostileReports, ReportSearchesFindExactlyTheAccountsHoldingTheText)
{
    const QList<Record> accounts = allAccounts();
    const auto isChartAccount = [](const Record& account) {
        return account.objectForKey(acctCode).text() != chartRoot;
    };
    const auto inBalanceSheet = [](const Record& account) {
        return account.objectForKey(acctCode).text() != chartRoot
               && account.objectForKey(acctGroup).text() != QLatin1String("Profit and Loss");
    };
    const auto below9000 = [](const Record& account) {
        return account.objectForKey(acctParent).text() == QLatin1String("9000");
    };
    const auto isDebtorOrCreditor = [](const Record& account) {
        return !account.objectForKey(acctDebtorCreditor).text().isEmpty();
    };

    auto* trialBalance = new TrialBalanceController;
    trialBalance->setReportName(QStringLiteral("Trial Balance"));
    auto* balanceSheet = new BalSheetProfLossController;
    balanceSheet->setReportName(QStringLiteral("Balance Sheet"));
    for (TrialBalanceController* window : std::initializer_list<TrialBalanceController*>{trialBalance, balanceSheet}) {
        window->showWindow();
        settle(window);
    }
    LedgerRecordController* ledger = LedgerRecordController::showLedger(
        QStringLiteral("9000"), QStringLiteral("ALL"), QStringLiteral("202401"), QStringLiteral("202401"), false);
    ASSERT_NE(ledger, nullptr);
    auto* statement = new StatementOfAcctController;
    statement->showWindow();
    quor::test::settleReportWindows();
    ASSERT_NE(statement->picker(), nullptr);
    ASSERT_NE(statement->picker()->searchField, nullptr);

    // A window's search field, how a search there settles, the rows it
    // shows at the top level and which accounts it may list.
    struct Field {
        const char* window;
        AccountOutline* outline;
        std::function<bool(const Record&)> listed;
        bool treeWithoutText; // the debtor picker lists flat even then
    };
    const Field fields[] = {
        {"Trial Balance", trialBalance->outline(), isChartAccount, true},
        {"Balance Sheet", balanceSheet->outline(), inBalanceSheet, true},
        {"Ledger", ledger->outline(), below9000, true},
        {"Statement of Account", statement->picker()->outline(), isDebtorOrCreditor, false},
    };
    for (const Field& field : fields) {
        SCOPED_TRACE(field.window);
        platform::SearchField* searchField = field.outline->views().searchField;
        ASSERT_NE(searchField, nullptr);
        for (const QString& text : hostileSearches()) {
            SCOPED_TRACE(text.toStdString());
            searchField->setText(text);
            field.outline->search();
            settle(field.outline);
            EXPECT_FALSE(field.outline->isTreeMode());
            if (QLabel* message = field.outline->views().message)
                EXPECT_TRUE(message->text().isEmpty()) << message->text().toStdString();
            EXPECT_EQ(codesOf(field.outline->subObjects()).join(QStringLiteral(" | ")).toStdString(),
                      codesHolding(accounts, text, field.listed).join(QStringLiteral(" | ")).toStdString());
        }
        // An empty search gives the tree again.
        searchField->setText(QString());
        field.outline->search();
        quor::test::settleReportWindows();
        while (field.outline->pendingSearches() > 0)
            quor::test::settleReportWindows();
        EXPECT_EQ(field.outline->isTreeMode(), field.treeWithoutText);
    }
}

// The ledger's printed heading names the selected account as typed (no
// markup read, no placeholder filled), and its export proposes one safe
// file name for any account: no folder separator, no character that a file
// system reserves, no control character, within 255 bytes; the export
// written under it in the chosen folder reads back.
TEST_P(HostileReports, TheLedgerHeadingAndExportFileNameCarryAnyAccount)
{
    struct Account {
        QString name;
        QString code;
        QString title;
    };
    QList<Account> accounts;
    for (const HostileText& text : corpus_)
        accounts.append({QString::fromLatin1(text.name), text.text, text.text});
    const QList<Account> more{
        {QStringLiteral("Slash"), QStringLiteral("S/1"), QStringLiteral("Cash/Bank")},
        {QStringLiteral("Colon"), QStringLiteral("C:1"), QStringLiteral("Time: 12:00")},
        {QStringLiteral("Reserved"), QStringLiteral("R*1"), QStringLiteral("<a|b> *?\"x\"")},
        {QStringLiteral("BackslashAndBreaks"), QStringLiteral("B\\1"), QStringLiteral("a\\b\nc\rd\te\u2028f")},
        {QStringLiteral("Controls"), QStringLiteral("K\u00011"), QStringLiteral("bell\u0007 escape\u001b del\u007f")},
        {QStringLiteral("Dots"), QStringLiteral(".."), QStringLiteral("../..")},
        {QStringLiteral("AtColumnLength"), quor::test::textOfLength(50, 2), quor::test::textOfLength(255, 1)},
    };
    for (const Account& account : more) {
        addDebtor(account.code, account.title);
        accounts.append(account);
    }

    LedgerRecordController* ledger = LedgerRecordController::showLedger(
        QStringLiteral("9000"), QStringLiteral("ALL"), QStringLiteral("202401"), QStringLiteral("202401"), false);
    ASSERT_NE(ledger, nullptr);
    quor::test::settleReportWindows();
    ledger->window()->findChild<QCheckBox*>("exportFieldNames")->setChecked(false);
    ledger->window()->findChild<QCheckBox*>("exportTotals")->setChecked(false);
    const QRegularExpression reserved(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f\\x7f\\x{2028}\\x{2029}]"));
    const QRegularExpression dated(QStringLiteral("^Transactions under Account .*-\\d{8}\\.csv$"),
                                   QRegularExpression::DotMatchesEverythingOption);
    int each = 0;
    for (const Account& account : accounts) {
        SCOPED_TRACE(account.name.toStdString());
        selectAccount(ledger, account.code);
        ++each;

        const QString printed = quor::test::printedText(
            folder_.filePath(QStringLiteral("heading%1.pdf").arg(each)), [ledger] { ledger->printList(); });
        EXPECT_TRUE(printed.contains(QStringLiteral("Transactions for the Period 202401 Under Account:")))
            << printed.toStdString();
        // A title of the column's length is wider than the paper: the
        // heading keeps its start and is cut.
        if (account.name != QLatin1String("AtColumnLength")) {
            // A control character or a line separator prints as a blank.
            QString heading = QStringLiteral("Under Account: ") + account.code + QLatin1Char(' ') + account.title;
            for (QChar& character : heading)
                if (character.category() == QChar::Other_Control || character == QChar::LineSeparator)
                    character = QLatin1Char(' ');
            EXPECT_TRUE(quor::test::printedTextShows(printed, heading)) << printed.toStdString();
        }

        const QString folder = folder_.filePath(QStringLiteral("export%1").arg(each));
        ASSERT_TRUE(QDir().mkpath(folder));
        const quor::test::SuggestedExport exported =
            quor::test::exportedUnderSuggestedName(folder, [ledger] { ledger->exportList(); });
        EXPECT_FALSE(exported.name.contains(reserved)) << exported.name.toStdString();
        EXPECT_TRUE(dated.match(exported.name).hasMatch()) << exported.name.toStdString();
        EXPECT_LE(exported.name.toUtf8().size(), 255) << exported.name.toStdString();
        EXPECT_EQ(exported.filesInFolder.join(QLatin1Char('|')).toStdString(), exported.name.toStdString());
        QString fault;
        const QList<QStringList> rows = quor::test::readExportRows(exported.text, QLatin1Char(','), &fault);
        EXPECT_TRUE(fault.isEmpty()) << fault.toStdString() << " in:\n" << exported.text.toStdString();
        ASSERT_EQ(rows.size(), 1) << exported.text.toStdString();
        ASSERT_GE(rows.at(0).size(), 4);
        EXPECT_EQ(rows.at(0).at(3), account.title);
    }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, HostileReports, ::testing::ValuesIn(quor::test::TestBook::databaseTypes()),
                         quor::test::TestBook::databaseTypeName);

} // namespace
