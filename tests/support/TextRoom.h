#pragma once

// The room a field or a cell has for its text, measured as the style lays the
// text out when it paints it.

#include <QAbstractItemView>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>

namespace quor::test {

// The column width at which a cell shows `text` unelided: the text, the
// style's text margin on either side and a table's grid line.
inline int cellWidthToShow(const QAbstractItemView* view, const QString& text)
{
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const auto* table = qobject_cast<const QTableView*>(view);
    return view->fontMetrics().horizontalAdvance(text) + 2 * margin + (table && table->showGrid() ? 1 : 0);
}

// The pixels a line edit has for its text, as it lays the text out when it
// paints: its contents less its text margins and two pixels on either side.
inline int textRoom(const QLineEdit* field)
{
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->contentsRect();
    option.lineWidth =
        field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    option.state |= QStyle::State_Sunken;
    if (field->isReadOnly())
        option.state |= QStyle::State_ReadOnly;
    const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    const QMargins margins = field->textMargins();
    return contents.width() - margins.left() - margins.right() - 2 * 2;
}

} // namespace quor::test
