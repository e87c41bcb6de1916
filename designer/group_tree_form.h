#pragma once
// GroupTree: every group button as a node of a tree whose root is "Monitor", nested as the
// buttons are nested; a double click on a button's node opens its group. Created once at start
// (the shell's `GroupTree`); it follows the group windows it is given (buttons added, removed,
// renamed, all cleared).
#include <QPointer>
#include <QWidget>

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

    // A child node (the button's caption) under every node of `parent`, or under the root.
    void add_group_button(TCont_Button* button, TCont_Button* parent);
    // Deletes the first node of the button with its children.
    void remove_group_button(TCont_Button* button);
    // The first node of the button takes its caption.
    void rename_group_button(TCont_Button* button);
    // Only the root "Monitor" stays.
    void clear_tree();

    void RzTreeView1DblClick();

    // The button a node stands for (null for the root).
    static TCont_Button* node_button(const QTreeWidgetItem* node);
    QTreeWidgetItem* root() const { return root_; }
    QTreeWidgetItem* node_of(const TCont_Button* button) const;

    QTreeWidget* RzTreeView1;

private:
    QPointer<GroupWindows> groups_;
    QTreeWidgetItem* root_ = nullptr;
};
