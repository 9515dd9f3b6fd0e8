// Hostile text through the profit-and-loss statement on every back end:
// income and expense accounts whose codes and titles hold the corpus are
// listed, found by the window's search (and only those of the report's
// group), printed and exported as typed.

#include "AccountWindowBook.h"

#include "accounts/BalSheetProfLossController.h"
#include "app/SettingKeys.h"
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
        Record company = launcher_->rootObject()->clone();
        company.setObject(2023, QStringLiteral("comFYStartYear"));
        launcher_->setRootObject(company);
        for (const auto& [key, value] : {std::pair{SettingKeys::fromYear, "2024"}, {SettingKeys::fromMonth, "01"},
                                         {SettingKeys::toYear, "2024"}, {SettingKeys::toMonth, "01"},
                                         {SettingKeys::costCentre1, "ALL"}})
            settings().setObject(QString::fromLatin1(value), key);
        settings().setObject(false, SettingKeys::showRetainedEarnings);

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
    window->showWindow();
    settle(window);
    window->btnExpandAll->click();
    settle(window);

    const QHash<QString, QString> shown = shownRows(window);
    for (const HostileText& text : corpus_) {
        ASSERT_TRUE(shown.contains(text.text)) << text.name;
        EXPECT_EQ(shown.value(text.text), QStringLiteral("   ") + text.text) << text.name;
    }
    EXPECT_FALSE(shown.contains(decoyCode));
    EXPECT_EQ(window->ttlNetTransaction->text(), QString::number(10 * corpus_.size()) + QStringLiteral(".00"));
    for (const QLabel* label : window->window()->findChildren<QLabel*>())
        if (label->text().contains(QLatin1Char('<')))
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();

    const char* const searches[] = {"%", "_", "'", "\\", "\"", "`", "{", "<b>", "&amp;", ";", "=", "漢字", "😀", "עולם"};
    for (const char* search : searches) {
        const QString pattern = QString::fromUtf8(search);
        SCOPED_TRACE(search);
        window->doSearch(pattern, L("Chart of Accounts"));
        settle(window);
        QStringList expected;
        for (const HostileText& text : corpus_)
            if (text.text.contains(pattern, Qt::CaseInsensitive))
                expected.append(text.text);
        const QHash<QString, QString> found = shownRows(window);
        QStringList foundCodes = found.keys();
        expected.sort();
        foundCodes.sort();
        EXPECT_EQ(foundCodes, expected);
        for (const QString& code : foundCodes)
            EXPECT_EQ(found.value(code), code);
    }
    window->doSearch(QString(), L("Chart of Accounts"));
    settle(window);
    if (!window->btnExpandAll->isChecked()) {
        window->btnExpandAll->click();
        settle(window);
    }

    const QString printed = quor::test::printedText(folder_.filePath(QStringLiteral("pl.pdf")), [window] {
        window->window()->findChild<QPushButton*>("btnPrint")->click();
    });
    for (const HostileText& text : corpus_)
        EXPECT_TRUE(quor::test::printedTextShows(printed, text.text)) << text.name << " not in:\n"
                                                                      << printed.toStdString();

    window->window()->findChild<QCheckBox*>("exportFieldNames")->setChecked(false);
    window->window()->findChild<QCheckBox*>("exportTotals")->setChecked(false);
    const QString exported = quor::test::exportedText(folder_.path(), QStringLiteral("pl.csv"), [window] {
        window->window()->findChild<QPushButton*>("btnExport")->click();
    });
    QString fault;
    const QList<QStringList> rows = quor::test::readExportRows(exported, QLatin1Char(','), &fault);
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString() << " in:\n" << exported.toStdString();
    QHash<QString, QString> exportedTitles;
    for (const QStringList& row : rows)
        if (row.size() >= 2)
            exportedTitles.insert(row.at(0), row.at(1));
    // An outline's export trims blanks and tabs at both ends of a text.
    const auto trimmed = quor::test::outlineExportText;
    for (const HostileText& text : corpus_) {
        ASSERT_TRUE(exportedTitles.contains(trimmed(text.text))) << text.name << " in:\n" << exported.toStdString();
        EXPECT_EQ(exportedTitles.value(trimmed(text.text)), trimmed(text.text)) << text.name;
    }
    EXPECT_FALSE(exportedTitles.contains(decoyCode));
}

INSTANTIATE_TEST_SUITE_P(BackEnds, HostileProfitAndLoss,
                         ::testing::ValuesIn(quor::test::TestBook::databaseTypes()),
                         quor::test::TestBook::databaseTypeName);

} // namespace
