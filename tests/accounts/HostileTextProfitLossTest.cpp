// Hostile text through the profit-and-loss statement on every back end:
// income and expense accounts whose codes and titles hold the corpus are
// listed, found by the window's search (and only those of the report's
// group), printed and exported as typed.

#include "AccountWindowBook.h"

#include "accounts/BalSheetProfLossController.h"
#include "book/SettingKeys.h"
#include "platform/core/Localization.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/WindowRegistry.h"
#include "support/HostileText.h"
#include "support/PrintedPdf.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace AccountKeys;
using quor::test::HostileText;

namespace {

// A header 9000 in the profit-and-loss group holding one income account per
// text of the corpus (code and title the text), each credited 10 in January
// 2024 against 1110 by a general voucher described by the text. A balance
// sheet account holds every searched character in its title: no search of
// the profit-and-loss statement may list it.
class HostileProfitAndLoss : public AccountWindowBook {
protected:
    static inline const QString decoyCode = QStringLiteral("1999");

    void SetUp() override
    {
        AccountWindowBook::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        reportJanuary2024();

        account("9000", "Hostile income", chartRoot, "Profit and Loss", "Credit", header);
        account(decoyCode, QString::fromUtf8("% _ ' \\ \" ` { <b> &amp; ; = 漢字 😀 עולם"), "1000", "Assets", debit);
        for (const HostileText& text : quor::test::hostileTextsExceptEmpty()) {
            corpus_.append(text);
            account(text.text, text.text, "9000", "Profit and Loss", "Credit");
            const Record voucher =
                book_->addVoucher("GE", QDate(2024, 1, 10), Record{{"vouDescription", text.text}});
            book_->addLine(voucher, "1110", "10", "0");
            book_->addLine(voucher, text.text, "0", "10");
        }
    }

    QList<HostileText> corpus_;
};

// Expanded, the statement lists every account as typed (titles indented one
// level); labels stay plain text; the net total counts every account once.
// Each search lists exactly the statement's accounts holding the text,
// titles as typed; the printed and exported statement shows every title.
TEST_P(HostileProfitAndLoss, TheStatementShowsFindsPrintsAndExportsTitlesAsTyped)
{
    auto* window = new BalSheetProfLossController;
    window->setReportName(L("Profit and Loss Statement"));
    showExpanded(window);
    EXPECT_FALSE(expectShownOneLevelDown(window, corpus_).contains(decoyCode));
    EXPECT_EQ(window->ttlNetTransaction->text(),
              QString::number(10 * corpus_.size()) + QStringLiteral(".00"));

    QHash<QString, QString> accounts;
    for (const HostileText& text : corpus_)
        accounts.insert(text.text, text.text);
    // A search lists its accounts flat, titles unindented.
    const QHash<QString, QString> found = expectSearchesFind(window, accounts);
    for (auto row = found.cbegin(); row != found.cend(); ++row)
        EXPECT_EQ(row.value(), row.key());
    if (!window->btnExpandAll->isChecked()) {
        window->btnExpandAll->click();
        settle(window);
    }

    EXPECT_FALSE(expectPrintedAndExported(window, corpus_, QStringLiteral("pl")).contains(decoyCode));
}

INSTANTIATE_TEST_SUITE_P(BackEnds, HostileProfitAndLoss,
                         ::testing::ValuesIn(quor::test::TestBook::databaseTypes()),
                         quor::test::TestBook::databaseTypeName);

} // namespace
