#pragma once

#include "platform/ui/ColumnsModel.h"

#include <memory>
#include <optional>
#include <vector>

namespace platform {

class OutlineView;
class OutlineViewDataSource;

// An outline view's tree, asked from its data source. Every node holds a
// strong handle to its item, so an item stays valid as long as the view shows
// it, whatever its data source does meanwhile. A node's children are asked
// for the first time they are needed and kept until they are reloaded.
class OutlineViewModel : public ColumnsModel {
    Q_OBJECT

public:
    struct Node {
        std::optional<Record> item; // none for the root
        Node* parent = nullptr;
        int row = 0;
        bool childrenLoaded = false;
        std::vector<std::unique_ptr<Node>> children;
    };

    explicit OutlineViewModel(OutlineView* outlineView);

    void setDataSource(OutlineViewDataSource* dataSource) { dataSource_ = dataSource; }
    OutlineViewDataSource* dataSource() const { return dataSource_; }

    // Forgets the whole tree; it is asked for again as it shows.
    void reset();
    // Asks for the children of the node at `index` again.
    void reloadChildren(const QModelIndex& index);
    // The node at an index (the root for an invalid index), its children
    // loaded.
    Node& nodeAt(const QModelIndex& index) const;
    // The node at an index as it is, its children perhaps not loaded.
    Node& peekNode(const QModelIndex& index) const;
    QModelIndex indexOf(const Node& node) const;
    // The first shown or loaded node holding the item, depth-first; an
    // invalid index when there is none.
    QModelIndex find(const Record& item) const;
    bool isExpandable(const Node& node) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;

    Value valueAt(const QModelIndex& index) const override;
    // Rows may be dragged and dropped on once the view takes drags.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void setDragAndDrop(bool enabled) { dragAndDrop_ = enabled; }

protected:
    void setValueAt(const QModelIndex& index, const Value& value) override;

private:
    std::vector<std::unique_ptr<Node>> fetchChildren(Node& node) const;
    void loadChildren(Node& node) const;
    const Node* find(const Node& node, const Record& item) const;

    bool dragAndDrop_ = false;

    OutlineView* outlineView_;
    OutlineViewDataSource* dataSource_ = nullptr;
    std::unique_ptr<Node> root_;
};

} // namespace platform
