#pragma once
// GroupTree: every group button as a node of a tree whose root is "Monitor", nested as the
// buttons are nested; a double click on a button's node opens its group. Created once at start
// (the shell's `GroupTree`); it follows the group windows it is given (buttons added, removed,
// renamed, all cleared). A node stands for a button's record, made or not: it opens the group
// (making its window) on demand.
#include "designer/panel/panel_model.h"

#include <QPointer>
#include <QWidget>

#include <unordered_map>

class GroupWindows;
class QTreeWidget;
class QTreeWidgetItem;
class TCont_Button;

class TGroupTree : public QWidget {
    Q_OBJECT
public:
    explicit TGroupTree(QWidget* parent = nullptr);
    ~TGroupTree() override;

    // Shows the buttons of `groups` and follows them from now on.
    void set_groups(GroupWindows* groups);

    // A child node (the button's caption) under the node of `parent`, or under the root.
    void add_group_button(panel_control_id id, panel_control_id parent);
    // Deletes the node of the button with its children.
    void remove_group_button(panel_control_id id);
    // The node of the button takes its caption.
    void rename_group_button(panel_control_id id);
    // Only the root "Monitor" stays.
    void clear_tree();

    void RzTreeView1DblClick();

    // The button a node stands for (kNoControl for the root).
    static panel_control_id node_id(const QTreeWidgetItem* node);
    QTreeWidgetItem* root() const { return root_; }
    QTreeWidgetItem* node_of(panel_control_id id) const;
    QTreeWidgetItem* node_of(const TCont_Button* button) const;

    QTreeWidget* RzTreeView1;

private:
    QPointer<GroupWindows> groups_;
    QTreeWidgetItem* root_ = nullptr;
    std::unordered_map<panel_control_id, QTreeWidgetItem*> nodes_;
};
