#include "designer/group_tree_form.h"

#include "controls/cont_button.h"
#include "designer/group_windows.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {
constexpr int kIndent = 19;
constexpr int kButtonRole = Qt::UserRole;

std::vector<QTreeWidgetItem*> nodes_of(QTreeWidget* tree, const TCont_Button* button)
{
    std::vector<QTreeWidgetItem*> out;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (TGroupTree::node_button(*it) == button)
            out.push_back(*it);
    return out;
}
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
    connect(RzTreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { RzTreeView1DblClick(); });
    clear_tree();
}

TGroupTree::~TGroupTree() = default;

TCont_Button* TGroupTree::node_button(const QTreeWidgetItem* node)
{
    return node ? static_cast<TCont_Button*>(node->data(0, kButtonRole).value<void*>()) : nullptr;
}

QTreeWidgetItem* TGroupTree::node_of(const TCont_Button* button) const
{
    const std::vector<QTreeWidgetItem*> nodes = nodes_of(RzTreeView1, button);
    return nodes.empty() ? nullptr : nodes.front();
}

void TGroupTree::clear_tree()
{
    RzTreeView1->clear();
    root_ = new QTreeWidgetItem(RzTreeView1, {QStringLiteral("Monitor")});
}

void TGroupTree::set_groups(GroupWindows* groups)
{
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
    const group_levels& levels = groups->levels();
    for (int l = 0; l < levels.used_levels(); ++l)
        for (const group_record_s& r : levels.level(l))
            add_group_button(groups->button(r.button), groups->button(r.parent));
}

void TGroupTree::add_group_button(TCont_Button* button, TCont_Button* parent)
{
    if (!button)
        return;
    std::vector<QTreeWidgetItem*> under{root_};
    if (parent)
        under = nodes_of(RzTreeView1, parent);
    for (QTreeWidgetItem* p : under) {
        auto* node = new QTreeWidgetItem(p, {button->Caption_Text()});
        node->setData(0, kButtonRole, QVariant::fromValue<void*>(button));
    }
}

void TGroupTree::remove_group_button(TCont_Button* button)
{
    delete node_of(button);
}

void TGroupTree::rename_group_button(TCont_Button* button)
{
    if (QTreeWidgetItem* node = node_of(button))
        node->setText(0, button->Caption_Text());
}

void TGroupTree::RzTreeView1DblClick()
{
    QTreeWidgetItem* node = RzTreeView1->currentItem();
    TCont_Button* button = node_button(node);
    if (!button || !groups_)
        return;
    groups_->open_from_tree(button);
}
