#pragma once
// The walks of the language editor over real windows: which components are translatable and
// under which class names, the harvest that records their texts in the language table, and
// the apply that sets their texts and fonts from a language file.
//
// A window's components are its widgets (not those of windows it holds, nor the insides of
// widgets of our own classes, which draw their own texts), its menu bar and its popup menus, in
// creation order. Menu items are the actions of a menu, named by their object
// name (a submenu by its menu's object name). The class names are those the language table
// and its tree show: one alias table maps the Qt classes (and, where one Qt class stands for
// several, the component name's kind prefix) to them.
#include "admin/lang_ini.h"
#include "admin/lang_table.h"

#include <QByteArray>
#include <QFont>
#include <QList>

#include <vector>

class QObject;
class QWidget;

// What the language walks do with a component.
enum class lang_kind {
    other, // kept as it is
    menu,  // every item's caption
    label, // text, font face and size
    button,
    tree, // every node with a catalogue entry
};

struct lang_component_s {
    QObject* object = nullptr;
    QByteArray name;       // component name
    QByteArray class_name; // class name as the language table keeps it
    lang_kind kind = lang_kind::other;
};

// The class name and kind of one component.
lang_component_s lang_component(QObject* object);
// The components of a window, first to last.
std::vector<lang_component_s> lang_window_components(QWidget* window);
// The section of a window: its component name.
QByteArray lang_window_section(const QWidget* window);
// Whether items of this window class are made at run time (the language table's `dynamic`).
bool lang_window_is_dynamic(const QWidget* window);

// Windows whose labels are neither harvested nor translated.
inline constexpr const char* kLangLabelsKeptForm = "BoxForm";
// Component names never harvested.
const QList<QByteArray>& lang_skip_components();
// Window names left out of the editor's tree.
const QList<QByteArray>& lang_skip_forms();

// The size of a font in the designed points: a widget that keeps the program's font counts as
// the designed 8 points, a font sized in pixels counts as its points at 96 pixels per inch.
int lang_designed_points(const QWidget* widget);

// Records the texts of one window (last component to first; a window and key already in the
// table is not recorded twice): menu items, labels (not in "BoxForm"), buttons and the nodes of
// tree views that carry a catalogue entry.
void lang_harvest_window(lang_table_s& table, QWidget* window, uint8_t dynamic);

// Translates one window from a language file, reading its texts from `section`: a key missing
// keeps the text, a missing "FontType" the face and a missing "FontSize" the size. With
// `all_windows` the tree views "Lng_RzTreeView" and "RzTreeView1" are left out. Menu items
// without a name are passed over.
void lang_apply_to_window(const IniFile& ini, QWidget* window, const QByteArray& section, bool all_windows);
