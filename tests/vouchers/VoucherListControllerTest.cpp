// The voucher list: every journal's vouchers as an outline whose headers
// expand into their lines, read once in one joined query, with the totals of
// every voucher listed; saves, renamed accounts, printing and export.

#include "JournalListTest.h"

#include "book/AccountNotifications.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Beep.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/PrintPanel.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/UserActions.h"
#include "platform/ui/WindowRegistry.h"
#include "printing/ExportTableView.h"
#include "support/PrintedPdf.h"
#include "support/TempDir.h"
#include "vouchers/VoucherDetailsController.h"
#include "vouchers/VoucherListController.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using platform::Alert;
using platform::OutlineView;
using platform::TestResponder;

// Fixture for the voucher list: on top of the journal-list fixture it sets the book's money format
// and adds two balanced vouchers in March 2024, a general one of 500 and a cash one of 120.50, so
// every total the tests expect is 620.50 on each side.
class VoucherListTest : public JournalListTest {
protected:
    void SetUp() override
    {
        JournalListTest::SetUp();
        // The base setup may have skipped the test or failed, and then book_ cannot be used, so
        // nothing more is added.
        if (IsSkipped() || HasFatalFailure())
            return;
        // With grouping and two decimals, 620.5 is shown as "620.50" and 1500 would be "1,500.00";
        // the expected texts in every test depend on this format.
        RVDecimalNumberFormatter money;
        money.setLocale("en_US");
        money.setFormat("#,##0.00;(#,##0.00)");
        launcher_->book().setBaseCurrencyFormatter(money);
        // The first line carries a vouDescription of "March rent", which the list later shows in
        // its remarks column, not as the line's description.
        rent_ = book_->addVoucher("GE", QDate(2024, 3, 5));
        book_->addLine(rent_, "5000", "500", "0", Record{{"vouDescription", "March rent"}});
        book_->addLine(rent_, "4000", "0", "500");
        // The credit line uses account 9999, which has no title; the first test expects that line
        // to read as an indented empty title.
        sale_ = book_->addVoucher("CP", QDate(2024, 3, 8));
        book_->addLine(sale_, "1000", "120.5", "0");
        book_->addLine(sale_, "9999", "0", "120.5");
    }
    // Opens the list with an empty journal type, which these tests treat as the list of every
    // journal, over the single period 202403 to 202403 and from the "VoucherList" window layout.
    VoucherListController* openVoucherList() { return openList<VoucherListController>("", "202403", "202403", "VoucherList"); }
    static OutlineView* outline(VoucherListController* list) { return list->outlineView(); }
    // "description|debit|credit|remarks" of each row shown.
    static QStringList rows(VoucherListController* list)
    {
        // Each entry has five fields, starting with the reference number, so a header reads like
        // "G…||||" and the blank row that closes a voucher's lines reads "||||".
        QStringList texts;
        // Only rows on screen are walked, so the lines of a collapsed voucher are absent from the
        // result.
        for (int row = 0; row < list->tableListView->numberOfRows(); ++row)
            texts.append(QStringList{list->tableListView->stringValue("vouRefNo", row),
                                     list->tableListView->stringValue("vouDescription", row),
                                     list->tableListView->stringValue("vouDebit", row),
                                     list->tableListView->stringValue("vouCredit", row),
                                     list->tableListView->stringValue("vouRemarks", row)}
                             .join("|"));
        return texts;
    }
    QString refNo(const Record& voucher) const { return voucher.objectForKey("vouRefNo").toString(); }
    // The list's headers are its own records, not the fixture's, so they are matched by vouKey. If
    // none matches, the test fails and gets an empty record.
    Record headerOf(VoucherListController* list, const Record& voucher)
    {
        for (const Value& row : list->records())
            if (row.record().objectForKey("vouKey") == voucher.objectForKey("vouKey"))
                return row.record();
        ADD_FAILURE() << "no header";
        return {};
    }
    // Joins the two total labels, for example "620.50 / 620.50" for the fixture's vouchers.
    QString totals(VoucherListController* list) { return list->ttlDebit->text() + " / " + list->ttlCredit->text(); }

    // Records as added to the book; only their vouKey, reference number and year-month are used to
    // find or rebuild the list's rows.
    Record rent_;
    Record sale_;
};

TEST_P(VoucherListTest, ReadsEachVouchersLinesWithTheirAccountsInOneQuery)
{
    // A hand-built header is enough for the static reader: its key selects the lines, and its
    // journal type and year-month are copied onto each line.
    Record header{{"vouKey", rent_.objectForKey("vouKey")}, {"vouJournalType", "GE"}, {"vouYearMonth", "202403"}};
    QString error;
    ASSERT_TRUE(VoucherListController::formatVoucherDetails(header, book_->modeller(), &error)) << error.toStdString();
    const Array details = header.objectForKey("vouDetails").array();
    // Two lines and then one blank row that ends the voucher in the outline.
    ASSERT_EQ(details.count(), 3);
    const Record debit = details.recordAt(0);
    // The debit line's account title is indented two spaces and the credit line's four, so sides
    // can be told apart in one description column.
    EXPECT_EQ(debit.objectForKey("vouDescription").toString(), "  Expenses");
    EXPECT_EQ(debit.objectForKey("vouDebit").toDecimal().toString(), "500");
    // A zero amount is shown as an empty string, not as 0.
    EXPECT_EQ(debit.objectForKey("vouCredit"), Value(QString()));
    EXPECT_EQ(debit.objectForKey("vouRemarks").toString(), "March rent");
    // The journal type is carried under a hidden key so that a line row does not show it in the
    // header's journal column.
    EXPECT_EQ(debit.objectForKey("vouHiddenJournalType").toString(), "GE");
    EXPECT_EQ(debit.objectForKey("vouYearMonth").toString(), "202403");
    EXPECT_EQ(debit.objectForKey("vouKey"), rent_.objectForKey("vouKey"));
    const Record credit = details.recordAt(1);
    EXPECT_EQ(credit.objectForKey("vouDescription").toString(), "    Sales");
    EXPECT_EQ(credit.objectForKey("vouDebit"), Value(QString()));
    EXPECT_EQ(credit.objectForKey("vouCredit").toDecimal().toString(), "500");
    const Record blank = details.recordAt(2);
    // The blank row has every one of its 12 keys set to an empty string, so no column shows
    // anything for it.
    for (const QString& key : blank.allKeys())
        EXPECT_EQ(blank.objectForKey(key), Value(QString())) << key.toStdString();
    EXPECT_EQ(blank.count(), 12);

    // This header has no year-month, and reading still succeeds.
    Record cash{{"vouKey", sale_.objectForKey("vouKey")}, {"vouJournalType", "CP"}};
    ASSERT_TRUE(VoucherListController::formatVoucherDetails(cash, book_->modeller(), &error));
    EXPECT_EQ(cash.objectForKey("vouDetails").array().recordAt(1).objectForKey("vouDescription").toString(), "    ")
        << "an account that is gone has the empty title";
}

// Each test in this suite runs once for every database type the test book supports.
INSTANTIATE_TEST_SUITE_P(BackEnds, VoucherListTest, ::testing::ValuesIn(quor::test::TestBook::databaseTypes()),
                         quor::test::TestBook::databaseTypeName);

// A separate suite so that the window tests can be instantiated for SQLite alone, at the end of
// the file.
class VoucherListWindowTest : public VoucherListTest {};

TEST_P(VoucherListWindowTest, HeadersExpandIntoTheirLinesReadOnceWithTheirTotals)
{
    VoucherListController* list = openVoucherList();
    // Empty lists mean every outlet and action the window layout names is connected.
    EXPECT_EQ(list->missingOutlets(), QStringList());
    EXPECT_EQ(list->missingActions(), QStringList());
    EXPECT_EQ(list->title(), "Voucher List for the Period 202403");
    // Collapsed, only the two headers are rows, yet the totals already cover both vouchers.
    EXPECT_EQ(list->noOfRowsText->text(), "2 rows displayed");
    EXPECT_EQ(totals(list), "620.50 / 620.50");
    const Record rent = headerOf(list, rent_);
    EXPECT_TRUE(list->isItemExpandable(outline(list), rent));

    outline(list)->expandItem(rent);
    // Expanded: the rent header, its two lines, its blank row, then the cash header. That is 5
    // rows.
    EXPECT_EQ(rows(list), (QStringList{refNo(rent_) + "||||", "|  Expenses|500.00||March rent", "|    Sales||500.00|",
                                       "||||", refNo(sale_) + "||||"}));
    EXPECT_FALSE(list->isItemExpandable(outline(list), rent.objectForKey("vouDetails").array().recordAt(0)));
    EXPECT_EQ(list->noOfRowsText->text(), "5 rows displayed");
    EXPECT_EQ(totals(list), "620.50 / 620.50");

    // Read once: lines gone from the book still show.
    book_->execute("DELETE FROM act_v_details");
    outline(list)->collapseItem(rent);
    outline(list)->expandItem(rent);
    EXPECT_EQ(rows(list).size(), 5);

    list->btnExpandAll->click();
    // Six rows: the two headers, rent's three kept rows, and one more for the cash voucher, whose
    // lines are read only now, after the deletion.
    EXPECT_EQ(list->noOfRowsText->text(), "6 rows displayed") << "the cash voucher's lines were read after their deletion";
    EXPECT_EQ(totals(list), "620.50 / 620.50") << "the totals are those read with the list";
    // The expand-all button toggles, so a second click collapses every voucher again.
    list->btnExpandAll->click();
    EXPECT_EQ(list->noOfRowsText->text(), "2 rows displayed");
    EXPECT_EQ(totals(list), "620.50 / 620.50");
}

// The totals stand under the debit and credit columns, their label under the
// description, also when the window widens and a column moves.
TEST_P(VoucherListWindowTest, TheTotalsStandUnderTheirColumns)
{
    VoucherListController* list = openVoucherList();
    list->showWindow();
    QCoreApplication::processEvents();
    QWidget* window = list->window();
    // Maps the label's origin and the column's frame into window coordinates and requires the same
    // left edge and the same width. A failed ASSERT here leaves only the lambda, not the test.
    const auto expectUnder = [&](const char* label, const char* column) {
        auto* shown = window->findChild<QLabel*>(QString::fromLatin1(label));
        ASSERT_TRUE(shown && shown->isVisible()) << label;
        const QRect frame = list->tableListView->frameOfColumn(QString::fromLatin1(column));
        const QPoint left = list->tableListView->itemView()->viewport()->mapTo(window, frame.topLeft());
        EXPECT_EQ(shown->mapTo(window, QPoint(0, 0)).x(), left.x()) << label;
        EXPECT_EQ(shown->width(), frame.width()) << label;
    };
    const auto expectAllUnder = [&] {
        expectUnder("totalLabel", "vouDescription");
        expectUnder("ttlDebit", "vouDebit");
        expectUnder("ttlCredit", "vouCredit");
    };
    expectAllUnder();
    // Widening the window resizes columns, and the labels must follow without any other call.
    window->resize(window->width() + 200, window->height());
    QCoreApplication::processEvents();
    expectAllUnder();
    // Moving a column reorders the header, and the totals must still sit under the debit and
    // credit columns wherever those now are.
    list->tableListView->moveColumn(5, 1);
    QCoreApplication::processEvents();
    expectAllUnder();
}

TEST_P(VoucherListWindowTest, ExpandingAllTotalsEveryVoucher)
{
    VoucherListController* list = openVoucherList();
    list->btnExpandAll->click();
    // Eight rows: two headers, plus two lines and a blank row for each voucher. Opening lines
    // never changes the totals.
    EXPECT_EQ(list->noOfRowsText->text(), "8 rows displayed");
    EXPECT_EQ(totals(list), "620.50 / 620.50");
}

TEST_P(VoucherListWindowTest, AFailedLineReadIsShownAndReadAgainNextTime)
{
    VoucherListController* list = openVoucherList();
    // Renaming the lines table makes the line read fail on every back end without touching the
    // headers.
    book_->execute("ALTER TABLE act_v_details RENAME TO act_v_details_gone");
    // Answers no alert but records each one shown, so the test can read its text.
    TestResponder<Alert> alerts(QList<int>{});
    const Record rent = headerOf(list, rent_);
    outline(list)->expandItem(rent);
    ASSERT_GE(alerts.shown().size(), 1);
    EXPECT_EQ(alerts.shown().first().messageText, "The lines of the voucher could not be read.");
    // A failed read stores no lines on the header, which is what makes the next expansion try
    // again.
    EXPECT_FALSE(rent.contains("vouDetails"));

    book_->execute("ALTER TABLE act_v_details_gone RENAME TO act_v_details");
    outline(list)->collapseItem(rent);
    // Lets any queued work from the collapse run before the header is expanded again.
    QCoreApplication::processEvents();
    outline(list)->expandItem(rent);
    // After the table is restored, the same header reads its three rows.
    EXPECT_EQ(rent.objectForKey("vouDetails").array().count(), 3);
}

TEST_P(VoucherListWindowTest, ASavedVoucherComesBackExpandedWithFreshLinesAndTheTotalsFollow)
{
    VoucherListController* list = openVoucherList();
    outline(list)->expandItem(headerOf(list, rent_));
    // Raising both lines of the rent voucher to 600 in the book only, so the list learns of it
    // solely through the save notice.
    book_->execute("UPDATE act_v_details SET `vouDebit`=600 WHERE `vouAcctCode`='5000'");
    book_->execute("UPDATE act_v_details SET `vouCredit`=600 WHERE `vouAcctCode`='4000'");
    Record saved = rent_.clone();
    center().post(VoucherNotifications::voucherSaved, QVariant::fromValue(Record{{"newObject", saved}}));
    // The list must not write its own keys into the record that was posted.
    EXPECT_FALSE(saved.contains("vouHeader")) << "the payload took the list's keys";
    const Record header = headerOf(list, rent_);
    EXPECT_TRUE(outline(list)->isItemExpanded(header));
    EXPECT_EQ(rows(list).at(1), "|  Expenses|600.00||March rent");
    // 600 + 120.50 = 720.50 on each side, and the saved voucher stays expanded and selected.
    EXPECT_EQ(totals(list), "720.50 / 720.50");
    EXPECT_EQ(list->tableListView->selectedRow(), 0);

    // With expand-all on, a voucher saved while collapsed comes back expanded too.
    list->btnExpandAll->setChecked(true);
    center().post(VoucherNotifications::voucherSaved, QVariant::fromValue(Record{{"newObject", sale_.clone()}}));
    EXPECT_TRUE(outline(list)->isItemExpanded(headerOf(list, sale_)));
    EXPECT_EQ(totals(list), "720.50 / 720.50");

    // A voucher moved out of the period loses its header.
    Record moved = sale_.clone();
    // 202404 lies outside the list's period, so the saved voucher is removed and the totals drop
    // to 600.00, the rent voucher alone.
    moved.setObject("202404", "vouYearMonth");
    center().post(VoucherNotifications::voucherSaved, QVariant::fromValue(Record{{"newObject", moved}}));
    EXPECT_EQ(list->records().count(), 1);
    EXPECT_EQ(totals(list), "600.00 / 600.00");
}

TEST_P(VoucherListWindowTest, ARenamedAccountKeepsTheIndentationOfItsLines)
{
    VoucherListController* list = openVoucherList();
    list->btnExpandAll->click();
    const Record renamed{{"oldObject", Record{{"acctCode", "4000"}, {"acctTitle", "Sales"}}},
                         {"newObject", Record{{"acctCode", "4100"}, {"acctTitle", "Revenue"}}}};
    // The notice carries both the old and the new account, and every line using code 4000 is
    // rewritten.
    center().post(AccountNotifications::accountSaved, QVariant::fromValue(renamed));
    // Row 2 is the rent voucher's credit line. Its new title keeps the four-space credit
    // indentation, while row 1's debit line is untouched.
    EXPECT_EQ(list->tableListView->stringValue("vouDescription", 2), "    Revenue");
    EXPECT_EQ(list->tableListView->stringValue("vouAcctCode", 2), "4100");
    EXPECT_EQ(list->tableListView->stringValue("vouDescription", 1), "  Expenses");
}

TEST_P(VoucherListWindowTest, TheOutlineColumnCannotBeHidden)
{
    VoucherListController* list = openVoucherList();
    platform::BeepRecorder beeps;
    // Picks the corner menu's item that would hide the Date column, which holds the outline.
    for (const platform::MenuItem& item : list->tableListView->cornerMenuItems())
        if (item.action && item.title == "Date")
            item.action(item);
    // Hiding it is refused with one beep, and the column stays.
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_TRUE(list->tableListView->tableColumnWithIdentifier("vouTransDate"));
}

TEST_P(VoucherListWindowTest, ADoubleClickOnALineOpensItsVoucherAndOnTheBlankRowNothing)
{
    VoucherListController* list = openVoucherList();
    outline(list)->expandItem(headerOf(list, rent_));
    // Row 3 is the blank row after the rent voucher's two lines, so a double-click there must open
    // no window.
    list->tableListView->selectRowIndexes({3}, false);
    list->handleDoubleClick();
    EXPECT_EQ(VoucherRecordController::windowForVoucherKey(rent_.objectForKey("vouKey").toString()), nullptr);
    list->tableListView->selectRowIndexes({1}, false);
    list->handleDoubleClick();
    // Row 1, a line of the rent voucher, opens that voucher's editor, found again by its key.
    VoucherRecordController* opened = VoucherRecordController::windowForVoucherKey(rent_.objectForKey("vouKey").toString());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->rootObject().objectForKey("vouRefNo").toString(), refNo(rent_));
    opened->close();
}

// New in a list of every journal opens a general voucher of the period's
// last month; saved, it belongs to the general journal and its list.
TEST_P(VoucherListWindowTest, NewOpensAGeneralVoucherThatTheGeneralJournalLists)
{
    VoucherListController* list = openVoucherList();
    // Windows open before the click are noted, so the editor is the one window that is new
    // afterward.
    const QList<platform::WindowController*> before = platform::WindowRegistry::windows();
    list->window()->findChild<QPushButton*>("btnNew")->click();
    useractions::settle();
    VoucherRecordController* editor = nullptr;
    for (platform::WindowController* window : platform::WindowRegistry::windows())
        if (!before.contains(window))
            editor = qobject_cast<VoucherRecordController*>(window);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowNibName(), "VoucherRecord");
    EXPECT_EQ(editor->title(), "New General Voucher for the Period 202403");
    QWidget* window = editor->window();
    EXPECT_EQ(window->findChild<QLineEdit*>("vouJournalType")->text(), "GE");

    // Types into a cell by setting the model's data in edit role in the column with that
    // identifier, as an edit from the user would.
    auto* lines = window->findChild<platform::TableView*>("detailsTableView");
    const auto type = [lines](int row, const QString& identifier, const QString& text) {
        const QList<platform::TableColumn> columns = lines->tableColumns();
        for (int column = 0; column < columns.size(); ++column)
            if (columns[column].identifier == identifier)
                lines->model()->setData(lines->model()->index(row, column), text, Qt::EditRole);
    };
    // Two lines of 75 each on opposite sides, so the voucher balances and can be saved.
    for (const auto& [code, debit, credit] : {std::tuple{"5000", "75", "0"}, std::tuple{"4000", "0", "75"}}) {
        window->findChild<QPushButton*>("btnAddDetail")->click();
        // Adding a line opens a popover, which is closed so that the values go straight into the
        // table.
        editor->voucherDetailsController()->closePopover();
        const int row = lines->numberOfRows() - 1;
        type(row, "vouAcctCode", code);
        type(row, "vouDebit", debit);
        type(row, "vouCredit", credit);
    }
    // The key is taken before saving so that the stored voucher can be looked up afterward.
    const Value key = editor->rootObject().objectForKey("vouKey");
    window->findChild<QPushButton*>("btnSave")->click();
    useractions::settle();
    // A good save closes the editor. If it stays open, its message label tells why.
    ASSERT_FALSE(platform::WindowRegistry::windows().contains(editor))
        << window->findChild<QLabel*>("message")->text().toStdString();

    const std::optional<Record> stored = storedVoucher(key);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->text("vouJournalType"), "GE");
    // The second reference number of the general journal for 2403, since the rent voucher is
    // already in it and is listed first.
    EXPECT_EQ(stored->text("vouRefNo"), "G2403/0002");
    EXPECT_EQ(shown(openList("GE")), (QStringList{refNo(rent_), "G2403/0002"}));
}

TEST_P(VoucherListWindowTest, PrintsAndExportsTheTotalsUnderTheirLabel)
{
    quor::test::TempDir dir;
    VoucherListController* list = openVoucherList();
    list->showWindow();
    outline(list)->expandItem(headerOf(list, rent_));

    const QString pdf = dir.filePath("list.pdf");
    // The print panel is answered with OK after it is pointed at a PDF file, so printing writes
    // that file instead of going to a printer.
    TestResponder<platform::PrintPanel> printer([&](platform::PrintPanel& shown) {
        shown.printToPdfFile(pdf);
        return int(platform::PrintPanel::OK);
    });
    list->window()->findChild<QPushButton*>("btnPrint")->click();
    QCoreApplication::processEvents();
    QProcess text;
    // pdftotext with -layout keeps words of one line together, so "Total" and both amounts can be
    // matched by one pattern.
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished());
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QRegularExpression("Total\\s+620\\.50\\s+620\\.50")))
        << printed.toStdString();

    int turn = 0;
    // Each export is answered with OK and saved in the temporary folder under list1, list2 and so
    // on, counted by turn.
    TestResponder<platform::SavePanel> saver([&](platform::SavePanel& shown) {
        shown.setDirectory(dir.path());
        shown.setNameFieldStringValue(QStringLiteral("list%1").arg(++turn));
        return int(platform::SavePanel::OK);
    });
    const QString date = list->tableListView->stringValue("vouTransDate", 0);
    // Row 4 is the cash header, since the rent voucher above it is expanded to three rows.
    const QString saleDate = list->tableListView->stringValue("vouTransDate", 4);
    // The export follows what is shown: headers carry the date, reference and journal, lines carry
    // the code, the title without its indentation and the amounts, and the collapsed cash voucher
    // has no lines.
    const QString rows = "\"" + date + "\",\"" + refNo(rent_) + "\",\"GE\",\"\",\"\",\"\",\"\",\"\",\"Created\"\n"
                         "\"\",\"\",\"\",\"5000\",\"Expenses\",\"500.00\",\"\",\"March rent\",\"\"\n"
                         "\"\",\"\",\"\",\"4000\",\"Sales\",\"\",\"500.00\",\"\",\"\"\n"
                         "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\n"
                         "\"" + saleDate + "\",\"" + refNo(sale_) + "\",\"CP\",\"\",\"\",\"\",\"\",\"\",\"Created\"\n";
    list->window()->findChild<QPushButton*>("btnExport")->click();
    QCoreApplication::processEvents();
    // A second export with totals adds a total row and a row naming the debit and credit columns.
    list->exportTotals->setChecked(true);
    list->window()->findChild<QPushButton*>("btnExport")->click();
    QCoreApplication::processEvents();
    QFile plain(dir.filePath("list1.csv"));
    QFile withTotals(dir.filePath("list2.csv"));
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    ASSERT_TRUE(withTotals.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(plain.readAll()), rows);
    EXPECT_EQ(QString::fromUtf8(withTotals.readAll()),
              rows + "\"\",\"\",\"\",\"\",\"Total\",\"620.50\",\"620.50\",\"\",\"\"\n"
                     "\"\",\"\",\"\",\"\",\"\",\"Debit\",\"Credit\",\"\",\"\"\n");
}

// The user opens and closes vouchers in the list, with the mouse and the
// keyboard, and prints what the list shows.
class VoucherListByHandTest : public VoucherListTest {
protected:
    // Row count and totals in one string, so each step below is checked with one comparison.
    std::string figures(VoucherListController* list)
    {
        return (list->noOfRowsText->text() + ", " + totals(list)).toStdString();
    }
};

TEST_P(VoucherListByHandTest, OpeningAndClosingVouchersByHandRedrawsTheCountAndTheTotals)
{
    VoucherListController* list = openVoucherList();
    useractions::show(list->window());
    OutlineView* view = outline(list);
    EXPECT_EQ(figures(list), "2 rows displayed, 620.50 / 620.50");
    // Each step has a name for the failure message, a user action, and the figures expected after
    // it.
    const struct {
        const char* step;
        std::function<void()> act;
        const char* figures;
    } steps[] = {
        {"the rent voucher's triangle", [&] { useractions::clickDisclosure(view, 0); },
         "5 rows displayed, 620.50 / 620.50"},
        {"Right on the cash voucher",
         [&] {
             // Clicks the cash voucher's header, now below the expanded rent voucher, and Right
             // expands it: 5 + 3 = 8 rows.
             useractions::clickCell(view, 1, 4);
             useractions::press(view, Qt::Key_Right);
         },
         "8 rows displayed, 620.50 / 620.50"},
        {"Left on the cash voucher", [&] { useractions::press(view, Qt::Key_Left); },
         "5 rows displayed, 620.50 / 620.50"},
        {"the rent voucher's triangle again", [&] { useractions::clickDisclosure(view, 0); },
         "2 rows displayed, 620.50 / 620.50"},
        {"Expand All", [&] { useractions::click(list->btnExpandAll); }, "8 rows displayed, 620.50 / 620.50"},
        {"Collapse All", [&] { useractions::click(list->btnExpandAll); },
         "2 rows displayed, 620.50 / 620.50"},
    };
    // Steps run in order, and each expects the state the step before it left.
    for (const auto& each : steps) {
        each.act();
        EXPECT_EQ(figures(list), each.figures) << each.step;
    }
}

TEST_P(VoucherListByHandTest, ThePrintedTotalIsTheListsTotalWhateverIsOpen)
{
    quor::test::TempDir dir;
    VoucherListController* list = openVoucherList();
    useractions::show(list->window());
    // Only the rent voucher is opened before printing.
    useractions::clickDisclosure(outline(list), 0);

    const QString printed = quor::test::printedText(dir.filePath("list.pdf"), [&] {
        useractions::click(list->window()->findChild<QPushButton*>("btnPrint"));
    });

    // The printed page shows the opened lines, yet its total is that of both vouchers.
    EXPECT_TRUE(printed.contains("Expenses")) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QRegularExpression("Total\\s+620\\.50\\s+620\\.50")))
        << printed.toStdString();
}

// With no voucher opened, the total is that of every voucher listed; a
// search narrows it to the vouchers found, on screen, on paper and in the
// export alike.
TEST_P(VoucherListByHandTest, TheTotalIsEveryListedVouchersAndASearchNarrowsIt)
{
    quor::test::TempDir dir;
    VoucherListController* list = openVoucherList();
    useractions::show(list->window());
    EXPECT_EQ(figures(list), "2 rows displayed, 620.50 / 620.50");

    // Searching for the rent voucher's reference number leaves one header, and every total drops
    // to its 500.00.
    QTest::keyClicks(list->searchField, refNo(rent_));
    QTest::keyClick(list->searchField, Qt::Key_Return);
    EXPECT_EQ(figures(list), "1 rows displayed, 500.00 / 500.00");
    const QString printed = quor::test::printedText(dir.filePath("found.pdf"), [&] {
        useractions::click(list->window()->findChild<QPushButton*>("btnPrint"));
    });
    EXPECT_TRUE(printed.contains(QRegularExpression("Total\\s+500\\.00\\s+500\\.00")))
        << printed.toStdString();

    // Clearing the search and confirming it brings back both vouchers and the full totals.
    list->searchField->selectAll();
    QTest::keyClick(list->searchField, Qt::Key_Backspace);
    QTest::keyClick(list->searchField, Qt::Key_Return);
    EXPECT_EQ(figures(list), "2 rows displayed, 620.50 / 620.50");
    TestResponder<platform::SavePanel> saver([&](platform::SavePanel& shown) {
        shown.setDirectory(dir.path());
        shown.setNameFieldStringValue(QStringLiteral("list"));
        return int(platform::SavePanel::OK);
    });
    // The export, made with the search cleared, carries the total of every listed voucher.
    list->exportTotals->setChecked(true);
    useractions::click(list->window()->findChild<QPushButton*>("btnExport"));
    QFile exported(dir.filePath("list.csv"));
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(exported.readAll()).contains("\"Total\",\"620.50\",\"620.50\""));
}

// The by-hand tests run once for every database type.
INSTANTIATE_TEST_SUITE_P(BackEnds, VoucherListByHandTest,
                         ::testing::ValuesIn(quor::test::TestBook::databaseTypes()),
                         quor::test::TestBook::databaseTypeName);

// The window tests run on SQLite only.
INSTANTIATE_TEST_SUITE_P(SQLite, VoucherListWindowTest, ::testing::Values("SQLite"),
                         quor::test::TestBook::databaseTypeName);

} // namespace
