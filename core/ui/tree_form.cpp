// The "Components" palette (TTreeForm) of module types.
#include "core/ui/tree_form.h"

#include "dsp/fn_library.h"

#include "core/orv.h"
#include "core/value_text.h"
#include "platform/debug_log.h"
#include "platform/text8.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>

QMimeData* encode_module_drag(int32_t type_id, int32_t catalogue_row)
{
    // The payload is both numbers in decimal with one space between: type 12 at row 3 gives "12
    // 3".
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
    // Null data, a missing format, anything other than exactly two parts, or a part text_to_int32
    // rejects returns false; the outputs are written only after both numbers parse.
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
    // With DragOnly the view only starts drags, but acceptDrops stays on, so drags passing over it
    // reach the handlers below that accept them; the drop itself is then ignored.
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

// The one format offered is the one mimeData writes.
QStringList TCatalogueView::mimeTypes() const { return {QString::fromLatin1(kModuleMimeType)}; }

QMimeData* TCatalogueView::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    if (items.isEmpty())
        return nullptr;
    // Only the first item is dragged, which is the selected one under single selection.
    const QTreeWidgetItem* it = items.first();
    return encode_module_drag(it->data(0, kTypeIdRole).toInt(), it->data(0, kCatalogueRowRole).toInt());
}

// Every drag over the palette is accepted; nothing is dropped on it.
void TCatalogueView::dragEnterEvent(QDragEnterEvent* e) { e->acceptProposedAction(); }
void TCatalogueView::dragMoveEvent(QDragMoveEvent* e) { e->acceptProposedAction(); }
void TCatalogueView::dropEvent(QDropEvent* e) { e->ignore(); }

namespace {
// The processor: a dark chip with pins on its four sides.
void draw_chip(QPainter& p)
{
    p.setPen(QColor(90, 90, 90));
    // i takes 4, 7 and 10, so each side gets three pins, from the edge to pixel 2 or from 13 to
    // 15.
    for (int i = 4; i <= 11; i += 3) {
        p.drawLine(i, 0, i, 2);
        p.drawLine(i, 13, i, 15);
        p.drawLine(0, i, 2, i);
        p.drawLine(13, i, 15, i);
    }
    p.setPen(QColor(20, 20, 20));
    p.setBrush(QColor(60, 60, 70));
    // The body is drawn after the pins, so its outline covers their inner ends.
    p.drawRect(3, 3, 9, 9);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 190, 40));
    p.drawEllipse(QPoint(6, 6), 1, 1);
}

// A group: a yellow folder.
void draw_folder(QPainter& p)
{
    p.setPen(QColor(150, 110, 20));
    p.setBrush(QColor(240, 200, 80));
    p.drawRect(1, 3, 6, 2);
    p.setBrush(QColor(250, 215, 100));
    // The body is drawn after the tab, so its top edge covers the tab's lower edge at row 5.
    p.drawRect(1, 5, 13, 9);
}

// A module: a block of `fill` with an input pin on the left and an output pin on the right.
void draw_module(QPainter& p, const QColor& fill, int inset)
{
    p.setPen(QColor(40, 40, 40));
    // `inset` shrinks the block and lengthens both pins to meet it: with inset 2 the block spans x
    // 4 to 11, and the pins span 0 to 4 and 11 to 15.
    p.drawLine(0, 8, 2 + inset, 8);
    p.drawLine(13 - inset, 8, 15, 8);
    p.setBrush(fill);
    p.drawRect(2 + inset, 2 + inset, 11 - 2 * inset, 12 - 2 * inset);
}
} // namespace

QIcon TTreeForm::make_level_icon(int level)
{
    // This is the same range that level_icon checks, so both return a null icon outside
    // 0..kMaxLevel.
    if (level < 0 || level > kMaxLevel)
        return QIcon();
    QPixmap pm(kLevelIconSize, kLevelIconSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    switch (level) {
    case 0: draw_chip(p); break;
    case 1: draw_folder(p); break;
    case 2: draw_module(p, QColor(90, 150, 230), 0); break;
    case 3: draw_module(p, QColor(90, 190, 110), 1); break;
    // Level 4 is the only value that reaches the default branch; deeper levels get a smaller block
    // (inset 0, 1, 2) in a different colour.
    default: draw_module(p, QColor(200, 120, 200), 2); break;
    }
    // Painting ends before the pixmap is handed to the icon.
    p.end();
    QIcon icon;
    // The selected entry keeps its level's picture.
    icon.addPixmap(pm, QIcon::Normal);
    icon.addPixmap(pm, QIcon::Selected);
    return icon;
}

QIcon TTreeForm::level_icon(int level) const
{
    // Reads the icons painted once in the constructor; the range check keeps the index inside the
    // array.
    return level < 0 || level > kMaxLevel ? QIcon() : level_icons_[static_cast<std::size_t>(level)];
}

// CustomizeWindowHint turns off the default decorations, leaving only the title, system menu and
// close button hints listed here.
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
    // Both views start hidden. build_catalogue_tree and show_module_tree show DSP_RTView, and no
    // method here shows M_RTView.
    DSP_RTView->hide();
    M_RTView->hide();
    // The level icons are painted once here and shared by every rebuild.
    for (int level = 0; level <= kMaxLevel; ++level)
        level_icons_[static_cast<std::size_t>(level)] = make_level_icon(level);
    resize(200, 400);
}

void TTreeForm::load_component_tree(document_kind mode, TOrv* catalogue)
{
    // A catalogue passed in takes precedence over the library's; with neither, the palette ends up
    // empty.
    TOrv* table = catalogue ? catalogue : library_ ? library_->module_catalogue.get() : nullptr;
    // Both the node list and the view are cleared before the null check, so a missing catalogue
    // leaves an empty palette rather than the previous one.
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
        // A level that does not parse drops the row from nodes_ entirely. A row whose level parses
        // but is out of range stays in nodes_ and is only left out of the view further down.
        if (!text_to_int32(table->get_str(TOrv::kCatalogue, 2), &level)) {
            // rec_no() + 1 makes the row number in the log start at 1; n.row keeps rec_no()
            // unchanged.
            platform::debug_log(QStringLiteral("Components: row %1 \"%2\": level \"%3\" is not a number")
                                    .arg(table->rec_no() + 1)
                                    .arg(platform::from_8bit(n.name),
                                         platform::from_8bit(table->get_str(TOrv::kCatalogue, 2))));
            continue;
        }
        n.level = level;
        n.flags = table->get_int(TOrv::kCatalogue, 12);
        n.type_id = table->get_int(TOrv::kCatalogue, 16);
        n.row = table->rec_no();
        nodes_.push_back(n);
    }

    // `wanted` is the flag bit for the mode: 1 for single_design, 2 for brix_system. Any other
    // kind gives 0, which matches no row and so leaves the view empty. A row with flags 3 appears
    // in both modes.
    const int wanted = mode == document_kind::single_design ? 1 : mode == document_kind::brix_system ? 2 : 0;
    // last[l] is the latest item placed at level l, and a row of level n hangs under last[n-1].
    // The set slots always form a prefix, because every write clears the deeper slots. Example:
    // levels 0, 1, 2, 1, 2 give the chip, group A, a module under A, group B, and a module under
    // B.
    std::array<QTreeWidgetItem*, kMaxLevel + 1> last{};
    for (const catalogue_node_s& n : nodes_) {
        // Rows filtered out are skipped silently, before the range check, so an out-of-range level
        // is logged only for rows the mode offers. A negative level clears every slot.
        if (!(n.flags & wanted)) {
            // Entries below a row that is not offered are not offered either.
            for (int l = std::max(n.level, 0); l <= kMaxLevel; ++l)
                last[static_cast<std::size_t>(l)] = nullptr;
            continue;
        }
        if (n.level < 0 || n.level > kMaxLevel) {
            platform::debug_log(QStringLiteral("Components: \"%1\": level %2 out of range")
                                    .arg(platform::from_8bit(n.name))
                                    .arg(n.level));
            continue;
        }
        QTreeWidgetItem* item;
        if (n.level == 0) {
            item = new QTreeWidgetItem(DSP_RTView);
        } else {
            QTreeWidgetItem* parent = last[static_cast<std::size_t>(n.level - 1)];
            // A null parent means a filtered row cleared the slot or the level jumped (for example
            // 0 to 2). Because the set slots form a prefix, every row below a skipped row is
            // skipped and logged as well.
            if (!parent) {
                platform::debug_log(QStringLiteral("Components: \"%1\": no entry of level %2 before it")
                                        .arg(platform::from_8bit(n.name))
                                        .arg(n.level - 1));
                continue;
            }
            item = new QTreeWidgetItem(parent);
        }
        item->setText(0, platform::from_8bit(n.name));
        item->setIcon(0, level_icon(n.level));
        // mimeData reads the type id and row back from these roles when the item is dragged.
        item->setData(0, kTypeIdRole, n.type_id);
        item->setData(0, kCatalogueRowRole, n.row);
        item->setData(0, kLevelRole, n.level);
        item->setData(0, kFlagsRole, n.flags);
        item->setData(0, kCatalogueNameRole, platform::from_8bit(n.name));
        last[static_cast<std::size_t>(n.level)] = item;
        // A new entry ends the deeper branches of the one before it.
        for (int l = n.level + 1; l <= kMaxLevel; ++l)
            last[static_cast<std::size_t>(l)] = nullptr;
    }
    // Every branch is opened, so all offered entries are visible after a rebuild.
    DSP_RTView->expandAll();
}

void TTreeForm::init_system_tree()
{
    M_RTView->clear();
    // These roots carry no data roles, so dragging one encodes type 0 and row 0, since toInt of an
    // empty value gives 0.
    new QTreeWidgetItem(M_RTView, QStringList(QStringLiteral("BRIX System")));
    new QTreeWidgetItem(M_RTView, QStringList(QStringLiteral("Remote")));
}

void TTreeForm::build_catalogue_tree()
{
    // With no library set and no catalogue passed, this leaves the palette empty and writes the
    // reason to the debug log.
    load_component_tree(document_kind::single_design);
    DSP_RTView->show();
}

void TTreeForm::show_module_tree()
{
    DSP_RTView->show();
    // The two views share the layout, and only one is shown at a time.
    M_RTView->hide();
}
