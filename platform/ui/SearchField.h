#pragma once

#include "platform/ui/MenuItem.h"

#include <QLineEdit>
#include <QList>
#include <QStringList>
#include <QTimer>

class QMenu;

namespace platform {

// A line edit for search texts with a menu template and recent searches.
//
// The field sends its action (searchRequested) when the user presses Return,
// clears the field, chooses a recent search, or, unless it sends whole search
// strings only, pauses while typing. Return records a non-empty text among
// the recent searches (newest first, no repeats, at most maximumRecents()).
//
// The menu template is a list of items that code sets again whenever it
// changes (the scope items ticked, the scope in the placeholder text). Four
// tags stand for the recent searches when the menu pops up:
//   RecentsTitleTag   (1000) shown only while there are recent searches
//   RecentsTag        (1001) replaced by one item per recent search
//   ClearRecentsTag   (1002) shown only while there are recent searches; clears them
//   NoRecentsTag      (1003) shown only while there are none
class SearchField : public QLineEdit {
    Q_OBJECT

public:
    enum MenuTag { RecentsTitleTag = 1000, RecentsTag = 1001, ClearRecentsTag = 1002, NoRecentsTag = 1003 };

    explicit SearchField(QWidget* parent = nullptr);

    QList<MenuItem> searchMenuTemplate() const { return template_; }
    void setSearchMenuTemplate(const QList<MenuItem>& items);
    bool hasSearchMenuTemplate() const { return !template_.isEmpty(); }
    // Makes `title` the search scope: of the template's items with an action
    // only the one so titled is ticked, and the title becomes the placeholder.
    void setSearchScope(const QString& title);

    QStringList recentSearches() const { return recentSearches_; }
    void setRecentSearches(const QStringList& searches);
    int maximumRecents() const { return maximumRecents_; }
    void setMaximumRecents(int maximum);

    bool sendsWholeSearchString() const { return sendsWholeSearchString_; }
    void setSendsWholeSearchString(bool whole) { sendsWholeSearchString_ = whole; }
    // The pause in typing after which the field searches, in milliseconds.
    static constexpr int typingPause = 300;

    // The menu as it pops up now, built from the template and the recent
    // searches; owned by the field, built again on each call.
    QMenu* searchMenu();

signals:
    void searchRequested();

private:
    void textWasEdited(const QString& text);
    void returnWasPressed();
    void chooseRecent(const QString& search);
    QList<MenuItem> menuItems();

    QList<MenuItem> template_;
    QStringList recentSearches_;
    int maximumRecents_ = 10;
    bool sendsWholeSearchString_ = false;
    QTimer typingTimer_;
    QMenu* menu_ = nullptr;
};

} // namespace platform
