/*
 * A line edit that emits searchRequested on Return, on clearing, on choosing a recent search, or
 * after a pause in typing timed by a single-shot timer. Return records the text among the recent
 * searches, newest first and trimmed to maximumRecents_. The leading icon pops up the menu that
 * searchMenu rebuilds each time from the template, where menuItems expands the recent-search tags.
 */
#include "platform/ui/SearchField.h"

#include <QAction>
#include <QMenu>
#include <QStyle>

namespace platform {

SearchField::SearchField(QWidget* parent) : QLineEdit(parent)
{
    setClearButtonEnabled(true);
    // Each edit restarts the single-shot timer, so it fires only after typingPause milliseconds
    // without typing.
    typingTimer_.setSingleShot(true);
    typingTimer_.setInterval(typingPause);
    connect(&typingTimer_, &QTimer::timeout, this, &SearchField::searchRequested);
    // textEdited comes from the user's edits only, so setText in chooseRecent starts no timer.
    connect(this, &QLineEdit::textEdited, this, &SearchField::textWasEdited);
    connect(this, &QLineEdit::returnPressed, this, &SearchField::returnWasPressed);
    QAction* menuButton =
        addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::LeadingPosition);
    connect(menuButton, &QAction::triggered, this, [this] {
        // Without a template the icon pops up nothing.
        if (hasSearchMenuTemplate())
            searchMenu()->popup(mapToGlobal(rect().bottomLeft()));
    });
}

void SearchField::setSearchMenuTemplate(const QList<MenuItem>& items)
{
    template_ = items;
}

void SearchField::setSearchScope(const QString& title)
{
    // Only items with an action take part: the one whose title matches is ticked, the others
    // unticked.
    for (MenuItem& item : template_)
        if (item.action)
            item.on = item.title == title;
    setPlaceholderText(title);
}

void SearchField::setRecentSearches(const QStringList& searches)
{
    // Keeps the first maximumRecents_ entries; a maximum of 0 keeps none.
    recentSearches_ = searches.mid(0, maximumRecents_);
}

void SearchField::setMaximumRecents(int maximum)
{
    // A negative maximum counts as 0.
    maximumRecents_ = qMax(0, maximum);
    recentSearches_ = recentSearches_.mid(0, maximumRecents_);
}

QMenu* SearchField::searchMenu()
{
    // The previous menu is deleted later, once control is back in the event loop, rather than at
    // once.
    if (menu_)
        menu_->deleteLater();
    menu_ = new QMenu(this);
    MenuItem::addItems(*menu_, menuItems());
    return menu_;
}

// Clearing the field searches at once; typing searches after a pause.
void SearchField::textWasEdited(const QString& text)
{
    // Any edit cancels a search still pending from earlier typing.
    typingTimer_.stop();
    if (text.isEmpty())
        emit searchRequested();
    else if (!sendsWholeSearchString_)
        typingTimer_.start();
}

void SearchField::returnWasPressed()
{
    typingTimer_.stop();
    if (!text().isEmpty()) {
        // With recents {"a", "b"}, Return on "b" gives {"b", "a"}: the repeat is removed, then put
        // first.
        QStringList searches = recentSearches_;
        searches.removeAll(text());
        searches.prepend(text());
        setRecentSearches(searches);
    }
    emit searchRequested();
}

void SearchField::chooseRecent(const QString& search)
{
    // After the text is set, the same path as Return records it and searches.
    setText(search);
    returnWasPressed();
}

// The template with the recent-search tags resolved: the title and the
// empty note are labels, never choices.
QList<MenuItem> SearchField::menuItems()
{
    const bool hasRecents = !recentSearches_.isEmpty();
    QList<MenuItem> items;
    for (MenuItem item : template_) {
        switch (item.tag) {
        case RecentsTitleTag:
        case NoRecentsTag:
            item.enabled = false;
            // The title is kept only while there are recents, the empty note only while there are
            // none.
            if (hasRecents == (item.tag == RecentsTitleTag))
                items.append(item);
            break;
        case ClearRecentsTag:
            // The clearing action is put in here, in place of any action from the template.
            item.action = [this](const MenuItem&) { setRecentSearches({}); };
            if (hasRecents)
                items.append(item);
            break;
        case RecentsTag:
            for (const QString& search : recentSearches_) {
                // One copy of the item per recent search, each action capturing its own string.
                item.title = search;
                item.action = [this, search](const MenuItem&) { chooseRecent(search); };
                items.append(item);
            }
            break;
        default:
            items.append(item);
        }
    }
    return items;
}

} // namespace platform
