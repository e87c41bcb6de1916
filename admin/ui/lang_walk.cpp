/*
 * Lists the translatable components of a window, gives each a table class name and a kind through
 * one alias table, then either records their current texts into a lang_table_s (harvest) or sets
 * their texts and fonts from an IniFile (apply). Both walks take the component list from last to
 * first. Menus are followed through their actions and submenus, and tree views through every node
 * that carries a catalogue-name role. Harvest, apply and the editor's tree records all take the
 * class name and kind from lang_component, so the three stay in step.
 */
#include "admin/ui/lang_walk.h"

#include "admin/lang_files.h"
#include "core/ui/tree_form.h"
#include "platform/fonts.h"

#include <QAbstractButton>
#include <QAction>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>

#include <cmath>

namespace {

// Points counted for a widget that has no font set on itself, and for a font with neither a point
// size nor a pixel size.
constexpr int kDesignedDefaultPoints = 8;
// Converts pixels at 96 per inch to points: 0.75, so a 12-pixel font counts as 9 points.
constexpr double kPointsPerPixel = 72.0 / 96.0;

// One row of the alias table: a Qt class (or a class derived from it), optionally only for
// component names that contain `name_part`, and the class name it stands for. The first row
// that matches wins, so a class's special rows stand before its plain row.
struct lang_alias_s {
    // Matched with QObject::inherits, so a subclass of the named class matches the row too.
    const char* qt_class;
    const char* name_part; // null: any name
    const char* class_name;
    lang_kind kind;
};

// Rows are tried in order. A QLabel named "RzLabel3" meets the "RzLabel" row before "Label" and
// becomes TRzLabel. "TitleLabel" falls to the "Label" row and becomes TLabel. "Caption" falls to
// the plain row and also becomes TRzLabel. A name is tested against its class's rows from the top,
// so "RzLabelImage" becomes TImage. Name parts are matched case-sensitively anywhere in the name.
constexpr lang_alias_s kAliases[] = {
    {"TLinkLed", nullptr, "TLed", lang_kind::other},
    {"QMenuBar", nullptr, "TMainMenu", lang_kind::menu},
    {"QMenu", nullptr, "TPopupMenu", lang_kind::menu},
    {"QLabel", "Image", "TImage", lang_kind::other},
    {"QLabel", "SP_", "TRzStatusPane", lang_kind::other},
    {"QLabel", "StatusPane", "TRzStatusPane", lang_kind::other},
    {"QLabel", "ClockStatus", "TRzClockStatus", lang_kind::other},
    {"QLabel", "Marquee", "TRzMarqueeStatus", lang_kind::other},
    {"QLabel", "RzLabel", "TRzLabel", lang_kind::label},
    {"QLabel", "RzLb", "TRzLabel", lang_kind::label},
    {"QLabel", "Label", "TLabel", lang_kind::label},
    {"QLabel", nullptr, "TRzLabel", lang_kind::label},
    {"QPushButton", "RzBitBtn", "TRzBitBtn", lang_kind::button},
    {"QPushButton", "BitBtn", "TBitBtn", lang_kind::button},
    {"QPushButton", "Rz", "TRzButton", lang_kind::button},
    {"QPushButton", nullptr, "TButton", lang_kind::button},
    {"QToolButton", nullptr, "TRzToolButton", lang_kind::other},
    {"QCheckBox", nullptr, "TRzCheckBox", lang_kind::other},
    {"QRadioButton", nullptr, "TRzRadioButton", lang_kind::other},
    {"QTreeWidget", "Rz", "TRzTreeView", lang_kind::tree},
    {"QTreeWidget", nullptr, "TTreeView", lang_kind::tree},
    {"QTableWidget", nullptr, "TRzStringGrid", lang_kind::other},
    {"QComboBox", nullptr, "TRzComboBox", lang_kind::other},
    {"QLineEdit", nullptr, "TRzEdit", lang_kind::other},
    {"QPlainTextEdit", nullptr, "TRzMemo", lang_kind::other},
    {"QProgressBar", nullptr, "TRzProgressBar", lang_kind::other},
    {"QToolBar", nullptr, "TRzToolbar", lang_kind::other},
    {"QSplitter", nullptr, "TRzSplitter", lang_kind::other},
    {"QGroupBox", nullptr, "TRzGroupBox", lang_kind::other},
};

// A menu that is a submenu of another menu or of a menu bar (reached through its parent's walk).
bool is_submenu(const QMenu* menu)
{
    // associatedObjects holds the widgets that show the menu's action. If any of them is a menu or
    // a menu bar, the parent's item walk already reaches this menu, so collect leaves it out to
    // avoid listing it twice.
    for (QObject* o : menu->menuAction()->associatedObjects())
        if (qobject_cast<QMenu*>(o) || qobject_cast<QMenuBar*>(o))
            return true;
    return false;
}

// Widgets of Qt's own making (tool bar and menu bar extension buttons, the corner of a table).
bool is_qt_internal(const QObject* o)
{
    // Qt names the helper widgets it makes with the "qt_" prefix. Application widgets with that
    // prefix would be skipped too.
    return o->objectName().startsWith(QLatin1String("qt_"));
}

// Widgets of our own classes (panel controls, lamps, the palette) draw their own texts: the walk
// takes them as one component and does not enter them.
bool is_qt_class(const QObject* o)
{
    // Only the first letter of the class name decides. For example, "QFrame" is entered, while
    // "TLinkLed" is listed but its children are not walked.
    return o->metaObject()->className()[0] == 'Q';
}

// Depth-first in child order: each widget is listed before its children. Non-widget children and
// Qt's helper widgets are skipped, and a child that is a window of its own is dropped together
// with everything under it.
void collect(QObject* parent, std::vector<lang_component_s>& out)
{
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || is_qt_internal(w))
            continue;
        // Menus are tested before isWindow because a QMenu is a popup and so a window. The other
        // order would drop every popup menu. A menu is never entered here; its items are reached
        // through the menu walks.
        if (auto* menu = qobject_cast<QMenu*>(w)) {
            if (!is_submenu(menu))
                out.push_back(lang_component(menu));
            continue;
        }
        if (w->isWindow())
            continue; // a window of its own
        out.push_back(lang_component(w));
        // A menu bar is listed but not entered, because its items are reached through its actions.
        if (!qobject_cast<QMenuBar*>(w) && is_qt_class(w))
            collect(w, out);
    }
}

// Texts and names of the language table are UTF-8.
QByteArray utf8(const QString& s)
{
    return s.toUtf8();
}

// The name of a menu item: its submenu's name, else its own.
QByteArray item_name(const QAction* a)
{
    // A submenu's action is keyed by the submenu's object name when it has one. For example, an
    // unnamed action opening a menu named "FileMenu" gets the key "FileMenu".
    if (a->menu() && !a->menu()->objectName().isEmpty())
        return utf8(a->menu()->objectName());
    return utf8(a->objectName());
}

// Any object that is neither a menu bar nor a menu gives an empty list, so the menu walks do
// nothing on it.
QList<QAction*> menu_items(QObject* menu)
{
    if (auto* bar = qobject_cast<QMenuBar*>(menu))
        return bar->actions();
    if (auto* m = qobject_cast<QMenu*>(menu))
        return m->actions();
    return {};
}

// Picture labels show no text of their own.
bool is_text_label(const QObject* o)
{
    const auto* label = qobject_cast<const QLabel*>(o);
    // A label showing a pixmap or a movie counts as a picture. lang_component turns such a label's
    // kind from label to other, so its text is neither harvested nor set.
    return label && label->pixmap().isNull() && !label->movie();
}

// Only labels and abstract buttons (push, tool, check and radio buttons) give a text; every other
// widget gives an empty string.
QString widget_text(const QObject* o)
{
    if (auto* label = qobject_cast<const QLabel*>(o))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(o))
        return button->text();
    return {};
}

void set_widget_text(QObject* o, const QString& text)
{
    // An unchanged text makes no setText call.
    if (widget_text(o) == text)
        return;
    if (auto* label = qobject_cast<QLabel*>(o))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(o))
        button->setText(text);
}

// Collects the nodes in pre-order with an explicit stack, then calls fn on that list backwards.
// Children are pushed last-first so the first child is popped first. With A holding A1 and A2,
// followed by B, the pre-order is A, A1, A2, B, and fn sees B, A2, A1, A, so each node's children
// come before the node.
template <class Fn>
void for_each_tree_item_backwards(QTreeWidget* tree, Fn fn)
{
    // Every node, the last first.
    std::vector<QTreeWidgetItem*> nodes;
    std::vector<QTreeWidgetItem*> stack;
    for (int i = tree->topLevelItemCount(); i-- > 0;)
        stack.push_back(tree->topLevelItem(i));
    while (!stack.empty()) {
        QTreeWidgetItem* n = stack.back();
        stack.pop_back();
        nodes.push_back(n);
        for (int i = n->childCount(); i-- > 0;)
            stack.push_back(n->child(i));
    }
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        fn(*it);
}

QByteArray node_entry(const QTreeWidgetItem* node)
{
    return utf8(node->data(0, kCatalogueNameRole).toString());
}

// A node with no data in the catalogue-name role has no entry and is skipped by both walks.
bool has_entry(const QTreeWidgetItem* node)
{
    return node->data(0, kCatalogueNameRole).isValid();
}

// Records items from the last to the first. Separators and unnamed items are not recorded, but an
// unnamed item's submenu is still walked. A key already in the section is left alone, so the first
// item met keeps it. Submenu items go into the same window section and class name as the top menu.
void harvest_menu(lang_table_s& table, QObject* menu, const QByteArray& section, uint8_t dynamic,
                  const QByteArray& class_name)
{
    const QList<QAction*> items = menu_items(menu);
    for (qsizetype i = items.size(); i-- > 0;) {
        QAction* a = items[i];
        if (a->isSeparator())
            continue;
        const QByteArray name = item_name(a);
        if (!name.isEmpty() && !table.item(section, name))
            lang_add_item(table.items, section, name, utf8(a->text()), class_name, dynamic, 1);
        if (a->menu())
            harvest_menu(table, a->menu(), section, dynamic, class_name);
    }
}

// Sets an item's caption only when the file has its key and the text differs, so a missing key
// keeps the current caption. Submenus are walked into the same section.
void apply_menu(const IniFile& ini, QObject* menu, const QByteArray& section)
{
    const QList<QAction*> items = menu_items(menu);
    for (qsizetype i = items.size(); i-- > 0;) {
        QAction* a = items[i];
        if (a->isSeparator())
            continue;
        const QByteArray name = item_name(a);
        if (!name.isEmpty())
            if (std::optional<QByteArray> text = ini.value(section, name))
                if (a->text() != QString::fromUtf8(*text))
                    a->setText(QString::fromUtf8(*text));
        if (a->menu())
            apply_menu(ini, a->menu(), section);
    }
}

bool is_pixel_sized(const QWidget* w)
{
    // WA_SetFont means the font was set on the widget itself. A pixel size above 0 means that font
    // is sized in pixels rather than points.
    return w->testAttribute(Qt::WA_SetFont) && w->font().pixelSize() > 0;
}

void apply_font(const IniFile& ini, QWidget* w)
{
    QFont f = w->font();
    bool changed = false;
    if (std::optional<QByteArray> face = ini.value(kLangGlobeSection, kLangFontTypeKey)) {
        const QString family = QString::fromUtf8(*face);
        const QString installed =
            QFontDatabase::families().contains(family) ? family : platform::stand_in_family(family);
        // An empty face in the file leaves the family as it is.
        if (!family.isEmpty() && f.family() != installed) {
            f.setFamily(installed);
            changed = true;
        }
    }
    if (std::optional<int> size = ini.int_value(kLangGlobeSection, kLangFontSizeKey)) {
        const int now = lang_designed_points(w);
        const int next = lang_adjust_font_size(now, *size);
        if (next != now) {
            if (is_pixel_sized(w))
                f.setPixelSize(platform::points_to_pixels(next));
            else
                f.setPointSize(next);
            changed = true;
        }
    }
    if (changed)
        w->setFont(f);
}

} // namespace

// Takes the first alias row whose class the object inherits and whose name part, if any, occurs in
// the object name. For example, a QPushButton named "RzBitBtn1" becomes TRzBitBtn with kind
// button. With no matching row, Qt's own class name is kept with kind other, so "QSlider" stays
// "QSlider" and is never translated.
lang_component_s lang_component(QObject* object)
{
    lang_component_s c;
    c.object = object;
    c.name = utf8(object->objectName());
    for (const lang_alias_s& a : kAliases) {
        if (!object->inherits(a.qt_class))
            continue;
        if (a.name_part && !c.name.contains(a.name_part))
            continue;
        c.class_name = a.class_name;
        c.kind = a.kind;
        if (c.kind == lang_kind::label && !is_text_label(object))
            c.kind = lang_kind::other;
        return c;
    }
    c.class_name = object->metaObject()->className();
    return c;
}

std::vector<lang_component_s> lang_window_components(QWidget* window)
{
    std::vector<lang_component_s> out;
    collect(window, out);
    return out;
}

QByteArray lang_window_section(const QWidget* window)
{
    return utf8(window->objectName());
}

bool lang_window_is_dynamic(const QWidget* window)
{
    // Compares the exact class name, so a subclass of a listed class does not count as run-time.
    static const char* const kRunTimeWindows[] = {"TDSPDForm", "TMDForm",   "TImageForm", "TACT_Form",
                                                  "TEidt_Form", "TAdd_Form", "TDele_Form", "TFont_Form"};
    for (const char* c : kRunTimeWindows)
        if (qstrcmp(window->metaObject()->className(), c) == 0)
            return true;
    return false;
}

const QList<QByteArray>& lang_skip_components()
{
    // Its text is set to the selected grid column's header, so there is no fixed text to record.
    static const QList<QByteArray> names = {"Lng_RzLabel"};
    return names;
}

const QList<QByteArray>& lang_skip_forms()
{
    static const QList<QByteArray> names = {"DataModuleADO", "DebugForm",   "DebugForm1", "MDForm",    "COM_Form",
                                            "LogoForm",      "MSGForm",     "EQGrp_Form", "SmallForm", "ComponentForm"};
    return names;
}

// A widget without its own font counts as the default 8. Otherwise the point size is used, or the
// pixel size converted and rounded to the nearest point: 11 pixels is 8.25 points, giving 8, and
// 13 pixels is 9.75, giving 10.
int lang_designed_points(const QWidget* widget)
{
    if (!widget->testAttribute(Qt::WA_SetFont))
        return kDesignedDefaultPoints;
    const QFont f = widget->font();
    if (f.pointSize() > 0)
        return f.pointSize();
    if (f.pixelSize() > 0)
        return static_cast<int>(std::lround(f.pixelSize() * kPointsPerPixel));
    return kDesignedDefaultPoints;
}

// A window with no object name has no section and records nothing. Unnamed components and those on
// the skip list are passed over. Labels in "BoxForm" are kept out, and other labels are handled
// like buttons. The editor's own tree is not harvested, and kind other records nothing.
void lang_harvest_window(lang_table_s& table, QWidget* window, uint8_t dynamic)
{
    const QByteArray section = lang_window_section(window);
    if (section.isEmpty())
        return;
    const bool labels_kept = section == kLangLabelsKeptForm;
    const std::vector<lang_component_s> components = lang_window_components(window);
    for (auto it = components.rbegin(); it != components.rend(); ++it) {
        const lang_component_s& c = *it;
        if (c.name.isEmpty() || lang_skip_components().contains(c.name))
            continue;
        switch (c.kind) {
        case lang_kind::menu:
            harvest_menu(table, c.object, section, dynamic, c.class_name);
            break;
        case lang_kind::label:
            if (labels_kept)
                break;
            [[fallthrough]];
        case lang_kind::button:
            if (!table.item(section, c.name))
                lang_add_item(table.items, section, c.name, utf8(widget_text(c.object)), c.class_name, dynamic, 1);
            break;
        case lang_kind::tree:
            if (c.name == "Lng_RzTreeView")
                break;
            // Kind tree comes only from the QTreeWidget alias rows, so the cast matches the
            // object.
            for_each_tree_item_backwards(static_cast<QTreeWidget*>(c.object), [&](QTreeWidgetItem* node) {
                if (has_entry(node) && !table.item(section, node_entry(node)))
                    lang_add_item(table.items, section, node_entry(node), utf8(node->text(0)), c.class_name, dynamic, 1);
            });
            break;
        case lang_kind::other:
            break;
        }
    }
}

// Unlike the harvest, an unnamed label or button still gets the file's font; only its text needs a
// name. A tree view is skipped only when all_windows is set.
void lang_apply_to_window(const IniFile& ini, QWidget* window, const QByteArray& section, bool all_windows)
{
    const bool labels_kept = section == kLangLabelsKeptForm;
    const std::vector<lang_component_s> components = lang_window_components(window);
    for (auto it = components.rbegin(); it != components.rend(); ++it) {
        const lang_component_s& c = *it;
        switch (c.kind) {
        case lang_kind::menu:
            if (!c.name.isEmpty())
                apply_menu(ini, c.object, section);
            break;
        case lang_kind::label:
            if (labels_kept)
                break;
            [[fallthrough]];
        case lang_kind::button: {
            auto* w = static_cast<QWidget*>(c.object);
            if (!c.name.isEmpty())
                if (std::optional<QByteArray> text = ini.value(section, c.name))
                    set_widget_text(w, QString::fromUtf8(*text));
            // Runs whether or not a text key was found.
            apply_font(ini, w);
            break;
        }
        case lang_kind::tree:
            if (all_windows && (c.name == "Lng_RzTreeView" || c.name == "RzTreeView1"))
                break;
            for_each_tree_item_backwards(static_cast<QTreeWidget*>(c.object), [&](QTreeWidgetItem* node) {
                if (!has_entry(node))
                    return;
                if (std::optional<QByteArray> text = ini.value(section, node_entry(node)))
                    if (node->text(0) != QString::fromUtf8(*text))
                        node->setText(0, QString::fromUtf8(*text));
            });
            break;
        case lang_kind::other:
            break;
        }
    }
}
