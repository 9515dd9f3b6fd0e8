// Hostile text in the cost-centre list on every back end: every text of the
// corpus typed as a code and a description is stored, read back and shown
// as typed, and a code holding a line feed is carried into the vouchers when
// it is changed; an empty or blank code and texts one character over their column are
// refused before anything is written, and a text of exactly the column's
// length (characters outside the Basic Multilingual Plane among them) is
// taken whole.

#include "support/DelegateBook.h"
#include "support/HostileText.h"

#include "app/Preferences.h"
#include "app/SetupListController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WindowRegistry.h"

#include <QLabel>
#include <QTabWidget>

namespace {

using quor::test::HostileText;
using quor::test::hostileTextsExceptEmpty;
using quor::test::textOfLength;

class HostileCostCentres : public DelegateBook {
protected:
    void TearDown() override
    {
        platform::WindowRegistry::closeAll();
        DelegateBook::TearDown();
    }

    SetupListController& openList()
    {
        launcher_->book().setUpQuorCoreData();
        auto* preferences = new Preferences;
        preferences->showWindow();
        for (int index = 0; index < preferences->tabView()->count(); ++index)
            if (preferences->tabView()->tabText(index) == QLatin1String("Special Accounts"))
                preferences->tabView()->setCurrentIndex(index);
        return *preferences->setupListController();
    }

    // Types into a cell and ends editing as the table view does.
    static bool edit(SetupListController& list, const QString& identifier, int row, const QString& text)
    {
        if (!list.textShouldEndEditing(list.detailsListView, identifier, row, text))
            return false;
        list.setObjectValue(list.detailsListView, Value(text), identifier, row);
        return true;
    }
};

TEST_P(HostileCostCentres, CodesAndDescriptionsAreStoredShownAndRefusedAsTyped)
{
    book_->addCompany();
    SetupListController& list = openList();
    struct Centre {
        const char* name;
        QString code;
        QString description;
    };
    QList<Centre> centres;
    // A blank code counts as empty: that text goes into a description only.
    for (const HostileText& text : hostileTextsExceptEmpty())
        centres.append({text.name, text.text.trimmed().isEmpty() ? QString::fromLatin1(text.name) : text.text,
                        text.text});
    centres.append({"AtColumnLength", textOfLength(50), textOfLength(255, 1)});

    for (const Centre& centre : centres) {
        SCOPED_TRACE(centre.name);
        list.addRow();
        const int row = list.detailsListView->numberOfRows() - 1;
        EXPECT_TRUE(edit(list, QStringLiteral("code"), row, centre.code)) << list.message->text().toStdString();
        EXPECT_TRUE(edit(list, QStringLiteral("description"), row, centre.description))
            << list.message->text().toStdString();
    }

    QHash<QString, QString> stored;
    for (const Value& row : book_->lookup(QStringLiteral("SELECT * FROM `act_costcentre`")))
        stored.insert(row.record().objectForKey("code").text(), row.record().objectForKey("description").text());
    EXPECT_EQ(stored.size(), centres.size());
    for (const Centre& centre : centres) {
        SCOPED_TRACE(centre.name);
        ASSERT_TRUE(stored.contains(centre.code));
        EXPECT_EQ(stored.value(centre.code), centre.description);
    }

    list.loadContentsOfTable(QStringLiteral("Cost Centres"));
    QHash<QString, QString> shown;
    for (int row = 0; row < list.detailsListView->numberOfRows(); ++row)
        shown.insert(list.detailsListView->stringValue(QStringLiteral("code"), row),
                     list.detailsListView->stringValue(QStringLiteral("description"), row));
    for (const Centre& centre : centres) {
        SCOPED_TRACE(centre.name);
        EXPECT_EQ(shown.value(centre.code), centre.description);
    }

    // A changed code holding a line feed is carried into the vouchers.
    const QString lineFeed = QStringLiteral("two\nlines");
    const Record voucher = book_->addVoucher(QStringLiteral("GE"), QDate(2024, 3, 1), {{"vouCostCentre1", lineFeed}});
    int lineFeedRow = -1;
    for (int row = 0; row < list.detailsListView->numberOfRows(); ++row)
        if (list.detailsListView->stringValue(QStringLiteral("code"), row) == lineFeed)
            lineFeedRow = row;
    ASSERT_GE(lineFeedRow, 0);
    const QString renamed = QStringLiteral("three\nlines 'x'");
    EXPECT_TRUE(edit(list, QStringLiteral("code"), lineFeedRow, renamed)) << list.message->text().toStdString();
    EXPECT_EQ(book_->lookup(QStringLiteral("SELECT `vouCostCentre1` FROM `act_vouchers`"))
                  .recordAt(0)
                  .objectForKey("vouCostCentre1")
                  .text(),
              renamed);

    // Refused before the editor ends: nothing more is written.
    const struct {
        const char* identifier;
        QString text;
        const char* message;
    } refusals[] = {
        {"code", QString(), "The code cannot be empty."},
        {"code", QStringLiteral("   "), "The code cannot be empty."},
        {"code", textOfLength(51), "The text is longer than the 50 characters the column holds."},
        {"description", textOfLength(256), "The text is longer than the 255 characters the column holds."},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.identifier);
        EXPECT_FALSE(list.textShouldEndEditing(list.detailsListView, QString::fromLatin1(refusal.identifier), 0,
                                               refusal.text));
        EXPECT_EQ(list.message->text(), QString::fromUtf8(refusal.message));
    }
    EXPECT_EQ(book_->lookup(QStringLiteral("SELECT * FROM `act_costcentre`")).count(), centres.size());
}

INSTANTIATE_TEST_SUITE_P(BackEnds, HostileCostCentres, ::testing::ValuesIn(quor::test::TestBook::databaseTypes()),
                         quor::test::TestBook::databaseTypeName);

} // namespace
