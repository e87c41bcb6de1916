#include "core/ui/tree_form.h"

#include "dsp/fn_library.h"

#include "core/orv.h"
#include "core/value_text.h"
#include "platform/debug_log.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QVBoxLayout>

#include <algorithm>

QMimeData* encode_module_drag(int32_t type_id, int32_t catalogue_row)
{
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kModuleMimeType),
                  QByteArray::number(type_id) + ' ' + QByteArray::number(catalogue_row));
    return data;
}

bool decode_module_drag(const QMimeData* data, int32_t* type_id, int32_t* catalogue_row)
{
    if (!data || !data->hasFormat(QString::fromLatin1(kModuleMimeType)))
        return false;
    const QList<QByteArray> parts = data->data(QString::fromLatin1(kModuleMimeType)).split(' ');
    int32_t id = 0;
    int32_t row = 0;
    if (parts.size() != 2 || !text_to_int32(parts[0], &id) || !text_to_int32(parts[1], &row))
        return false;
    *type_id = id;
    *catalogue_row = row;
    return true;
}

TCatalogueView::TCatalogueView(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

QStringList TCatalogueView::mimeTypes() const { return {QString::fromLatin1(kModuleMimeType)}; }

QMimeData* TCatalogueView::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    if (items.isEmpty())
        return nullptr;
    const QTreeWidgetItem* it = items.first();
    return encode_module_drag(it->data(0, kTypeIdRole).toInt(), it->data(0, kCatalogueRowRole).toInt());
}

// Every drag over the palette is accepted; nothing is dropped on it.
void TCatalogueView::dragEnterEvent(QDragEnterEvent* e) { e->acceptProposedAction(); }
void TCatalogueView::dragMoveEvent(QDragMoveEvent* e) { e->acceptProposedAction(); }
void TCatalogueView::dropEvent(QDropEvent* e) { e->ignore(); }

TTreeForm::TTreeForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TreeForm"));
    setWindowTitle(QStringLiteral("Components"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    DSP_RTView = new TCatalogueView(this);
    DSP_RTView->setObjectName(QStringLiteral("DSP_RTView"));
    M_RTView = new TCatalogueView(this);
    M_RTView->setObjectName(QStringLiteral("M_RTView"));
    layout->addWidget(DSP_RTView);
    layout->addWidget(M_RTView);
    DSP_RTView->hide();
    M_RTView->hide();
    resize(200, 400);
}

void TTreeForm::load_component_tree(document_kind mode, TOrv* catalogue)
{
    TOrv* table = catalogue ? catalogue : library_ ? library_->module_catalogue.get() : nullptr;
    nodes_.clear();
    DSP_RTView->clear();
    if (!table) {
        platform::debug_log(QStringLiteral("Components: no module catalogue"));
        return;
    }
    table->kind = TOrv::kCatalogue;
    for (table->first(); !table->end_record(); table->next()) {
        catalogue_node_s n;
        n.name = table->get_str(TOrv::kCatalogue, 1);
        int32_t level = 0;
        if (!text_to_int32(table->get_str(TOrv::kCatalogue, 2), &level)) {
            platform::debug_log(QStringLiteral("Components: row %1 \"%2\": level \"%3\" is not a number")
                                    .arg(table->rec_no() + 1)
                                    .arg(QString::fromLatin1(n.name),
                                         QString::fromLatin1(table->get_str(TOrv::kCatalogue, 2))));
            continue;
        }
        n.level = level;
        n.flags = table->get_int(TOrv::kCatalogue, 12);
        n.type_id = table->get_int(TOrv::kCatalogue, 16);
        n.row = table->rec_no();
        nodes_.push_back(n);
    }

    const int wanted = mode == document_kind::single_design ? 1 : mode == document_kind::brix_system ? 2 : 0;
    std::array<QTreeWidgetItem*, kMaxLevel + 1> last{};
    for (const catalogue_node_s& n : nodes_) {
        if (!(n.flags & wanted)) {
            // Entries below a row that is not offered are not offered either.
            for (int l = std::max(n.level, 0); l <= kMaxLevel; ++l)
                last[static_cast<std::size_t>(l)] = nullptr;
            continue;
        }
        if (n.level < 0 || n.level > kMaxLevel) {
            platform::debug_log(QStringLiteral("Components: \"%1\": level %2 out of range")
                                    .arg(QString::fromLatin1(n.name))
                                    .arg(n.level));
            continue;
        }
        QTreeWidgetItem* item;
        if (n.level == 0) {
            item = new QTreeWidgetItem(DSP_RTView);
        } else {
            QTreeWidgetItem* parent = last[static_cast<std::size_t>(n.level - 1)];
            if (!parent) {
                platform::debug_log(QStringLiteral("Components: \"%1\": no entry of level %2 before it")
                                        .arg(QString::fromLatin1(n.name))
                                        .arg(n.level - 1));
                continue;
            }
            item = new QTreeWidgetItem(parent);
        }
        item->setText(0, QString::fromLatin1(n.name));
        item->setData(0, kTypeIdRole, n.type_id);
        item->setData(0, kCatalogueRowRole, n.row);
        item->setData(0, kLevelRole, n.level);
        item->setData(0, kFlagsRole, n.flags);
        last[static_cast<std::size_t>(n.level)] = item;
        // A new entry ends the deeper branches of the one before it.
        for (int l = n.level + 1; l <= kMaxLevel; ++l)
            last[static_cast<std::size_t>(l)] = nullptr;
    }
    DSP_RTView->expandAll();
}

void TTreeForm::init_system_tree()
{
    M_RTView->clear();
    new QTreeWidgetItem(M_RTView, QStringList(QStringLiteral("BRIX System")));
    new QTreeWidgetItem(M_RTView, QStringList(QStringLiteral("Remote")));
}

void TTreeForm::build_catalogue_tree()
{
    load_component_tree(document_kind::single_design);
    DSP_RTView->show();
}

void TTreeForm::show_module_tree()
{
    DSP_RTView->show();
    M_RTView->hide();
}
