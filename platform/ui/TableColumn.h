#pragma once

#include "platform/ui/SortDescriptor.h"
#include "platform/ui/ValueFormatter.h"

#include <QString>
#include <QStringList>
#include <Qt>

#include <memory>
#include <optional>

namespace platform {

// One column of a table or outline view. Its identifier is the record key it
// shows; the data source is asked for values by identifier.
struct TableColumn {
    TableColumn() = default;
    // Not editable, left-aligned, sorted ascending by the identifier when its
    // header is clicked.
    TableColumn(const QString& identifier, const QString& title, int width = 100)
        : identifier(identifier), title(title), width(width),
          sortDescriptorPrototype(SortDescriptor{identifier, true})
    {
    }

    QString identifier;
    QString title;
    // In pixels; a view's tableColumns() reports the width as shown.
    int width = 100;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool editable = false;
    // Turns values into text and back; none shows ValueFormatter::plainText().
    std::shared_ptr<const ValueFormatter> formatter;
    // A check-box cell: its value is the state, 1 on, 0 off and -1 mixed; a
    // click hands the data source 1 (turned on) or 0 (turned off). It is
    // clicked, not edited as text.
    bool checkBox = false;
    // A pop-up cell: the value is one of these titles, chosen from a menu.
    QStringList popUpItems;
    // A picker cell: typed as text like any other, or chosen from a picker
    // that the view's delegate shows when the user asks for it (see
    // TabularView::showPicker).
    bool picker = false;
    // The most characters a text cell takes (its column's length); 0: no limit.
    int maximumLength = 0;
    // What a click on the header sorts by; none: the header does not sort.
    std::optional<SortDescriptor> sortDescriptorPrototype;

    // The text the cell shows for a value.
    QString textFor(const Value& value) const
    {
        return formatter ? formatter->stringForObjectValue(value) : ValueFormatter::plainText(value);
    }
};

} // namespace platform
