/*
 * Tests selectItemWithTitle on combo boxes. Each case builds a new three-item pop-up with the
 * first item selected, applies one title and missing-title policy, and compares the items, the
 * selection and the shown text.
 */
#include "platform/ui/PopUpSelection.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace {

using platform::MissingTitle;

// The pop-up's items, the selected one marked "*", and its text.
QString shown(const QComboBox& popUp)
{
    QStringList items;
    for (int index = 0; index < popUp.count(); ++index)
        items << (index == popUp.currentIndex() ? "*" : "") + popUp.itemText(index);
    return items.join(' ') + " | " + popUp.currentText();
}

TEST(PopUpSelection, SelectsTheTitleAndTreatsAMissingOneAsThePopUpAllows)
{
    const struct {
        const char* name;
        bool editable;
        const char* title;
        MissingTitle missing;
        const char* after;
    } cases[] = {
        {"a title in the list", false, "2024", MissingTitle::Keep, "2023 *2024 2025 | 2024"},
        {"a missing title keeps the selection", false, "2019", MissingTitle::Keep, "*2023 2024 2025 | 2023"},
        {"a missing title added", false, "2019", MissingTitle::Add, "2023 2024 2025 *2019 | 2019"},
        {"an editable pop-up shows a missing title", true, "2019", MissingTitle::Keep,
         "*2023 2024 2025 | 2019"},
        {"an editable pop-up adds nothing", true, "2019", MissingTitle::Add, "*2023 2024 2025 | 2019"},
        {"an editable pop-up selects a title in the list", true, "2025", MissingTitle::Keep,
         "2023 2024 *2025 | 2025"},
        {"titles are matched exactly", false, "202", MissingTitle::Keep, "*2023 2024 2025 | 2023"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QComboBox popUp;
        popUp.setEditable(c.editable);
        popUp.addItems({"2023", "2024", "2025"});
        popUp.setCurrentIndex(0);
        // Each case starts from 2023 selected, so "keeps the selection" means 2023 stays marked.
        platform::selectItemWithTitle(&popUp, c.title, c.missing);
        EXPECT_EQ(shown(popUp), c.after);
    }
    // A window file without the pop-up: nothing to select.
    platform::selectItemWithTitle(nullptr, "2024");
}

} // namespace
