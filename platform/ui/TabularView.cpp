/*
 * Holds the behaviour that table and outline views share; setUpTabularView stores the Qt view, its
 * header and its columns model, and every other method works through those three. Columns live in
 * the model in logical order, while the header keeps their visual order and shown widths, so
 * methods map between the two with logicalIndex and visualIndex. Sorting keeps a list of
 * descriptors that header clicks reorder and the data source is told about. Selection, picker
 * cells and the double action are handled by row. Widths adjust themselves: the main column fills
 * the viewport, and columns with a number formatter widen to their widest figure on a zero-delay
 * timer, except those the user resized by hand.
 */
#include "platform/ui/TabularView.h"

#include "platform/ui/CellDelegate.h"
#include "platform/ui/ColumnsModel.h"

#include <QAbstractItemView>
#include <QDynamicPropertyChangeEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

Qt::Alignment alignmentNamed(const QString& name)
{
    // Any other name, empty included, aligns left.
    if (name == QLatin1String("right"))
        return Qt::AlignRight | Qt::AlignVCenter;
    if (name == QLatin1String("center"))
        return Qt::AlignHCenter | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// The columns a view's dynamic properties declare.
QList<TableColumn> declaredColumns(const QObject& view)
{
    // The lists are matched by position: identifiers ["a", "b"] with widths ["80"] give a at 80
    // and b at 100, and a missing title shows the identifier.
    const QStringList identifiers = view.property(TabularView::columnIdentifiersProperty).toStringList();
    const QStringList titles = view.property(TabularView::columnTitlesProperty).toStringList();
    const QStringList widths = view.property(TabularView::columnWidthsProperty).toStringList();
    const QStringList alignments = view.property(TabularView::columnAlignmentsProperty).toStringList();
    const QStringList editable = view.property(TabularView::editableColumnsProperty).toStringList();
    const QStringList checkBoxes = view.property(TabularView::checkBoxColumnsProperty).toStringList();
    QList<TableColumn> columns;
    for (int index = 0; index < identifiers.size(); ++index) {
        const QString& identifier = identifiers.at(index);
        bool hasWidth = false;
        const int width = widths.value(index).toInt(&hasWidth);
        TableColumn column(identifier, titles.value(index, identifier), hasWidth ? width : 100);
        column.alignment = alignmentNamed(alignments.value(index));
        // The editable and check-box lists name identifiers, so their order does not matter.
        column.editable = editable.contains(identifier);
        column.checkBox = checkBoxes.contains(identifier);
        columns.append(column);
    }
    return columns;
}

bool isColumnProperty(const QByteArray& name)
{
    // A change to any one of the six properties counts.
    for (const char* property :
         {TabularView::columnIdentifiersProperty, TabularView::columnTitlesProperty, TabularView::columnWidthsProperty,
          TabularView::columnAlignmentsProperty, TabularView::editableColumnsProperty,
          TabularView::checkBoxColumnsProperty})
        if (name == property)
            return true;
    return false;
}

bool isAmountColumn(const TableColumn& column)
{
    // A column is treated as holding amounts when its formatter has a number formatter.
    return column.formatter && column.formatter->numberFormatter();
}

// Whether a mouse button is down on a header: a section resized meanwhile is
// resized by the user's hand.
class HeaderPress : public QObject {
public:
    explicit HeaderPress(QHeaderView* header) : QObject(header)
    {
        // Mouse events on a header arrive at its viewport, so the filter watches there.
        header->viewport()->installEventFilter(this);
    }

    bool isDown() const { return down_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A double click is a press too; only a release ends it.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            down_ = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            down_ = false;
        // The filter only watches: every event goes on.
        return QObject::eventFilter(watched, event);
    }

private:
    bool down_ = false;
};

} // namespace

QList<TableColumn> TabularView::tableColumns() const
{
    QList<TableColumn> shown;
    // Columns are listed in visual order, each with the width the header shows now, which may come
    // from the user's hand.
    for (int visual = 0; visual < header_->count(); ++visual) {
        const int logical = header_->logicalIndex(visual);
        TableColumn column = model_->columns().at(logical);
        column.width = header_->sectionSize(logical);
        shown.append(column);
    }
    return shown;
}

std::optional<TableColumn> TabularView::tableColumnWithIdentifier(const QString& identifier) const
{
    const int logical = model_->columnIndex(identifier);
    if (logical < 0)
        return std::nullopt;
    TableColumn column = model_->columns().at(logical);
    column.width = header_->sectionSize(logical);
    return column;
}

void TabularView::setTableColumns(const QList<TableColumn>& columns)
{
    model_->setColumns(columns);
    // Widths go to the header by logical index, after the model has its new sections.
    for (int logical = 0; logical < columns.size(); ++logical)
        header_->resizeSection(logical, columns.at(logical).width);
    updateSortIndicator();
    fitMainColumn();
}

void TabularView::addTableColumn(const TableColumn& column)
{
    model_->appendColumn(column);
    const int logical = model_->columns().size() - 1;
    // The new section is moved to the last visual place, so it is shown at the end even when the
    // user has reordered the columns.
    header_->moveSection(header_->visualIndex(logical), header_->count() - 1);
    header_->resizeSection(logical, column.width);
    updateSortIndicator();
    fitMainColumn();
}

bool TabularView::removeTableColumn(const QString& identifier)
{
    const int logical = model_->columnIndex(identifier);
    if (logical < 0)
        return false;
    model_->removeColumnAt(logical);
    updateSortIndicator();
    fitMainColumn();
    return true;
}

void TabularView::moveColumn(int from, int to)
{
    header_->moveSection(from, to);
}

void TabularView::setFormatter(const QString& identifier, std::shared_ptr<const ValueFormatter> formatter)
{
    const int logical = model_->columnIndex(identifier);
    if (logical < 0)
        return;
    model_->updateColumn(logical, [&](TableColumn& column) { column.formatter = std::move(formatter); });
    // Shown text changes with the formatter, so the cells are repainted.
    view_->viewport()->update();
    // A number formatter may now make this an amount column.
    scheduleAmountWidening();
}

void TabularView::setPopUpItems(const QString& identifier, const QStringList& items)
{
    const int logical = model_->columnIndex(identifier);
    if (logical >= 0)
        model_->updateColumn(logical, [&](TableColumn& column) { column.popUpItems = items; });
}

void TabularView::setMaximumLength(const QString& identifier, int length)
{
    const int logical = model_->columnIndex(identifier);
    if (logical >= 0)
        model_->updateColumn(logical, [&](TableColumn& column) { column.maximumLength = length; });
}

void TabularView::setPicker(const QString& identifier, bool picker)
{
    const int logical = model_->columnIndex(identifier);
    if (logical >= 0)
        model_->updateColumn(logical, [&](TableColumn& column) { column.picker = picker; });
}

QRect TabularView::frameOfColumn(const QString& identifier) const
{
    const int logical = model_->columnIndex(identifier);
    // A hidden or unknown column has an empty frame; otherwise the frame is in viewport
    // coordinates and spans the viewport's whole height.
    if (logical < 0 || header_->isSectionHidden(logical))
        return {};
    return QRect(header_->sectionViewportPosition(logical), 0, header_->sectionSize(logical),
                 view_->viewport()->height());
}

void TabularView::scrollColumnToVisible(int column)
{
    // `column` is a visual index, turned into the section the header sizes.
    const int logical = header_->logicalIndex(column);
    if (logical < 0)
        return;
    QScrollBar* bar = view_->horizontalScrollBar();
    const int left = header_->sectionPosition(logical);
    const int right = left + header_->sectionSize(logical);
    const int width = view_->viewport()->width();
    // Scrolls only as far as needed: a column from 300 to 400 in a 250-wide viewport scrolled to 0
    // sets the bar to 150, bringing its right edge in.
    if (left < bar->value())
        bar->setValue(left);
    else if (right > bar->value() + width)
        bar->setValue(right - width);
}

void TabularView::setSortDescriptors(const QList<SortDescriptor>& descriptors)
{
    // The indicator follows every call, while the data source hears only of an actual change,
    // along with the former descriptors.
    const QList<SortDescriptor> old = std::exchange(sortDescriptors_, descriptors);
    updateSortIndicator();
    if (old != descriptors)
        notifySortDescriptorsChanged(old);
}

QString TabularView::stringValue(const QString& identifier, int row) const
{
    const Value value = objectValue(identifier, row);
    const int logical = model_->columnIndex(identifier);
    // An identifier with no column shows plain text, not formatted text.
    return logical < 0 ? ValueFormatter::plainText(value) : model_->columns().at(logical).textFor(value);
}

int TabularView::selectedRow() const
{
    const QList<int> rows = selectedRowIndexes();
    if (rows.isEmpty())
        return -1;
    const int current = rowForIndex(view_->selectionModel()->currentIndex());
    // The current row wins if it is selected; otherwise the highest selected row.
    return rows.contains(current) ? current : rows.last();
}

QList<int> TabularView::selectedRowIndexes() const
{
    QList<int> rows;
    // A row selection holds an index per cell, so each row is kept once and the rows end up
    // ascending.
    for (const QModelIndex& index : view_->selectionModel()->selectedIndexes()) {
        const int row = rowForIndex(index);
        if (row >= 0 && !rows.contains(row))
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TabularView::selectRowIndexes(const QList<int>& rows, bool extendSelection)
{
    QItemSelection selection;
    QModelIndex last;
    for (int row : rows) {
        // The current cell moves to the last listed row, and only when that row exists; rows that
        // do not exist are skipped.
        last = indexForRow(row, firstShownColumn());
        if (last.isValid())
            selection.select(last, last);
    }
    QItemSelectionModel* selectionModel = view_->selectionModel();
    const auto command = extendSelection ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect;
    // Rows extends each listed cell to its whole row.
    selectionModel->select(selection, command | QItemSelectionModel::Rows);
    if (last.isValid())
        selectionModel->setCurrentIndex(last, QItemSelectionModel::NoUpdate);
}

void TabularView::deselectAll()
{
    view_->selectionModel()->clearSelection();
}

void TabularView::scrollRowToVisible(int row)
{
    const QModelIndex index = indexForRow(row, firstShownColumn());
    if (index.isValid())
        view_->scrollTo(index);
}

QRect TabularView::frameOfCellAtColumn(int column, int row) const
{
    // `column` is visual; an unknown column or row gives an empty rect.
    const int logical = header_->logicalIndex(column);
    return logical < 0 ? QRect() : view_->visualRect(indexForRow(row, logical));
}

bool TabularView::allowsMultipleSelection() const
{
    return view_->selectionMode() == QAbstractItemView::ExtendedSelection;
}

void TabularView::setAllowsMultipleSelection(bool allows)
{
    view_->setSelectionMode(allows ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TabularView::setCornerMenu(const QList<MenuItem>& items)
{
    cornerMenuItems_ = items;
    // The menu may be setting itself again from one of its own items, while
    // it is still handling the choice: it goes once that is done.
    if (cornerMenu_)
        cornerMenu_->deleteLater();
    // The new menu is a child of the view, so it goes with the view.
    cornerMenu_ = new QMenu(view_);
    MenuItem::addItems(*cornerMenu_, items);
}

void TabularView::setUpTabularView(QAbstractItemView* view, QHeaderView* header, ColumnsModel* model)
{
    view_ = view;
    header_ = header;
    model_ = model;
    // The model comes first: the view has the selection model connected below only once it has a
    // model.
    view->setModel(model);
    view->setItemDelegate(new CellDelegate(view));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every trigger passes through the shared edit(), which decides what each may open.
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                          | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setAlternatingRowColors(true);
    header->setSectionsClickable(true);
    header->setSectionsMovable(true);
    // The last section does not stretch; the main column fills the width instead (fitMainColumn).
    header->setStretchLastSection(false);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    // The view is the context of each connection, so tearDownTabularView can cut them all at once.
    QObject::connect(header, &QHeaderView::sectionClicked, view, [this](int logical) { headerClicked(logical); });
    QObject::connect(header, &QHeaderView::sectionMoved, view, [this] { notifyColumnMoved(); });
    QObject::connect(header, &QWidget::customContextMenuRequested, view, [this](const QPoint& position) {
        if (cornerMenu_)
            cornerMenu_->popup(header_->mapToGlobal(position));
    });
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                     [this] { notifySelectionChanged(); });
    watchHandResizing();
    // Changes of rows or data may bring new figures, so amount columns are measured again.
    const auto figuresChanged = [this] { scheduleAmountWidening(); };
    QObject::connect(model, &QAbstractItemModel::modelReset, view, figuresChanged);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, view, figuresChanged);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, view, figuresChanged);
    QObject::connect(model, &QAbstractItemModel::dataChanged, view, figuresChanged);
    // Expanding a tree row shows figures that were hidden.
    if (auto* tree = qobject_cast<QTreeView*>(view))
        QObject::connect(tree, &QTreeView::expanded, view, figuresChanged);
}

void TabularView::watchHandResizing()
{
    // The filter object is owned by the header and lives as long as it does.
    auto* press = new HeaderPress(header_);
    QObject::connect(header_, &QHeaderView::sectionResized, view_, [this, press](int logical) {
        // Only a resize while a button is down on the header is the user's; widths set by code
        // leave the set alone.
        if (press->isDown() && logical < model_->columns().size())
            handSizedColumns_.insert(model_->columns().at(logical).identifier);
    });
}

void TabularView::tearDownTabularView()
{
    // Each connection made by setUpTabularView has the view as context, so these three calls cut
    // them all.
    QObject::disconnect(header_, nullptr, view_, nullptr);
    QObject::disconnect(view_->selectionModel(), nullptr, view_, nullptr);
    QObject::disconnect(model_, nullptr, view_, nullptr);
}

void TabularView::takeColumnProperty(const QEvent* event)
{
    if (event->type() != QEvent::DynamicPropertyChange)
        return;
    // Any column property change rebuilds every column from all six properties.
    if (isColumnProperty(static_cast<const QDynamicPropertyChangeEvent*>(event)->propertyName()))
        setTableColumns(declaredColumns(*view_));
}

void TabularView::notePress(const QMouseEvent* event)
{
    noteClick(view_->indexAt(event->position().toPoint()));
}

void TabularView::noteClick(const QModelIndex& index)
{
    // A click outside the cells leaves row -1 and an empty column.
    clickedRow_ = rowForIndex(index);
    clickedColumn_ = index.isValid() && index.column() < model_->columns().size()
                         ? model_->columns().at(index.column()).identifier
                         : QString();
}

bool TabularView::handleDoubleClick(const QMouseEvent* event)
{
    const QModelIndex index = view_->indexAt(event->position().toPoint());
    noteClick(index);
    // A double click on a cell the user may edit goes on to the base view, which edits it;
    // anywhere else it runs the double action and goes no further.
    if (index.isValid() && mayEdit(index))
        return false;
    if (doubleAction_)
        doubleAction_();
    return true;
}

bool TabularView::handleReturnKey(const QKeyEvent* event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad flag is dropped, so Enter on the keypad acts like Return. With no selected row or
    // no double action the key goes on.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return isReturn && modifiers == Qt::NoModifier && sendDoubleActionForRow(selectedRow());
}

bool TabularView::asksForPicker(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // F4 alone or Alt+Down asks for the picker.
    return (event->key() == Qt::Key_F4 && modifiers == Qt::NoModifier) ||
           (event->key() == Qt::Key_Down && modifiers == Qt::AltModifier);
}

bool TabularView::handlePickerKey(const QKeyEvent* event)
{
    const QModelIndex current = view_->currentIndex();
    return asksForPicker(event) && showPicker(current, current.data(Qt::EditRole).toString());
}

bool TabularView::handlePickerClick(const QModelIndex& index)
{
    return showPicker(index, index.data(Qt::EditRole).toString());
}

bool TabularView::hasPicker(const QModelIndex& index) const
{
    return index.isValid() && index.column() < model_->columns().size() &&
           model_->columns().at(index.column()).picker;
}

bool TabularView::showPicker(const QModelIndex& index, const QString& text)
{
    if (!hasPicker(index) || !mayEdit(index))
        return false;
    // The cell is made current and the view focused before the delegate hears, as the delegate is
    // promised.
    makeCurrentCell(index);
    delegateShowPicker(model_->columns().at(index.column()).identifier, index, text);
    return true;
}

void TabularView::makeCurrentCell(const QModelIndex& index)
{
    view_->setFocus();
    // The cell's row becomes the only selected row.
    view_->selectionModel()->setCurrentIndex(index,
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view_->scrollTo(index);
}

bool TabularView::sendDoubleActionForRow(int row)
{
    const QModelIndex index = indexForRow(row, firstShownColumn());
    if (!doubleAction_ || !index.isValid())
        return false;
    // A row already selected keeps the selection as it is, other selected rows included.
    if (selectedRow() != row)
        selectRowIndexes({row}, false);
    // The double action sees this row as clicked, at its first shown column.
    noteClick(index);
    doubleAction_();
    return true;
}

void TabularView::moveSelectionBy(int step)
{
    const int rows = numberOfRows();
    if (rows == 0 || step == 0)
        return;
    const int selected = selectedRow();
    // Without a selection the move starts at the first row (step forward) or the last; otherwise
    // it stops at the ends: 10 rows, row 8 and step 5 give row 9.
    const int row = selected < 0 ? (step > 0 ? 0 : rows - 1) : std::clamp(selected + step, 0, rows - 1);
    selectRowIndexes({row}, false);
    scrollRowToVisible(row);
}

bool TabularView::mayEdit(const QModelIndex& index)
{
    if (!index.isValid() || !model_->columns().at(index.column()).editable)
        return false;
    // The column's editable flag is checked before the delegate is asked.
    return delegateAllowsEditing(model_->columns().at(index.column()).identifier, index);
}

bool TabularView::mayType(const QModelIndex& index)
{
    if (!index.isValid() || index.column() >= model_->columns().size())
        return false;
    const TableColumn& column = model_->columns().at(index.column());
    // A typed key never opens pop-up or check-box cells; those are chosen or clicked.
    return column.popUpItems.isEmpty() && !column.checkBox && mayEdit(index);
}

QModelIndex TabularView::firstOrLastRowCell(bool last) const
{
    const int rows = numberOfRows();
    if (rows == 0)
        return {};
    const QModelIndex current = view_->currentIndex();
    // The cursor keeps its column; with no current cell it takes the first shown column.
    return indexForRow(last ? rows - 1 : 0, current.isValid() ? current.column() : firstShownColumn());
}

bool TabularView::mayEndEditing(const QModelIndex& index, const QString& text)
{
    // An index without a known column may always end editing.
    if (!index.isValid() || index.column() >= model_->columns().size())
        return true;
    return delegateAllowsEndEditing(model_->columns().at(index.column()).identifier, index, text);
}

void TabularView::cellEditorRefused(const QModelIndex& index, const QString& reason)
{
    if (index.isValid() && index.column() < model_->columns().size())
        delegateCellEditorRefused(model_->columns().at(index.column()).identifier, index, reason);
}

void TabularView::forgetCurrentRowAmong(const QModelIndex& parent, int start, int end)
{
    const QModelIndex current = view_->selectionModel()->currentIndex();
    // When the current cell's row is among those about to go, the current cell is cleared, leaving
    // the view with none.
    if (current.isValid() && current.parent() == parent && current.row() >= start && current.row() <= end)
        view_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

// A click on the header of the first sort key turns its direction round; a
// click on another header puts that column's key first.
void TabularView::headerClicked(int logical)
{
    const std::optional<SortDescriptor>& prototype = model_->columns().at(logical).sortDescriptorPrototype;
    // A column without a prototype, or a data source keeping its own order, makes a header click
    // do nothing.
    if (!prototype || !dataSourceSortsRows())
        return;
    QList<SortDescriptor> descriptors = sortDescriptors_;
    if (!descriptors.isEmpty() && descriptors.first().key == prototype->key) {
        descriptors.first().ascending = !descriptors.first().ascending;
    } else {
        // The key is taken out before it goes first, so it stays in the list once: [a, b] and a
        // click on b's header give [b, a], and a second click turns b to descending.
        descriptors.removeIf([&](const SortDescriptor& descriptor) { return descriptor.key == prototype->key; });
        descriptors.prepend(*prototype);
    }
    setSortDescriptors(descriptors);
}

void TabularView::updateSortIndicator()
{
    int logical = -1;
    // The indicator marks the first column whose prototype's key matches the first descriptor;
    // none matching shows none.
    if (!sortDescriptors_.isEmpty() && dataSourceSortsRows())
        for (int index = 0; index < model_->columns().size() && logical < 0; ++index) {
            const std::optional<SortDescriptor>& prototype = model_->columns().at(index).sortDescriptorPrototype;
            if (prototype && prototype->key == sortDescriptors_.first().key)
                logical = index;
        }
    header_->setSortIndicatorShown(logical >= 0);
    if (logical >= 0)
        header_->setSortIndicator(logical, sortDescriptors_.first().ascending ? Qt::AscendingOrder
                                                                              : Qt::DescendingOrder);
}

int TabularView::firstShownColumn() const
{
    // With no sections the header gives -1, taken as column 0.
    return std::max(0, header_->logicalIndex(0));
}

QString TabularView::mainColumn() const
{
    const int logical = mainColumnIndex();
    return logical < 0 ? QString() : model_->columns().at(logical).identifier;
}

int TabularView::mainColumnIndex() const
{
    const QList<TableColumn>& columns = model_->columns();
    // Endings are tried in order, so any shown column ending in Description beats one ending in
    // Title; within an ending the leftmost shown wins, case ignored.
    for (const char* ending : {"Description", "Title"})
        for (int visual = 0; visual < header_->count(); ++visual) {
            const int logical = header_->logicalIndex(visual);
            if (!header_->isSectionHidden(logical) && logical < columns.size()
                && columns.at(logical).identifier.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
                return logical;
        }
    return -1;
}

int TabularView::fittingWidthOfColumn(const QString& identifier) const
{
    const int logical = model_->columnIndex(identifier);
    if (logical < 0)
        return 0;
    // The header's own hint is the least width; each cell adds its indent to its size hint.
    int width = header_->sectionSizeHint(logical);
    forEachCellOfColumn(logical, [&](const QModelIndex& index, int indent) {
        width = std::max(width, indent + view_->sizeHintForIndex(index).width());
    });
    return width;
}

// The main column's own width grows too, so that it never gives back the
// width its text needs when the view narrows.
void TabularView::widenColumnsToFit()
{
    const int main = mainColumnIndex();
    bool widened = false;
    for (int logical = 0; logical < model_->columns().size(); ++logical) {
        if (header_->isSectionHidden(logical))
            continue;
        const int fitting = fittingWidthOfColumn(model_->columns().at(logical).identifier);
        // fitMainColumn never makes the main column narrower than its stored width, so raising
        // that width keeps its text from being cut when the view narrows.
        if (logical == main && model_->columns().at(logical).width < fitting) {
            model_->updateColumn(logical, [fitting](TableColumn& column) { column.width = fitting; });
            widened = true;
        }
        // Every shown column is widened in the header when too narrow, never narrowed.
        if (header_->sectionSize(logical) < fitting) {
            header_->resizeSection(logical, fitting);
            widened = true;
        }
    }
    if (widened)
        fitMainColumn();
}

int TabularView::widthToShowColumns() const
{
    const int main = mainColumnIndex();
    int columns = 0;
    for (int logical = 0; logical < header_->count(); ++logical)
        if (!header_->isSectionHidden(logical))
            columns += logical == main ? model_->columns().at(logical).width : header_->sectionSize(logical);
    const int bar = view_->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                        ? 0
                        : view_->verticalScrollBar()->sizeHint().width();
    // The frame on both sides, plus the vertical scroll bar unless it is always off.
    return columns + 2 * view_->frameWidth() + bar;
}

void TabularView::widenAmountColumns()
{
    // The flag is cleared first, so changes made from here on schedule a new pass.
    amountWideningScheduled_ = false;
    for (int logical = 0; logical < model_->columns().size(); ++logical)
        if (!header_->isSectionHidden(logical) && isAmountColumn(model_->columns().at(logical)))
            widenColumnTo(model_->columns().at(logical).identifier, widthOfWidestFigure(logical));
}

void TabularView::widenColumnTo(const QString& identifier, int width)
{
    const int logical = model_->columnIndex(identifier);
    // A column resized by hand, or already wide enough, is left alone.
    if (logical < 0 || handSizedColumns_.contains(identifier) || header_->sectionSize(logical) >= width)
        return;
    header_->resizeSection(logical, width);
    fitMainColumn();
}

int TabularView::widthToShowText(const QString& text, int indent) const
{
    return widthToShowTextOf(QFontMetricsF(view_->font()).horizontalAdvance(text), indent);
}

// The cell's text keeps the style's text margin from either edge, and a
// table's grid line takes a pixel of the section. The text's own width is
// rounded up, as it is measured when it is elided.
int TabularView::widthToShowTextOf(qreal textWidth, int indent) const
{
    // The margin is the style's focus frame margin plus one pixel, on each side.
    const int textMargin = view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1;
    const auto* table = qobject_cast<const QTableView*>(view_);
    const int grid = table && table->showGrid() ? 1 : 0;
    // With indent 20, text 41.3 wide, margin 3 and a grid: 20 + 42 + 6 + 1 = 69.
    return indent + int(std::ceil(textWidth)) + 2 * textMargin + grid;
}

// Laying out every figure of a long list would take long: each is measured
// as the sum of its characters' widths (a figure's characters are few), and
// the widest is laid out whole; the wider of the two counts.
int TabularView::widthOfWidestFigure(int logical) const
{
    const auto* tree = qobject_cast<const QTreeView*>(view_);
    const bool treeColumn = tree && outlineTableColumn() == model_->columns().at(logical).identifier;
    // When the tree decorates its root, first-level rows are indented by one level too.
    const int firstLevel = treeColumn && tree->rootIsDecorated() ? 1 : 0;
    const QFontMetricsF metrics(view_->font());
    QHash<QChar, qreal> advances;
    qreal widest = -1;
    QString widestText;
    int widestIndent = 0;
    for (int row = 0; row < numberOfRows(); ++row) {
        const QString text = indexForRow(row, logical).data(Qt::DisplayRole).toString();
        // A tree column's indent is one indentation per level, plus the root's level when
        // decorated.
        const int indent = treeColumn ? (firstLevel + levelForRow(row)) * tree->indentation() : 0;
        qreal width = indent;
        for (const QChar character : text) {
            auto advance = advances.constFind(character);
            // Each character is measured once and the width kept for every later figure.
            if (advance == advances.constEnd())
                advance = advances.insert(character, metrics.horizontalAdvance(character));
            width += *advance;
        }
        if (width > widest) {
            widest = width;
            widestText = text;
            widestIndent = indent;
        }
    }
    // No rows, no width to fit.
    if (widest < 0)
        return 0;
    // The summed width comes back without its indent, which widthToShowTextOf adds again.
    return std::max(widthToShowText(widestText, widestIndent),
                    widthToShowTextOf(widest - widestIndent, widestIndent));
}

// Rows and figures change many at a time (a reload, a column of cells): the
// columns are measured once, when the changes are done.
void TabularView::scheduleAmountWidening()
{
    // One pass at a time: a burst of changes makes a single pass.
    if (amountWideningScheduled_)
        return;
    amountWideningScheduled_ = true;
    // The zero delay runs the pass once control returns to the event loop; with the view as
    // context, it is dropped if the view goes first.
    QTimer::singleShot(0, view_, [this] { widenAmountColumns(); });
}

void TabularView::forEachCellOfColumn(int logical,
                                      const std::function<void(const QModelIndex&, int indent)>& visit) const
{
    // Each cell is visited with an indent of 0.
    for (int row = 0; row < numberOfRows(); ++row)
        visit(indexForRow(row, logical), 0);
}

// Only a view on the screen has a width to fill.
void TabularView::fitMainColumn()
{
    const int logical = mainColumnIndex();
    if (logical < 0 || !view_->isVisible())
        return;
    // The other sections take the header's length minus the main column's size; the main column
    // gets the rest, but no less than its stored width: a 600-wide viewport with 350 taken gives
    // 250, unless the stored width is larger.
    const int others = header_->length() - header_->sectionSize(logical);
    const int width = std::max(model_->columns().at(logical).width, view_->viewport()->width() - others);
    // Resizing only on a change avoids a needless sectionResized.
    if (width != header_->sectionSize(logical))
        header_->resizeSection(logical, width);
}

} // namespace platform
