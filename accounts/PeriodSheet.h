#pragma once

#include <QString>

class QComboBox;
class QWidget;

// The period sheet of a report or a list window: the first and the last month
// of a period, each a year menu (a pop-up, or a combo box the user may type
// into) and a month pop-up of the two-digit months, and optionally the
// level-1 cost centre. It fills its menus from the book's years and cost
// centres, selects a period in them, reads the chosen period back and saves
// it as the default report period. The window that holds it resolves the
// menus from its window file and brings the sheet up and down.
class PeriodSheet {
public:
    // Six-digit year-month texts: four-digit year, two-digit month.
    struct Period {
        QString from;
        QString to;
    };
    // The sheet and its menus; the cost-centre menu may be missing.
    struct Menus {
        QWidget* sheet = nullptr;
        QComboBox* fromYear = nullptr;
        QComboBox* fromMonth = nullptr;
        QComboBox* toYear = nullptr;
        QComboBox* toMonth = nullptr;
        QComboBox* costCentre = nullptr;
    };

    // The default report period: the settings fromYear and fromMonth, toYear
    // and toMonth.
    static Period defaultPeriod();

    void setMenus(const Menus& menus) { menus_ = menus; }
    const Menus& menus() const { return menus_; }

    // Fills the year menus with the book's years and the cost-centre menu
    // with its cost centres, and selects the period's years and months and
    // the cost centre. A title a menu lacks is typed into a combo box, or
    // added to a pop-up first, so a period outside the book's years stays
    // choosable.
    void fill(const Period& period, const QString& costCentre);
    // The chosen period: each year's text (trimmed) followed by its month's
    // title. The order of the two months is not checked.
    Period period() const;
    // The chosen cost centre's title; empty without the menu.
    QString costCentre() const;
    // Whether both chosen years are four-digit years.
    bool hasFourDigitYears() const;
    // Writes the chosen years and months as the default report period.
    void saveAsDefault() const;
    // Whether the sheet is up on the window.
    bool isUp(const QWidget* window) const;

private:
    Menus menus_;
};
