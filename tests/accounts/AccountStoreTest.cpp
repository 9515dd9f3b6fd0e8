/*
 * Exercises AccountStore's validation, save, clone and delete on every back end, over the small
 * chart the AccountBook fixture stores. validateAccount and validateDelete return a Code, and the
 * tests check that the first rule an account breaks decides that Code. saveAccount and
 * deleteAccount are judged by the rows they leave in act_accounts, act_address, act_consacct and
 * the voucher tables, and by the notifications the fixture hears. A code change goes through to
 * every row that names the account, and a group or side change reaches each level below. A save
 * that is handed the row its sheet opened with is refused when the stored row now differs, and a
 * statement that fails undoes the whole save.
 */
#include "../vouchers/TwoUsers.h"
#include "AccountBook.h"

#include "accounts/AccountStore.h"
#include "book/RecordKey.h"

#include <gtest/gtest.h>

using namespace AccountKeys;
using Code = AccountStore::Code;

namespace {

// A fixed date used for every voucher these tests add.
const QDate voucherDate(2024, 3, 15);

class AccountMaintenance : public AccountBook {
protected:
    // Inserts a March 2024 act_consacct row for code, with budget and opening balance parsed from
    // decimal text; the opening balance defaults to "0".
    Record budget(const QString& code, const char* amount, const char* opening = "0")
    {
        return book_->insert(QStringLiteral("act_consacct"),
                             Record{{QStringLiteral("consYearMonth"), QStringLiteral("202403")},
                                    {QStringLiteral("consAcctCode"), code},
                                    {QStringLiteral("consYear"), 2024},
                                    {QStringLiteral("consMonth"), 3},
                                    {QStringLiteral("consBudget"), Decimal::fromString(QString::fromLatin1(amount))},
                                    {QStringLiteral("consOpeningBalance"),
                                     Decimal::fromString(QString::fromLatin1(opening))}});
    }

    // Inserts an address row keyed by the account's code.
    Record address(const QString& code)
    {
        return book_->insert(addressTable, Record{{acctCode, code}, {acctAddressLine1, QStringLiteral("1 High St")}});
    }

    AccountStore store_;
};

// --- Validation ------------------------------------------------------------------

struct ValidationCase {
    const char* name;
    const char* code;    // the account edited; empty for a new account
    Record changes;      // on the stored row, or the whole new record
    // Passed to validateAccount. The cases show that it skips the sub-account, voucher and budget
    // warnings, but not roleBelow or roleOnHeader.
    bool bypassWarning;
    // The Code the case expects from validateAccount.
    int expected;
};

TEST_P(AccountMaintenance, ValidatesInOrderAndTheFirstTestThatHitsGivesItsCode)
{
    book_->addLine(book_->addVoucher(QStringLiteral("GE"), voucherDate), QStringLiteral("1120"), "10", "0");
    budget(QStringLiteral("5120"), "250");
    // An account whose code the column cannot hold, and an over-long title.
    const QString tooLong = QString(51, QLatin1Char('9'));
    // A seed for a new top-level account, built from a record that holds only the chart root code.
    const Record newUnderRoot = AccountStore::newAccountSeed(Record{{acctCode, chartRoot}});
    // Each case starts from its own clone of the seed, gets a fresh key, then has the case's
    // fields laid over it.
    const auto fresh = [&](const Record& fields) {
        Record account = newUnderRoot.clone();
        account.setObject(RecordKey::newKey(), acctKey);
        for (const QString& key : fields.allKeys())
            account.setObject(fields.objectForKey(key), key);
        return account;
    };
    // Cases follow the order in which the rules are tested, each breaking one rule while passing
    // those before it. A code of 51 characters exceeds the 50 that the message below states; the
    // chart root's own code counts as taken; "bypass skips the warnings" saves the same rename
    // that "code of an account with sub-accounts" refuses.
    const QList<ValidationCase> cases{
        {"empty code", "1200", {{acctCode, QString()}}, false, Code::codeEmpty},
        {"code of blanks only", "1200", {{acctCode, QStringLiteral(" \t  ")}}, false, Code::codeEmpty},
        {"new account, code of blanks", "", {{acctCode, QStringLiteral("   ")}}, false, Code::codeEmpty},
        {"code longer than its column", "1200", {{acctCode, tooLong}}, false, Code::codeTooLong},
        {"title longer than its column", "1200", {{acctTitle, QString(256, QLatin1Char('t'))}}, false, Code::titleTooLong},
        {"another account's code", "1200", {{acctCode, QStringLiteral("1120")}}, false, Code::codeExists},
        {"another account's code, nothing else changed", "", {{acctCode, QStringLiteral("1120")}}, false, Code::codeExists},
        {"the chart root's code", "", {{acctCode, chartRoot}}, false, Code::codeExists},
        {"new account under the chart root", "", {{acctCode, QStringLiteral("3000")}}, false, Code::saved},
        {"new account under a parent gone meanwhile", "",
         {{acctCode, QStringLiteral("3100")}, {acctParent, QStringLiteral("3000")}}, false, Code::parentMissing},
        {"moved below its own sub-account", "1100", {{acctParent, QStringLiteral("1110")}}, false,
         Code::parentBelowAccount},
        {"moved below itself", "1100", {{acctParent, QStringLiteral("1100")}}, false, Code::parentBelowAccount},
        {"side differs from the parent's", "1200", {{acctDebitCredit, QStringLiteral("Credit")}}, false,
         Code::sideDiffersFromParent},
        {"group differs from the parent's", "1200", {{acctGroup, QStringLiteral("Equity")}}, false,
         Code::groupDiffersFromParent},
        {"top-level group change with a role below", "1000", {{acctGroup, QStringLiteral("Equity")}}, false,
         Code::roleBelow},
        {"top-level group change with a role below, code changed too", "1000",
         {{acctGroup, QStringLiteral("Equity")}, {acctCode, QStringLiteral("1001")}}, true, Code::roleBelow},
        {"header with sub-accounts made a detail", "5100", {{acctHeaderDetail, detail}}, false,
         Code::detailWithSubAccounts},
        {"bypass skips the warnings", "5100", {{acctCode, QStringLiteral("5101")}}, true, Code::saved},
        {"title only", "5100", {{acctTitle, QStringLiteral("Office costs")}}, false, Code::saved},
        {"code of an account with sub-accounts", "5100", {{acctCode, QStringLiteral("5101")}}, false,
         Code::hasSubAccounts},
        {"code of an account with voucher lines", "1120", {{acctCode, QStringLiteral("1121")}}, false,
         Code::hasVouchers},
        {"code of an account with budgets", "5120", {{acctCode, QStringLiteral("5121")}}, false, Code::hasBudgets},
        {"code of an account nothing uses", "5110", {{acctCode, QStringLiteral("5111")}}, false, Code::saved},
        {"detail made a header", "5110", {{acctHeaderDetail, header}}, false, Code::saved},
        {"role holder made a header", "2100", {{acctHeaderDetail, header}}, true, Code::roleOnHeader},
        {"new header holding a role", "",
         {{acctCode, QStringLiteral("3000")}, {acctHeaderDetail, header}, {acctRole, checkingAccountRole}},
         false, Code::roleOnHeader},
    };
    for (const ValidationCase& given : cases) {
        const QString code = QString::fromLatin1(given.code);
        const Record account = code.isEmpty() ? fresh(given.changes) : edited(code, given.changes);
        QString error;
        EXPECT_EQ(store_.validateAccount(account, given.bypassWarning, book_->modeller(), &error),
                  given.expected)
            << given.name;
        // A refusal is returned as a Code and leaves error empty.
        EXPECT_EQ(error, QString()) << given.name;
    }
    EXPECT_EQ(store_.messageForCode(Code::codeTooLong),
              QStringLiteral("Account Code must not be longer than 50 characters."));
    EXPECT_EQ(store_.messageForCode(Code::roleOnHeader),
              QStringLiteral("An account that performs a special role must be a Detail account."));
}

TEST_P(AccountMaintenance, RefusalsLeaveTheBookAsItWasAndPostNothing)
{
    QString error;
    // The too-long code is refused at validation: row 1200 stays as it was and nothing is posted.
    EXPECT_EQ(store_.saveAccount(edited(QStringLiteral("1200"), {{acctCode, QString(51, QLatin1Char('9'))}}),
                                 false, &error),
              Code::codeTooLong);
    EXPECT_EQ(error, QString());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM act_accounts WHERE `acctCode` = '1200'")), 1);
    EXPECT_TRUE(heard_.isEmpty());
}

// --- Insert and clone -----------------------------------------------------------

TEST_P(AccountMaintenance, InsertsANewSubAccountWithItsParentsGroupAndSide)
{
    // A seed from 5100 takes 5100 as parent, copies its group and side, and starts as Detail.
    Record account = AccountStore::newAccountSeed(stored(QStringLiteral("5100")));
    EXPECT_EQ(account.objectForKey(acctParent).text(), QStringLiteral("5100"));
    EXPECT_EQ(account.objectForKey(acctGroup).text(), QStringLiteral("Profit and Loss"));
    EXPECT_EQ(account.objectForKey(acctDebitCredit).text(), debit);
    EXPECT_EQ(account.objectForKey(acctHeaderDetail).text(), detail);
    account.setObject(QStringLiteral("5130"), acctCode);
    account.setObject(QStringLiteral("Travel"), acctTitle);
    QString error;
    ASSERT_EQ(store_.saveAccount(account, false, &error), Code::saved) << error.toStdString();
    const Record row = stored(QStringLiteral("5130"));
    EXPECT_EQ(row.objectForKey(acctTitle).text(), QStringLiteral("Travel"));
    EXPECT_EQ(row.objectForKey(acctParent).text(), QStringLiteral("5100"));
    // A credit period the seed does not set is stored as 0.
    EXPECT_EQ(row.objectForKey(acctCreditPeriod).toInteger(), 0);
    ASSERT_EQ(heardNames(), QStringList{AccountNotifications::accountSaved});
    // Changes read "old -> new" as code:title, with "-" standing for no old row.
    EXPECT_EQ(heard_.at(0).change(acctTitle), QStringLiteral("- -> 5130:Travel"));
}

// The blanks around a typed code are not part of it: neither a new account's
// nor a renamed one's, nor the places a new code goes to.
TEST_P(AccountMaintenance, ACodeIsSavedWithoutTheBlanksAroundIt)
{
    Record account = AccountStore::newAccountSeed(stored(QStringLiteral("5100")));
    // The blanks around the code are dropped on insert. The second save renames 5120 and takes its
    // address row along under the trimmed code.
    account.setObject(QStringLiteral("  5130 "), acctCode);
    QString error;
    ASSERT_EQ(store_.saveAccount(account, false, &error), Code::saved) << error.toStdString();
    address(QStringLiteral("5120"));
    const Record renamed = edited(QStringLiteral("5120"), {{acctCode, QStringLiteral("\t5121  ")}});
    ASSERT_EQ(store_.saveAccount(renamed, false, &error), Code::saved) << error.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM act_accounts WHERE `acctCode` IN ('5130', '5121')")),
              2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM act_address WHERE `acctCode` = '5121'")), 1);
    ASSERT_EQ(heard_.size(), 2);
    EXPECT_EQ(heard_.at(1).change(acctTitle), QStringLiteral("5120:Postage -> 5121:Postage"));
}

TEST_P(AccountMaintenance, AClonesCodeIsTheSourcesWithCopyAndItKeepsOnlyTheCheckingAccountRole)
{
    // A clone's code is the source's code followed by " Copy", and it gets a new key. Only the
    // checking-account role survives cloning: 1110 keeps its role, while 2100's tax role is
    // cleared.
    const Record cash = AccountStore::cloneSeed(stored(QStringLiteral("1110")));
    EXPECT_EQ(cash.objectForKey(acctCode).text(), QStringLiteral("1110 Copy"));
    EXPECT_EQ(cash.objectForKey(acctRole).text(), checkingAccountRole);
    EXPECT_EQ(cash.objectForKey(acctTitle).text(), QStringLiteral("Cash"));
    EXPECT_EQ(cash.objectForKey(acctParent).text(), QStringLiteral("1100"));
    EXPECT_NE(cash.objectForKey(acctKey).text(), stored(QStringLiteral("1110")).objectForKey(acctKey).text());
    const Record tax = AccountStore::cloneSeed(stored(QStringLiteral("2100")));
    EXPECT_EQ(tax.objectForKey(acctRole).text(), QString());
    EXPECT_EQ(tax.objectForKey(acctGroup).text(), QStringLiteral("Liabilities"));
    EXPECT_EQ(tax.objectForKey(acctDebitCredit).text(), QStringLiteral("Credit"));

    QString error;
    ASSERT_EQ(store_.saveAccount(cash, false, &error), Code::saved) << error.toStdString();
    EXPECT_EQ(stored(QStringLiteral("1110 Copy")).objectForKey(acctRole).text(), checkingAccountRole);
}

// --- Save with its cascades ---------------------------------------------------------

TEST_P(AccountMaintenance, ANewCodeReplacesTheOldOneInAllSevenPlaces)
{
    // The seven places: the sub-accounts' parent, the address, the budget, the voucher line, and
    // three voucher columns. Bypass is on because a renamed account with sub-accounts is otherwise
    // only warned about.
    address(QStringLiteral("5100"));
    budget(QStringLiteral("5100"), "0", "40");
    const Record voucher = book_->addVoucher(
        QStringLiteral("CP"), voucherDate,
        {{QStringLiteral("vouArapCode"), QStringLiteral("5100")},
         {QStringLiteral("vouCheckAcctIn"), QStringLiteral("5100")},
         {QStringLiteral("vouCheckAcctOut"), QStringLiteral("5100")}});
    book_->addLine(voucher, QStringLiteral("5100"), "10", "0");
    QString error;
    ASSERT_EQ(store_.saveAccount(edited(QStringLiteral("5100"), {{acctCode, QStringLiteral("5900")}}), true,
                                 &error),
              Code::saved)
        << error.toStdString();

    EXPECT_EQ(column(QStringLiteral("SELECT * FROM act_accounts WHERE `acctParent` = '5900' ORDER BY `acctCode`"),
                     acctCode),
              (QStringList{"5110", "5120"}));
    EXPECT_EQ(column(QStringLiteral("SELECT * FROM act_address"), acctCode), QStringList{"5900"});
    EXPECT_EQ(column(QStringLiteral("SELECT * FROM act_consacct"), QStringLiteral("consAcctCode")), QStringList{"5900"});
    EXPECT_EQ(column(QStringLiteral("SELECT * FROM act_v_details"), QStringLiteral("vouAcctCode")), QStringList{"5900"});
    for (const char* key : {"vouArapCode", "vouCheckAcctIn", "vouCheckAcctOut"})
        EXPECT_EQ(column(QStringLiteral("SELECT * FROM act_vouchers"), QString::fromLatin1(key)), QStringList{"5900"})
            << key;
    EXPECT_TRUE(stored(QStringLiteral("5100")).isEmpty());
    ASSERT_EQ(heardNames(), QStringList{AccountNotifications::accountSaved});
    EXPECT_EQ(heard_.at(0).change(acctTitle), QStringLiteral("5100:Office -> 5900:Office"));
}

TEST_P(AccountMaintenance, ANewTitleBecomesThePayeeOfReceivablePayableAndPaymentVouchersOnlyAndOtherColumnsStay)
{
    // Gives 1120 a credit period and a bank number, so the test can show that a title change
    // leaves them as they were.
    book_->execute(QStringLiteral("UPDATE act_accounts SET `acctCreditPeriod` = 30, `acctBankAcctNo` = '123-456' "
                                  "WHERE `acctCode` = '1120'"));
    // Ordered by journal type, the rows come out AP, AR, CR, GE, PA: the payee changes for AP, AR
    // and PA only.
    for (const char* journal : {"AR", "AP", "PA", "GE", "CR"})
        book_->addVoucher(QString::fromLatin1(journal), voucherDate,
                          {{QStringLiteral("vouArapCode"), QStringLiteral("1120")},
                           {QStringLiteral("vouPayorPayee"), QStringLiteral("Bank")}});
    QString error;
    ASSERT_EQ(store_.saveAccount(
                  edited(QStringLiteral("1120"), {{acctTitle, QStringLiteral("First Bank")}}).clone(), false,
                  &error),
              Code::saved)
        << error.toStdString();
    EXPECT_EQ(column(QStringLiteral("SELECT * FROM act_vouchers ORDER BY `vouJournalType`"),
                     QStringLiteral("vouPayorPayee")),
              (QStringList{"First Bank", "First Bank", "Bank", "Bank", "First Bank"}));
    const Record row = stored(QStringLiteral("1120"));
    EXPECT_EQ(row.objectForKey(acctTitle).text(), QStringLiteral("First Bank"));
    EXPECT_EQ(row.objectForKey(acctCreditPeriod).toInteger(), 30);
    EXPECT_EQ(row.objectForKey(acctBankAcctNo).text(), QStringLiteral("123-456"));
}

TEST_P(AccountMaintenance, SavingTheSheetsNineColumnsKeepsTheCreditPeriodAndBankAccountNumber)
{
    book_->execute(QStringLiteral("UPDATE act_accounts SET `acctCreditPeriod` = 45, `acctBankAcctNo` = '99-1' "
                                  "WHERE `acctCode` = '1200'"));
    // The record holds only maintainedColumns, as the sheet does; the columns it leaves out keep
    // their stored values.
    Record sheetRecord;
    const Record row = stored(QStringLiteral("1200"));
    for (const QString& key : maintainedColumns)
        sheetRecord.setObject(row.objectForKey(key), key);
    sheetRecord.setObject(QStringLiteral("Machines"), acctTitle);
    QString error;
    ASSERT_EQ(store_.saveAccount(sheetRecord, false, &error), Code::saved) << error.toStdString();
    EXPECT_EQ(stored(QStringLiteral("1200")).objectForKey(acctCreditPeriod).toInteger(), 45);
    EXPECT_EQ(stored(QStringLiteral("1200")).objectForKey(acctBankAcctNo).text(), QStringLiteral("99-1"));
    EXPECT_EQ(stored(QStringLiteral("1200")).objectForKey(acctTitle).text(), QStringLiteral("Machines"));
}

TEST_P(AccountMaintenance, ANewGroupAndSideGoDownEveryLevelEachAccountHeardDeepestFirst)
{
    // Adds 5111 under 5110 and makes 5110 a header, so the tree under 5000 has three levels.
    account("5111", "Paper", "5110", "Profit and Loss", debit);
    book_->execute(QStringLiteral("UPDATE act_accounts SET `acctHeaderDetail` = 'Header' WHERE `acctCode` = '5110'"));
    QString error;
    ASSERT_EQ(store_.saveAccount(edited(QStringLiteral("5000"),
                                        {{acctGroup, QStringLiteral("Equity")}, {acctDebitCredit, credit}}),
                                 true, &error),
              Code::saved)
        << error.toStdString();
    // The whole sub-tree of 5000, down to 5111, is now Equity and Credit.
    EXPECT_EQ(column(QStringLiteral("SELECT * FROM act_accounts WHERE `acctGroup` = 'Equity' AND "
                                    "`acctDebitCredit` = 'Credit' ORDER BY `acctCode`"),
                     acctCode),
              (QStringList{"5000", "5100", "5110", "5111", "5120"}));
    // The group goes down first, then the side; the account's own save last.
    EXPECT_EQ(heardChanges(acctGroup, acctDebitCredit), (QStringList{
                           "5111:Profit and Loss -> 5111:Equity | 5111:Debit -> 5111:Debit",
                           "5110:Profit and Loss -> 5110:Equity | 5110:Debit -> 5110:Debit",
                           "5120:Profit and Loss -> 5120:Equity | 5120:Debit -> 5120:Debit",
                           "5100:Profit and Loss -> 5100:Equity | 5100:Debit -> 5100:Debit",
                           "5111:Equity -> 5111:Equity | 5111:Debit -> 5111:Credit",
                           "5110:Equity -> 5110:Equity | 5110:Debit -> 5110:Credit",
                           "5120:Equity -> 5120:Equity | 5120:Debit -> 5120:Credit",
                           "5100:Equity -> 5100:Equity | 5100:Debit -> 5100:Credit",
                           "5000:Profit and Loss -> 5000:Equity | 5000:Debit -> 5000:Credit",
                       }));
}

TEST_P(AccountMaintenance, AWalkOverASubTreeEndsAtACycleInTheBook)
{
    // Two headers that name each other as parent, as an older book may hold.
    account("7000", "Loop A", "7100", "Assets", debit, header);
    account("7100", "Loop B", "7000", "Assets", debit, header);
    QString error;
    // The check returns an optional bool. Over the cycle it ends with false instead of walking
    // forever; 1000 and 1100 have a role holder below them, while 5000 has none.
    EXPECT_EQ(AccountStore::checkIfHasAcctRoleForAcct(QStringLiteral("7000"), book_->modeller(), &error),
              std::optional<bool>(false));
    EXPECT_EQ(AccountStore::checkIfHasAcctRoleForAcct(QStringLiteral("1000"), book_->modeller(), &error),
              std::optional<bool>(true));
    EXPECT_EQ(AccountStore::checkIfHasAcctRoleForAcct(QStringLiteral("1100"), book_->modeller(), &error),
              std::optional<bool>(true));
    EXPECT_EQ(AccountStore::checkIfHasAcctRoleForAcct(QStringLiteral("5000"), book_->modeller(), &error),
              std::optional<bool>(false));
}

TEST_P(AccountMaintenance, ARenameThatFailsAtItsLastStatementLeavesTheBookUnchangedAndPostsNothing)
{
    address(QStringLiteral("5100"));
    book_->addLine(book_->addVoucher(QStringLiteral("GE"), voucherDate), QStringLiteral("5100"), "10", "0");
    book_->addVoucher(QStringLiteral("CP"), voucherDate, {{QStringLiteral("vouCheckAcctOut"), QStringLiteral("5100")}});
    // Only the last statement of the rename touches a voucher.
    refuse(QStringLiteral("UPDATE"), QStringLiteral("act_vouchers"), QStringLiteral("updates refused"));
    QString error;
    // The rename fails at its last statement. The error carries the refusal text, and the rows
    // checked below show that every earlier write was undone.
    EXPECT_EQ(store_.saveAccount(edited(QStringLiteral("5100"), {{acctCode, QStringLiteral("5900")}}), true,
                                 &error),
              Code::failed);
    EXPECT_TRUE(error.contains(QStringLiteral("updates refused"))) << error.toStdString();
    EXPECT_EQ(stored(QStringLiteral("5100")).objectForKey(acctTitle).text(), QStringLiteral("Office"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM act_accounts WHERE `acctParent` = '5100'")), 2);
    EXPECT_EQ(column(QStringLiteral("SELECT * FROM act_address"), acctCode), QStringList{"5100"});
    EXPECT_EQ(column(QStringLiteral("SELECT * FROM act_v_details"), QStringLiteral("vouAcctCode")), QStringList{"5100"});
    EXPECT_TRUE(heard_.isEmpty());
}

// --- Delete -----------------------------------------------------------------------------

TEST_P(AccountMaintenance, RefusesToDeleteInOrderWhatTheBookStillNeeds)
{
    budget(QStringLiteral("5120"), "100");
    book_->addVoucher(QStringLiteral("AR"), voucherDate, {{QStringLiteral("vouArapCode"), QStringLiteral("1200")}});
    book_->addLine(book_->addVoucher(QStringLiteral("GE"), voucherDate), QStringLiteral("1120"), "10", "0");
    // A stored row whose code no longer matches any account, as if renamed elsewhere.
    Record renamedElsewhere = stored(QStringLiteral("5110")).clone();
    renamedElsewhere.setObject(QStringLiteral("5119"), acctCode);
    // Each case passes the refusals listed before it and is stopped by its own. The checking
    // account 1110 may be deleted only because 1130 is added below as a second holder of that
    // role.
    const struct {
        const char* name;
        Record account;
        int expected;
    } cases[] = {
        {"renamed or deleted meanwhile", renamedElsewhere, Code::accountGone},
        {"only holder of its role", stored(QStringLiteral("2100")), Code::onlyHolderOfRole},
        {"has sub-accounts", stored(QStringLiteral("5100")), Code::hasSubAccounts},
        {"has budgets", stored(QStringLiteral("5120")), Code::hasBudgets},
        {"receivable voucher", stored(QStringLiteral("1200")), Code::hasVouchers},
        {"voucher line", stored(QStringLiteral("1120")), Code::hasVouchers},
        {"one of two checking accounts", stored(QStringLiteral("1110")), Code::saved},
    };
    account("1130", "Petty Cash", "1100", "Assets", debit, detail, checkingAccountRole);
    for (const auto& given : cases) {
        QString error;
        EXPECT_EQ(store_.validateDelete(given.account, book_->modeller(), &error), given.expected)
            << given.name;
        EXPECT_EQ(error, QString()) << given.name;
    }
    QString error;
    // deleteAccount validates first: 5100 is refused and the account count stays at 12.
    EXPECT_EQ(store_.deleteAccount(stored(QStringLiteral("5100")), &error), Code::hasSubAccounts);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM act_accounts")), 12);
    EXPECT_TRUE(heard_.isEmpty());
}

TEST_P(AccountMaintenance, ADeleteRemovesTheAccountItsZeroBudgetsOpeningBalancesAndAddress)
{
    // A zero budget with a 75 opening balance does not block the delete; its row goes with the
    // account.
    budget(QStringLiteral("5110"), "0", "75");
    address(QStringLiteral("5110"));
    Record shown = stored(QStringLiteral("5110")).clone();
    // The shown balance goes no further than the close-window notification, which carries it.
    shown.setObject(Decimal(75), QStringLiteral("acctBalance"));
    QString error;
    ASSERT_EQ(store_.deleteAccount(shown, &error), Code::saved) << error.toStdString();
    EXPECT_TRUE(stored(QStringLiteral("5110")).isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM act_consacct")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM act_address")), 0);
    EXPECT_EQ(heardNames(),
              (QStringList{AccountNotifications::accountSaved, AccountNotifications::accountDeletedCloseAccountWindow}));
    EXPECT_EQ(heard_.at(0).change(acctTitle), QStringLiteral("5110:Supplies -> -"));
    const Record closed = heard_.at(1).object.value<Record>();
    EXPECT_EQ(closed.objectForKey(acctCode).text(), QStringLiteral("5110"));
    EXPECT_EQ(closed.objectForKey(QStringLiteral("acctBalance")).toDecimal(), Decimal(75));
}

// --- Two people on one account ----------------------------------------------------------

// One person's sheet came up with an account as stored; another person saved
// it meanwhile on a connection of their own. The first person's save writes
// nothing and posts nothing, whatever the other changed; saved on purpose
// over the row as it is stored now, it goes through.
TEST_P(AccountMaintenance, ASaveOverAnAccountSomeoneElseSavedMeanwhileWritesNothing)
{
    // Each case gets another person's change of a different kind; the last deletes the account
    // outright.
    const struct {
        const char* code;
        const char* otherSave;
        Code refusal;
    } cases[] = {
        {"1131", "UPDATE act_accounts SET `acctTitle` = 'Theirs' WHERE `acctCode` = '1131'",
         Code::changedMeanwhile},
        {"1132", "UPDATE act_accounts SET `acctRole` = 'CheckingAcct' WHERE `acctCode` = '1132'",
         Code::changedMeanwhile},
        {"1133", "UPDATE act_accounts SET `acctCode` = '1139' WHERE `acctCode` = '1133'",
         Code::changedMeanwhile},
        {"1134", "UPDATE act_accounts SET `acctHeaderDetail` = 'Header' WHERE `acctCode` = '1134'",
         Code::changedMeanwhile},
        {"1135", "DELETE FROM act_accounts WHERE `acctCode` = '1135'", Code::accountGone},
    };
    // A snapshot of every account row, ordered by key, used to show that a refused save changed
    // nothing.
    const auto everyAccount = [this] {
        QStringList rows;
        for (const Value& row :
             book_->lookup(QStringLiteral("SELECT * FROM act_accounts ORDER BY `acctKey`")))
            rows.append(row.record().description());
        return rows;
    };
    // Looks the row up by key, because the other person's save may have changed its code (1133 to
    // 1139).
    const auto storedByKey = [this](const Record& account) {
        const Array rows = book_->lookup(
            QStringLiteral("SELECT * FROM act_accounts WHERE `acctKey` = %1")
                .arg(RVDataModeller::quotedStringForObject(account.text(acctKey), book_->databaseType())));
        return rows.isEmpty() ? Record() : rows.recordAt(0);
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.code);
        const QString code = QString::fromLatin1(given.code);
        // A fresh account for each case, so the cases share no rows.
        account(code, "Deposit", "1100", QStringLiteral("Assets"), debit);
        const Record opened = stored(code).clone();
        book_->execute(QString::fromLatin1(given.otherSave));
        const QStringList before = everyAccount();
        heard_.clear();
        Record mine = opened.clone();
        mine.setObject(QStringLiteral("Mine"), acctTitle);
        QString error;
        // opened is the row the sheet came up with. Any difference from the stored row refuses the
        // save, and a missing row gives accountGone.
        EXPECT_EQ(store_.saveAccount(mine, false, &error, opened), given.refusal) << error.toStdString();
        EXPECT_EQ(everyAccount(), before);
        EXPECT_TRUE(heard_.isEmpty());
        if (given.refusal == Code::accountGone)
            continue;

        // Saving again with the stored row as the base succeeds, writing the new title while
        // keeping the other person's code, role and header/detail.
        const Record theirs = storedByKey(opened);
        Record keptMine = theirs.clone();
        keptMine.setObject(QStringLiteral("Mine"), acctTitle);
        EXPECT_EQ(store_.saveAccount(keptMine, false, &error, theirs), Code::saved) << error.toStdString();
        const Record after = storedByKey(opened);
        EXPECT_EQ(after.text(acctTitle), QStringLiteral("Mine"));
        for (const QString& column : {acctCode, acctRole, acctHeaderDetail})
            EXPECT_EQ(after.text(column), theirs.text(column)) << column.toStdString();
    }
    EXPECT_EQ(store_.messageForCode(Code::changedMeanwhile),
              QStringLiteral(
                  "The account was changed by someone else since this sheet opened: nothing was saved."));
}

// Two people save one account at once, each from a sheet that came up with it
// as stored. The first stops at its commit, its writes done; the second waits
// for it, then finds the account changed and writes nothing: the book holds
// the first person's title.
TEST_P(AccountMaintenance, OfTwoSavesAtOnceFromTheSameRowOnlyTheFirstGoesThrough)
{
    const Record opened = stored(QStringLiteral("1120")).clone();
    Record first = opened.clone();
    first.setObject(QStringLiteral("Bank (first)"), acctTitle);
    Record second = opened.clone();
    second.setObject(QStringLiteral("Bank (second)"), acctTitle);
    Code firstCode = Code::failed;
    Code secondCode = Code::failed;
    QString firstError;
    QString secondError;
    // The predicate pauses a user at its COMMIT, so the first save holds its finished writes while
    // the second runs against the same row.
    TwoUsers users(book_->databaseType(), [](const QString& sql) { return sql == QLatin1String("COMMIT"); });
    users.run([&] { firstCode = AccountStore().saveAccount(first, false, &firstError, opened); },
              [&] { secondCode = AccountStore().saveAccount(second, false, &secondError, opened); });
    EXPECT_EQ(firstCode, Code::saved) << firstError.toStdString();
    EXPECT_EQ(secondCode, Code::changedMeanwhile) << secondError.toStdString();
    EXPECT_EQ(stored(QStringLiteral("1120")).objectForKey(acctTitle).text(), QStringLiteral("Bank (first)"));
}

// Runs the suite once per database type that TestBook lists.
INSTANTIATE_TEST_SUITE_P(BackEnds, AccountMaintenance,
                         ::testing::ValuesIn(quor::test::TestBook::databaseTypes()),
                         quor::test::TestBook::databaseTypeName);

} // namespace
