/*
 * Mirrors the group levels of a GroupWindows as a tree: a root item "Monitor" and one item per
 * group button under the item of its parent. nodes_ maps each button's control id to its item, and
 * each item stores the id at kButtonRole, so lookups work both ways. set_groups rebuilds the tree
 * from the current levels and connects the add, remove, rename and clear signals, which keep the
 * tree in step afterwards. A double click passes the current item's id to
 * GroupWindows::open_from_tree.
 */
#include "designer/group_tree_form.h"

#include "controls/cont_button.h"
#include "core/ui/dialog_keys.h"
#include "designer/group_windows.h"
#include "platform/text8.h"

#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int kIndent = 19;
constexpr int kButtonRole = Qt::UserRole;
} // namespace

TGroupTree::TGroupTree(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("GroupTree"));
    setWindowTitle(QStringLiteral("GroupTree"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    RzTreeView1 = new QTreeWidget(this);
    RzTreeView1->setObjectName(QStringLiteral("RzTreeView1"));
    RzTreeView1->setHeaderHidden(true);
    RzTreeView1->setIndentation(kIndent);
    RzTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(RzTreeView1);
    // The clicked item is not passed on; RzTreeView1DblClick reads the current item instead.
    connect(RzTreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { RzTreeView1DblClick(); });
    // No Cancel or Close button: Escape closes the window.
    (new DialogKeys(*this, nullptr, nullptr))->set_escape_closes(true);
    clear_tree();
}

TGroupTree::~TGroupTree() = default;

panel_control_id TGroupTree::node_id(const QTreeWidgetItem* node)
{
    // A null node gives kNoControl.
    return node ? node->data(0, kButtonRole).value<panel_control_id>() : kNoControl;
}

QTreeWidgetItem* TGroupTree::node_of(panel_control_id id) const
{
    const auto it = nodes_.find(id);
    return it == nodes_.end() ? nullptr : it->second;
}

QTreeWidgetItem* TGroupTree::node_of(const TCont_Button* button) const
{
    // A button is found through the id the group windows give it; with no groups set there is no
    // node.
    return groups_ && button ? node_of(groups_->id_of(button)) : nullptr;
}

void TGroupTree::clear_tree()
{
    nodes_.clear();
    RzTreeView1->clear();
    // clear() deletes every item, the old root included, so a new root is made and nodes_ is
    // emptied to match.
    root_ = new QTreeWidgetItem(RzTreeView1, {QStringLiteral("Monitor")});
}

void TGroupTree::set_groups(GroupWindows* groups)
{
    // Signals from the previous groups are dropped so they no longer reach this tree.
    if (groups_)
        groups_->disconnect(this);
    groups_ = groups;
    clear_tree();
    if (!groups)
        return;
    connect(groups, &GroupWindows::button_added, this, &TGroupTree::add_group_button);
    connect(groups, &GroupWindows::button_removed, this, &TGroupTree::remove_group_button);
    connect(groups, &GroupWindows::button_renamed, this, &TGroupTree::rename_group_button);
    connect(groups, &GroupWindows::cleared, this, &TGroupTree::clear_tree);
    const GroupLevels& levels = groups->levels();
    // Level by level, so every parent's node exists before its children: add_group_button drops a
    // button whose parent has no node.
    for (int l = 0; l < levels.used_levels(); ++l)
        for (const group_record_s& r : levels.level(l))
            add_group_button(r.button, r.parent);
}

void TGroupTree::add_group_button(panel_control_id id, panel_control_id parent)
{
    const group_record_s* r = groups_ ? groups_->levels().find(id) : nullptr;
    // Ids the levels do not know, and ids that already have a node, are ignored, so a repeated
    // signal adds nothing.
    if (!r || nodes_.count(id))
        return;
    // A button with no parent goes under the root.
    QTreeWidgetItem* under = parent == kNoControl ? root_ : node_of(parent);
    if (!under)
        return;
    auto* node = new QTreeWidgetItem(under, {platform::from_8bit(r->caption)});
    node->setData(0, kButtonRole, QVariant::fromValue<panel_control_id>(id));
    nodes_[id] = node;
}

void TGroupTree::remove_group_button(panel_control_id id)
{
    QTreeWidgetItem* node = node_of(id);
    if (!node)
        return;
    // The nodes below it go with it.
    std::vector<QTreeWidgetItem*> stack{node};
    // Every id in the subtree is erased from nodes_ before the delete, because deleting an item
    // also deletes its children and the map would otherwise keep pointers to them.
    while (!stack.empty()) {
        QTreeWidgetItem* n = stack.back();
        stack.pop_back();
        nodes_.erase(node_id(n));
        for (int i = 0; i < n->childCount(); ++i)
            stack.push_back(n->child(i));
    }
    delete node;
}

void TGroupTree::rename_group_button(panel_control_id id)
{
    const group_record_s* r = groups_ ? groups_->levels().find(id) : nullptr;
    if (QTreeWidgetItem* node = node_of(id); node && r)
        node->setText(0, platform::from_8bit(r->caption));
}

void TGroupTree::RzTreeView1DblClick()
{
    QTreeWidgetItem* node = RzTreeView1->currentItem();
    const panel_control_id id = node_id(node);
    // The root, or no current item, does nothing.
    if (id == kNoControl || !groups_)
        return;
    groups_->open_from_tree(id);
}
