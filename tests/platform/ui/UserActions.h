#pragma once

// What a user does with the platform's views, as QTest mouse and key events
// on the real widgets (the window must be shown).

#include "platform/ui/TabularView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>
#include <QWheelEvent>

namespace useractions {

inline void settle()
{
    QApplication::processEvents();
}

// Shows the window and lets it lay itself out.
inline void show(QWidget* window)
{
    window->show();
    settle();
}

// `column` is the place shown, as in TabularView::frameOfCellAtColumn.
inline void clickCell(QAbstractItemView* view, int column, int row, Qt::KeyboardModifiers modifiers = {})
{
    const QRect cell = dynamic_cast<platform::TabularView*>(view)->frameOfCellAtColumn(column, row);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, cell.center());
    settle();
}

inline void doubleClickCell(QAbstractItemView* view, int column, int row)
{
    const QRect cell = dynamic_cast<platform::TabularView*>(view)->frameOfCellAtColumn(column, row);
    // The events a double click makes: press, release, double-click press, release.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, cell.center());
    settle();
}

// Clicks the disclosure triangle of an outline's row: in the outline
// column, in the indentation just left of the row's cell.
inline void clickDisclosure(QTreeView* outline, int row)
{
    const int place = outline->header()->visualIndex(outline->treePosition());
    const QRect cell = dynamic_cast<platform::TabularView*>(outline)->frameOfCellAtColumn(place, row);
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {},
                      QPoint(cell.left() - outline->indentation() / 2, cell.center().y()));
    settle();
}

// Clicks the header of the column shown at `column`.
inline void clickHeader(QHeaderView* header, int column)
{
    const int logical = header->logicalIndex(column);
    const QPoint middle(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
    settle();
}

// Drags the right edge of the header of the column shown at `column` by
// `distance` pixels (negative: to the left), as a user resizes a column.
inline void dragColumnEdge(QHeaderView* header, int column, int distance)
{
    const int logical = header->logicalIndex(column);
    const QPoint edge(header->sectionViewportPosition(logical) + header->sectionSize(logical) - 1,
                      header->height() / 2);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, edge);
    QTest::mouseMove(header->viewport(), edge + QPoint(distance / 2, 0));
    QTest::mouseMove(header->viewport(), edge + QPoint(distance, 0));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, edge + QPoint(distance, 0));
    settle();
}

// Notches of the mouse wheel (negative: down, towards the user) at a point
// of the window, delivered as the window system delivers them: to the
// widget under the pointer, from where a wheel that widget ignores goes on
// to its parents.
inline void wheel(QWidget* window, QPoint at, int notches = -1)
{
    QWidget* under = window->childAt(at);
    if (!under)
        under = window;
    QWheelEvent event(under->mapFrom(window, at), window->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent as QTest sends mouse events: sendEvent() would take back that it
    // came from the window system, and with it the way on to the parents.
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(under, &event);
    settle();
}

inline void type(QWidget* widget, const QString& text)
{
    QTest::keyClicks(widget, text);
    settle();
}

inline void press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(widget, key, modifiers);
    settle();
}

inline void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
    settle();
}

} // namespace useractions
