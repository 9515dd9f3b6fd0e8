// Hostile text through an account window on every back end: the postings
// tab broken down by cost centres whose codes hold the corpus shows, prints
// and exports each code as typed with its own figures and budget, names the
// account as typed in its printed heading, and a history item started from
// an account whose code and title hold the corpus carries both into the
// invoice and the book as typed.

#include "AccountWindowBook.h"

#include "accounts/AccountRecordController.h"
#include "accounts/AcctPostingsController.h"
#include "accounts/BalancesEngine.h"
#include "accounts/MonthlyPostings.h"
#include "platform/core/MainThread.h"
#include "platform/ui/AmountEditor.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WindowRegistry.h"
#include "support/HostileText.h"
#include "support/PrintedPdf.h"
#include "vouchers/VoucherRecordController.h"
#include "vouchers/VoucherStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace AccountKeys;
using quor::test::HostileText;
using platform::WindowRegistry;

namespace {

// Today is 20 March 2024 and the financial year starts in January, so the
// postings list January to March. A header 9000 "Hostile" (Assets) holds
// one debtor per text of the corpus, its code and title the text. Each text
// a cost-centre code can hold (not empty, not only blanks) is a level-1
// cost centre, and a voucher of 10 February 2024 debits its debtor 10 in it
// and credits 2100.
class HostilePostings : public AccountWindowBook {
protected:
    void SetUp() override
    {
        AccountWindowBook::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        OpenBook::setClock([] { return QDate(2024, 3, 20); });
        book_->execute("UPDATE act_company SET `comFYStartYear` = 2024, `comFYStartMonth` = 1, "
                       "`comFYClosingMonth` = 1");
        launcher_->book().setRootObject(book_->lookup("SELECT * FROM act_company").recordAt(0));
        account("9000", "Hostile", chartRoot, "Assets", debit, header);
        for (const HostileText& text : quor::test::hostileTextsExceptEmpty()) {
            accounts_.append(text);
            book_->addAccount(text.text, text.text, "9000", "Assets", debit, detail,
                              Record{{acctDebtorCreditor, debtor}});
            if (text.text.trimmed().isEmpty())
                continue;
            centres_.append(text);
            book_->addCostCentre(text.text, text.text);
            const Record voucher = book_->addVoucher("GE", QDate(2024, 2, 10),
                                                     Record{{"vouCostCentre1", text.text}, {"vouDescription", text.text}});
            book_->addLine(voucher, text.text, "10", "0", Record{{"vouCostCentre1", text.text}});
            book_->addLine(voucher, "2100", "0", "10", Record{{"vouCostCentre1", text.text}});
        }
    }

    AccountRecordController* open(const QString& code)
    {
        auto* window = qobject_cast<AccountRecordController*>(
            AccountRecordController::showAccountWindow(code, stored(code).objectForKey(acctTitle).text()));
        EXPECT_NE(window, nullptr) << code.toStdString();
        if (window)
            platform::MainThread::processUntil([window] { return window->pendingSearches() == 0; });
        QApplication::processEvents();
        return window;
    }

    static void settle(AcctPostingsController* postings)
    {
        platform::MainThread::processUntil([postings] { return postings->pendingComputations() == 0; });
        QApplication::processEvents();
    }

    // Cost centre to "debit budget" of the February rows shown.
    static QHash<QString, QString> februaryRows(AcctPostingsController* postings)
    {
        QHash<QString, QString> rows;
        platform::TableView* table = postings->postingsTableView;
        for (int row = 0; row < table->numberOfRows(); ++row)
            if (table->stringValue(MonthlyPostings::yearMonthKey, row) == QLatin1String("202402"))
                rows.insert(table->stringValue(BalancesEngine::costCentreKey, row),
                            table->stringValue(BalancesEngine::debitKey, row) + QLatin1Char(' ') +
                                table->stringValue(BalancesEngine::budgetKey, row));
        return rows;
    }

    QList<HostileText> accounts_;
    QList<HostileText> centres_;
};

// A budget is saved for February in every hostile cost centre through the
// sheet; broken down, February shows each centre's code as typed with its
// own debit and budget. The months print with every code, and export
// read back gives each code with its figures.
TEST_P(HostilePostings, ThePostingsTabShowsPrintsAndExportsCostCentresAsTyped)
{
    AccountRecordController* window = open(QStringLiteral("9000"));
    ASSERT_TRUE(window);
    AcctPostingsController* postings = window->acctPostingsController();
    window->tabView->setCurrentIndex(1);
    settle(postings);
    ASSERT_EQ(postings->postingsTableView->numberOfRows(), 3);

    for (int index = 0; index < centres_.size(); ++index) {
        const HostileText& centre = centres_.at(index);
        SCOPED_TRACE(centre.name);
        postings->showBudgetSheet();
        ASSERT_EQ(platform::Sheet::attachedSheet(window->window()), postings->budgetSheet);
        const int item = postings->budgetSheetCostCentre->findText(centre.text);
        ASSERT_GE(item, 0);
        postings->budgetSheetCostCentre->setCurrentIndex(item);
        postings->budgetSheetYearFrom->setCurrentText(QStringLiteral("2024"));
        postings->budgetSheetMonthFrom->setCurrentText(QStringLiteral("02"));
        postings->budgetSheetYearTo->setCurrentText(QStringLiteral("2024"));
        postings->budgetSheetMonthTo->setCurrentText(QStringLiteral("02"));
        postings->budgetSheetBudgetAmount->setText(QString::number(index + 1));
        postings->acceptBudgetSheet();
        EXPECT_EQ(postings->budgetSheetMessage->text(), QString());
        settle(postings);
    }

    postings->btnExpandAll->click();
    settle(postings);
    const QHash<QString, QString> february = februaryRows(postings);
    for (int index = 0; index < centres_.size(); ++index) {
        const HostileText& centre = centres_.at(index);
        EXPECT_EQ(february.value(centre.text), QStringLiteral("10.00 %1.00").arg(index + 1)) << centre.name;
    }

    const QString printed = quor::test::printedText(folder_.filePath(QStringLiteral("postings.pdf")), [window] {
        window->window()->findChild<QAbstractButton*>(QStringLiteral("btnPrint"))->click();
    });
    EXPECT_TRUE(printed.contains(QStringLiteral("Postings for 9000 Hostile"))) << printed.toStdString();
    for (const HostileText& centre : centres_)
        EXPECT_TRUE(quor::test::printedTextShows(printed, centre.text)) << centre.name << " not in:\n"
                                                                        << printed.toStdString();

    postings->exportFieldNames->setChecked(false);
    const QString exported = quor::test::exportedText(folder_.path(), QStringLiteral("postings.csv"), [window] {
        window->window()->findChild<QAbstractButton*>(QStringLiteral("btnExport"))->click();
    });
    QString fault;
    const QList<QStringList> rows = quor::test::readExportRows(exported, QLatin1Char(','), &fault);
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString() << " in:\n" << exported.toStdString();
    // Month, cost centre, opening balance, debit, credit, closing balance,
    // budget, difference; a table's export keeps the text whole.
    QHash<QString, QString> exportedFebruary;
    for (const QStringList& row : rows)
        if (row.size() == 8 && row.at(0) == QLatin1String("202402"))
            exportedFebruary.insert(row.at(1), row.at(3) + QLatin1Char(' ') + row.at(6));
    for (int index = 0; index < centres_.size(); ++index) {
        const HostileText& centre = centres_.at(index);
        EXPECT_EQ(exportedFebruary.value(centre.text), QStringLiteral("10.00 %1.00").arg(index + 1))
            << centre.name << " in:\n"
            << exported.toStdString();
    }
}

// Each account's own window is titled with its code and title as typed,
// and its postings print under that title.
TEST_P(HostilePostings, ThePrintedPostingsNameTheAccountAsTyped)
{
    for (const HostileText& text : accounts_) {
        SCOPED_TRACE(text.name);
        AccountRecordController* window = open(text.text);
        ASSERT_TRUE(window);
        const QString title = text.text + QLatin1Char(' ') + text.text;
        EXPECT_EQ(window->window()->windowTitle(), title);
        AcctPostingsController* postings = window->acctPostingsController();
        window->tabView->setCurrentIndex(1);
        settle(postings);
        const QString printed = quor::test::printedText(
            folder_.filePath(QStringLiteral("%1.pdf").arg(QLatin1String(text.name))),
            [window] { window->window()->findChild<QAbstractButton*>(QStringLiteral("btnPrint"))->click(); });
        EXPECT_TRUE(quor::test::printedTextShows(printed, QStringLiteral("Postings for ") + title))
            << printed.toStdString();
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A history item started from each account's window opens the invoice
// editor with the account's code and title as typed; saved with a
// description holding the text, the item keeps all three as typed.
TEST_P(HostilePostings, AHistoryItemCarriesTheAccountsCodeAndTitleAsTyped)
{
    for (const HostileText& text : accounts_) {
        SCOPED_TRACE(text.name);
        AccountRecordController* window = open(text.text);
        ASSERT_TRUE(window);
        window->createHistoryServiceRecord();
        window->historySheetMonth->setCurrentText(QStringLiteral("03"));
        window->window()->findChild<QAbstractButton*>(QStringLiteral("btnHistorySheetOK"))->click();
        QApplication::processEvents();
        VoucherRecordController* invoice = nullptr;
        for (platform::WindowController* open : WindowRegistry::windows())
            if (auto* editor = qobject_cast<VoucherRecordController*>(open))
                invoice = editor;
        ASSERT_NE(invoice, nullptr);
        const auto field = [invoice](const char* name) {
            return invoice->window()->findChild<QLineEdit*>(QString::fromLatin1(name));
        };
        EXPECT_EQ(field("vouArapCode")->text(), text.text);
        EXPECT_EQ(field("vouPayorPayee")->text(), text.text);
        for (const auto& [name, value] : {std::pair{"vouDescription", text.text}, std::pair{"vouAmt", QStringLiteral("75")}}) {
            QLineEdit* edit = field(name);
            edit->selectAll();
            edit->insert(value);
            emit edit->editingFinished();
            QApplication::processEvents();
        }
        const Value key = invoice->rootObject().objectForKey("vouKey");
        QPushButton* save = invoice->window()->findChild<QPushButton*>(QStringLiteral("btnSave"));
        ASSERT_TRUE(save->isEnabled());
        save->click();
        QApplication::processEvents();
        ASSERT_FALSE(WindowRegistry::windows().contains(invoice));

        const Array rows = book_->lookup(VoucherStore::voucherQueryForKey(key.text(), book_->databaseType()));
        ASSERT_EQ(rows.count(), 1);
        const Record item = rows.recordAt(0);
        EXPECT_EQ(item.objectForKey("vouInvoiceType").text(), "HS");
        for (const char* column : {"vouArapCode", "vouPayorPayee", "vouDescription"})
            EXPECT_EQ(item.objectForKey(column).text(), text.text) << column;
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, HostilePostings, ::testing::ValuesIn(quor::test::TestBook::databaseTypes()),
                         quor::test::TestBook::databaseTypeName);

} // namespace
