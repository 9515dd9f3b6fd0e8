// A window made as narrow as it goes still shows every date whole: each
// editor's day, month and four-digit year, its period and its stamps, and
// the year the company's financial year starts in; an editor shows its
// reference number whole too. Opened on the default book of a first start,
// every journal's editor on a voucher of its own.

#include "FirstStart.h"

#include "book/OpenBook.h"
#include "datakit/RVDataModeller.h"
#include "vouchers/VoucherRecordController.h"

#include <QLineEdit>
#include <QTabWidget>

namespace {

using quor::test::textRoom;

class DateFields : public FirstStart {
protected:
    // The window dragged to its least width, as a user narrows it.
    static void narrowest(QWidget* window)
    {
        window->resize(1, window->height());
        settle(100);
        ASSERT_EQ(window->width(), window->minimumWidth());
    }

    // Each of the fields shows its text whole.
    static void expectWhole(QWidget* window, const QStringList& fields, const std::string& where)
    {
        for (const QString& name : fields) {
            const auto* field = window->findChild<QLineEdit*>(name);
            ASSERT_TRUE(field) << where << " " << name.toStdString();
            ASSERT_FALSE(field->text().isEmpty()) << where << " " << name.toStdString();
            EXPECT_GE(textRoom(field), field->fontMetrics().horizontalAdvance(field->text()))
                << where << " " << name.toStdString() << " cuts \"" << field->text().toStdString() << "\"";
        }
    }
};

TEST_F(DateFields, EveryEditorAtItsLeastWidthShowsItsDatesAndReferenceNumberWhole)
{
    const QStringList dateFields{"vouYear",      "vouMonth",      "vouTransDay",   "vouTransMonth",
                                 "vouTransYear", "vouDateCreate", "vouDateUpdate", "vouRefNo"};
    for (const char* journal : {"GE", "CP", "CR", "AR", "AP", "PA"}) {
        const std::optional<Array> rows = OpenBook::dataModeller()->lookup(
            QStringLiteral("SELECT * FROM act_vouchers WHERE `vouJournalType` = '%1' ORDER BY `vouKey` LIMIT 1")
                .arg(QLatin1String(journal)));
        ASSERT_TRUE(rows && !rows->isEmpty()) << journal;
        VoucherRecordController* editor = VoucherRecordController::showVoucherRecordWindow(rows->recordAt(0));
        ASSERT_TRUE(editor) << journal;
        settle();
        narrowest(editor->window());
        expectWhole(editor->window(), dateFields, std::string("the editor of ") + journal);
    }
}

TEST_F(DateFields, ThePreferencesAtTheirLeastWidthShowTheFinancialYearWhole)
{
    platform::WindowController* preferences = chosen("actionPreferences");
    ASSERT_TRUE(preferences);
    auto* tabs = preferences->window()->findChild<QTabWidget*>();
    ASSERT_TRUE(tabs);
    tabs->setCurrentWidget(preferences->window()->findChild<QWidget*>(QStringLiteral("companyTab")));
    settle(100);
    narrowest(preferences->window());
    expectWhole(preferences->window(), {"comFYStartYear"}, "the preferences");
}

} // namespace
