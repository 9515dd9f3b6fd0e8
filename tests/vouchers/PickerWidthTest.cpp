// The account pickers of the editors, opened as the user opens them, are
// wide enough to show the code and the title of every account they list
// whole, with no horizontal scroll bar, and lie on the screen: the debtors
// picker of an invoice's code field and the chart picker of a new voucher
// line, on a chart with long titles, deep accounts, and a title longer than
// the screen is wide.

#include "VoucherWindow.h"

#include "platform/ui/OutlineView.h"
#include "platform/ui/Popover.h"
#include "vouchers/ServiceRecordController.h"

#include <QFontMetrics>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWindow>

#include <functional>

namespace {

using platform::Popover;

const QString longDebtor = QStringLiteral("Northern Territories Hospitality and Catering Cooperative");
const QString deepTitle = QStringLiteral("Reimbursed Travel and Accommodation of Visiting Auditors");

// VoucherWindow's debtor 1100 and creditor 2000, a debtor with a long title
// and a detail account with a long title two levels down the chart.
class PickerWidth : public VoucherWindow {
protected:
    void SetUp() override
    {
        VoucherWindow::SetUp();
        if (!book_)
            return;
        addParties();
        book_->addAccount("1150", longDebtor, "Chart of Accounts", "Assets", "Debit", "Detail",
                          Record{{"acctDebtorCreditor", "Debtor"}});
        book_->addAccount("6000", "Occasional Expenses", "Chart of Accounts", "Profit and Loss", "Debit", "Header");
        book_->addAccount("6100", "Travel", "6000", "Profit and Loss", "Debit", "Header");
        book_->addAccount("6110", deepTitle, "6100", "Profit and Loss", "Debit");
    }

    // The keys typed into the window that has the keyboard, through the window system.
    static void typeKeys(const QString& keys)
    {
        for (const QChar key : keys) {
            QTest::keyClick(QApplication::activeWindow()->windowHandle(), key.toLatin1());
            settle();
        }
    }

    // The invoice's code field clicked and the text typed into it: the
    // debtors picker comes up.
    static void typeIntoCode(VoucherRecordController* editor, const QString& text)
    {
        QLineEdit* code = control(editor, "vouArapCode");
        QTest::mouseClick(code, Qt::LeftButton);
        settle();
        typeKeys(text);
    }

    static platform::OutlineView* outlineOf(const Popover* popover)
    {
        return popover ? popover->contentView()->findChild<platform::OutlineView*>() : nullptr;
    }

    // Each column of the shown picker is at least as wide as the widest
    // text it shows (in the view's font, with the cell's margins and, in the
    // tree column, the row's indentation) and lies whole in the view; no
    // horizontal scroll bar shows; the picker lies on the screen.
    static void expectEveryAccountShownWhole(const Popover* popover)
    {
        platform::OutlineView* outline = outlineOf(popover);
        ASSERT_TRUE(outline && popover->isShown()) << "no picker shown";
        const QFontMetrics metrics(outline->font());
        const int margins = 2 * (outline->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, outline) + 1);
        const int firstLevel = outline->rootIsDecorated() ? 1 : 0;
        for (const platform::TableColumn& column : outline->tableColumns()) {
            int widest = 0;
            for (int row = 0; row < outline->numberOfRows(); ++row) {
                const int indent = column.identifier == outline->outlineTableColumn()
                                       ? (firstLevel + outline->levelForRow(row)) * outline->indentation()
                                       : 0;
                widest = std::max(widest, indent + margins
                                              + metrics.horizontalAdvance(outline->stringValue(column.identifier, row)));
            }
            EXPECT_GE(column.width, widest) << column.identifier.toStdString();
            const QRect shown = outline->frameOfColumn(column.identifier);
            EXPECT_GE(shown.left(), 0) << column.identifier.toStdString();
            EXPECT_LE(shown.right(), outline->viewport()->width() - 1) << column.identifier.toStdString();
        }
        EXPECT_FALSE(outline->horizontalScrollBar()->isVisible());
        const QRect frame = popover->contentView()->window()->windowHandle()->frameGeometry();
        EXPECT_TRUE(outline->screen()->availableGeometry().contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    }

    // The codes the picker lists, one after the other.
    static std::string shownCodes(const Popover* popover)
    {
        QStringList codes;
        platform::OutlineView* outline = outlineOf(popover);
        for (int row = 0; outline && row < outline->numberOfRows(); ++row)
            codes << outline->stringValue(QStringLiteral("acctCode"), row);
        return codes.join(QLatin1Char(' ')).toStdString();
    }
};

// The picker comes up as the user brings it up and shows what the case
// says, every account whole; then the user widens what it lists while it
// is shown (the search emptied, every level expanded), and every account it
// lists then shows whole.
TEST_P(PickerWidth, EveryAccountAPickerListsShowsWhole)
{
    struct Case {
        const char* name;
        std::function<void()> bringUp;
        const char* listed;
        std::function<void(const Popover*)> widen;
        const char* listedWhenWidened;
    };
    const Case cases[] = {
        {"the debtors picker of an invoice's code, narrowed by the code typed, then the code erased",
         [this] { typeIntoCode(openNewOfJournal("AR"), QStringLiteral("2")); },
         "2000",
         [](const Popover*) {
             QTest::keyClick(QApplication::activeWindow()->windowHandle(), Qt::Key_Backspace);
             settle();
         },
         "1100 1150 2000"},
        {"the chart picker of a new voucher line, every level expanded",
         [this] { click(openNew(), "btnAddDetail"); },
         "1000 1100 1150 2000 4000 5000 6000",
         [](const Popover* popover) {
             QTest::mouseClick(popover->contentView()->findChild<QAbstractButton*>(QStringLiteral("btnExpandAll")),
                               Qt::LeftButton);
             settle();
         },
         "1000 1100 1150 2000 4000 5000 6000 6100 6110"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.bringUp();
        const Popover* popover = Popover::shownPopover();
        EXPECT_EQ(shownCodes(popover), c.listed);
        expectEveryAccountShownWhole(popover);
        c.widen(popover);
        ASSERT_EQ(Popover::shownPopover(), popover);
        EXPECT_EQ(shownCodes(popover), c.listedWhenWidened);
        expectEveryAccountShownWhole(popover);
        for (platform::WindowController* window : platform::WindowRegistry::windows())
            delete window;
        settle();
    }
}

// Up to the screen's width: a title longer than that leaves the picker as
// wide as the screen, on it.
TEST_P(PickerWidth, APickerIsNeverWiderThanTheScreen)
{
    book_->addAccount("1160", longDebtor.repeated(8), "Chart of Accounts", "Assets", "Debit", "Detail",
                      Record{{"acctDebtorCreditor", "Debtor"}});
    typeIntoCode(openNewOfJournal("AR"), QStringLiteral("1"));
    const Popover* popover = Popover::shownPopover();
    ASSERT_TRUE(popover);
    EXPECT_EQ(shownCodes(popover), "1100 1150 1160");
    const QRect screen = outlineOf(popover)->screen()->availableGeometry();
    const QRect frame = popover->contentView()->window()->windowHandle()->frameGeometry();
    EXPECT_EQ(frame.width(), screen.width());
    EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                        << frame.height();
}

INSTANTIATE_TEST_SUITE_P(SQLite, PickerWidth, ::testing::Values("SQLite"), quor::test::TestBook::databaseTypeName);

} // namespace
