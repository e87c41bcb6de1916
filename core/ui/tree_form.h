#pragma once
// "Components": the palette from which module types are dragged onto a design. It shows the
// module catalogue as a tree shaped by the catalogue's level column, filtered by the kind of
// the open document. Created once at start (the shell's `TreeForm`).
#include "core/design_context.h"

#include <QByteArray>
#include <QIcon>
#include <QTreeWidget>
#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

class ModuleLibrary;
class QMimeData;
class TOrv;

// One catalogue row as the palette keeps it.
struct catalogue_node_s {
    QByteArray name;       // column 1
    int32_t level = 0;     // column 2
    int32_t flags = 0;     // column 12: bit 0 single-processor design, bit 1 BRIX system
    int32_t type_id = 0;   // column 16
    int32_t row = 0;       // row number in the catalogue
};

// Data roles of a palette item.
inline constexpr int kTypeIdRole = Qt::UserRole;
inline constexpr int kCatalogueRowRole = Qt::UserRole + 1;
inline constexpr int kLevelRole = Qt::UserRole + 2;
inline constexpr int kFlagsRole = Qt::UserRole + 3;
// The name of the catalogue entry of an item (its text as designed; the language files key the
// item's translated text by it).
inline constexpr int kCatalogueNameRole = Qt::UserRole + 4;

// Mime type of a module dragged from the palette; the payload is "<type id> <catalogue row>".
inline constexpr const char* kModuleMimeType = "application/x-tessaly-module";
QMimeData* encode_module_drag(int32_t type_id, int32_t catalogue_row);
bool decode_module_drag(const QMimeData* data, int32_t* type_id, int32_t* catalogue_row);

// Tree view of the palette: dragging an entry carries its type id and catalogue row.
class TCatalogueView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TCatalogueView(QWidget* parent = nullptr);

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
};

class TTreeForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxLevel = 4;
    static constexpr int kLevelIconSize = 16;

    // The picture of a tree level 0 to 4 (drawn here: the processor at the root, a folder for
    // a group, module blocks below); the same picture when the entry is selected. A null icon
    // outside 0..4.
    static QIcon make_level_icon(int level);
    // The pictures of levels 0 to 4 as the palette's entries carry them.
    QIcon level_icon(int level) const;

    explicit TTreeForm(QWidget* parent = nullptr);

    // The module library whose catalogue the palette shows (set by the shell).
    void set_library(ModuleLibrary* library) { library_ = library; }

    // Rebuilds the module entries of DSP_RTView from the library's module catalogue (or
    // `catalogue` when given) for a single-processor design or a BRIX system. The view is
    // emptied first, so a rebuild never duplicates entries. Rows whose level is not 0..4 or has
    // no parent entry are skipped (written to the debug log).
    void load_component_tree(document_kind mode, TOrv* catalogue = nullptr);
    // Builds the two roots "BRIX System" and "Remote" of M_RTView.
    void init_system_tree();
    // Start-up: builds the single-processor palette and shows its view.
    void build_catalogue_tree();
    // A design window came to the front: the module tree shows, the system tree hides.
    void show_module_tree();

    // The catalogue rows read by the last rebuild, in catalogue order.
    const std::vector<catalogue_node_s>& catalogue_nodes() const { return nodes_; }

    TCatalogueView* DSP_RTView;
    TCatalogueView* M_RTView;

private:
    std::vector<catalogue_node_s> nodes_;
    std::array<QIcon, kMaxLevel + 1> level_icons_;
    ModuleLibrary* library_ = nullptr;
};
