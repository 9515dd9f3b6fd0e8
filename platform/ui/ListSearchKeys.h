#pragma once

#include <QObject>
#include <QPointer>

class QAbstractItemView;
class QKeyEvent;
class QLineEdit;

namespace platform {

class TabularView;

// The keys of a text field whose text searches a list shown with it: a
// picker's search field over its accounts, or a window's field that a
// picker in a popover follows as the user types. While the list is visible:
//   Down, Up     move the list's selection; the field keeps the keyboard
//   Return/Enter the field takes it first (a search field searches at once),
//                then the selected row, or else the only row listed, is
//                chosen as a double click on it chooses it; the key goes no
//                further (no default button of the window takes it)
//   Tab          moves the keyboard into the list, its first row selected
//                when none is
// While the list is hidden the field takes these keys as ever. The list's
// search must be complete when the field's action returns.
class ListSearchKeys : public QObject {
    Q_OBJECT

public:
    // Owned by the field.
    static ListSearchKeys* install(QLineEdit* field, TabularView* list);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ListSearchKeys(QLineEdit* field, TabularView* list);
    bool takeKey(QKeyEvent* event);
    void chooseRow();
    void enterList();
    QAbstractItemView* listView() const;

    QLineEdit* field_;
    TabularView* list_;
    // The list may go before the field.
    QPointer<QAbstractItemView> listWidget_;
};

} // namespace platform
