#pragma once

#include "VoucherBook.h"
#include "vouchers/JournalListController.h"

#include "platform/ui/TableView.h"

#include <QApplication>
#include <QPointer>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// A journal list on a book of the test's back end (see VoucherBook: today is
// 15 March 2024), its period set through the settings before it is made.
// The window is loaded, not shown, unless a test shows it.
class JournalListTest : public VoucherBook {
protected:
    void TearDown() override
    {
        for (const QPointer<JournalListController>& list : lists_)
            delete list.data();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        VoucherBook::TearDown();
    }

    template <typename List = JournalListController>
    List* openList(const QString& journalType, const QString& from = QStringLiteral("202403"),
                   const QString& to = QStringLiteral("202403"),
                   const QString& windowNibName = QStringLiteral("JournalList"))
    {
        settings().setObject(from.left(4), SettingKeys::fromYear);
        settings().setObject(from.mid(4), SettingKeys::fromMonth);
        settings().setObject(to.left(4), SettingKeys::toYear);
        settings().setObject(to.mid(4), SettingKeys::toMonth);
        auto* list = new List(windowNibName);
        list->setJournalType(journalType);
        list->window();
        lists_.append(list);
        return list;
    }

    // A column's texts as the table shows them, row by row.
    static QStringList shown(JournalListController* list, const QString& identifier = QStringLiteral("vouRefNo"))
    {
        QStringList texts;
        for (int row = 0; row < list->tableListView->numberOfRows(); ++row)
            texts.append(list->tableListView->stringValue(identifier, row));
        return texts;
    }

    static QString selectedRefNo(JournalListController* list)
    {
        const int row = list->tableListView->selectedRow();
        return row < 0 ? QString() : list->tableListView->stringValue(QStringLiteral("vouRefNo"), row);
    }

    static void selectRefNo(JournalListController* list, const QString& refNo)
    {
        const int row = int(shown(list).indexOf(refNo));
        ASSERT_GE(row, 0) << refNo.toStdString();
        list->tableListView->selectRowIndexes({row}, false);
    }

    QList<QPointer<JournalListController>> lists_;
};
