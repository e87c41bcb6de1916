#pragma once
// The language table: every translatable text of the windows (one item per menu item, label,
// button and palette node), its translation in each user-defined language, and the list of
// languages with their fonts. Texts are 8-bit, as the table file keeps them.
//
// The lists keep the order of the original rings: the list operations insert new records at
// the front (the newest language is the first language; harvested items stand in reverse
// harvest order), the file reader appends at the back, so saving and loading keep every order.
#include <QByteArray>

#include <cstdint>
#include <list>

// The name of the designed texts; never a language entry.
inline constexpr const char* kDefaultLanguage = "Default";

// One translation of an item.
struct lang_text_s {
    QByteArray language;
    QByteArray text;
};

// One translatable text.
struct lang_item_s {
    std::list<lang_text_s> texts; // one per language
    uint8_t dynamic = 0;          // 1: the text's window is made at run time
    int32_t type = 1;             // matched against the type of the editor's tree nodes
    QByteArray form;              // window name: the section of the language file
    QByteArray key;               // component or menu item name, or the catalogue entry of a node
    QByteArray default_text;      // the text as designed
    QByteArray class_name;        // class of the component (of the menu for a menu item)

    // The first translation in `language`, or null.
    lang_text_s* text_in(const QByteArray& language);
    const lang_text_s* text_in(const QByteArray& language) const;
};

// One language.
struct lang_entry_s {
    QByteArray name;
    QByteArray font_name;
    int32_t font_size = 0; // 8 ("Small") or 10 ("Large") once set in the font dialog
};

// The data of one node of the editor's tree.
struct lang_tree_data_s {
    QByteArray node_name;   // "All Items", "Frames" or the window name
    QByteArray search_name; // the same, or the component class name
    int32_t type = 1;       // 0 for "All Items"
    int32_t level = 0;      // 0 "All Items", 1 "Frames", 2 window, 3 component kind
};

// The table state the language editor keeps and "LangSet.Dat" stores.
struct lang_table_s {
    uint8_t auto_save = 0;
    QByteArray default_font_name;
    int32_t default_font_size = 0;
    QByteArray current_language = kDefaultLanguage;
    std::list<lang_entry_s> languages;
    std::list<lang_item_s> items;

    // The first language entry of that name, or null.
    lang_entry_s* language(const QByteArray& name);
    const lang_entry_s* language(const QByteArray& name) const;
    bool language_exists(const QByteArray& name) const { return language(name) != nullptr; }
    // The first item of that window and key, or null.
    lang_item_s* item(const QByteArray& form, const QByteArray& key);
    // Empties the table: no language, no item, current "Default", auto save off.
    void clear();
};

// Creates an item with no translation and inserts it at the front.
lang_item_s& lang_add_item(std::list<lang_item_s>& items, const QByteArray& form, const QByteArray& key,
                           const QByteArray& default_text, const QByteArray& class_name, uint8_t dynamic,
                           int32_t type);
// Gives every item a translation in `name` equal to its default text (at the front of its
// texts), then puts the language at the front of the list. The caller checks the name is new.
void lang_add_language(std::list<lang_item_s>& items, std::list<lang_entry_s>& languages, const QByteArray& name,
                       const QByteArray& font_name, int32_t font_size);
// Removes each item's first translation in `name`, then the first entry of that name; a
// language that does not exist changes nothing.
void lang_delete_language(std::list<lang_item_s>& items, std::list<lang_entry_s>& languages, const QByteArray& name);
// Renames each item's first translation in `old_name` and the first entry of that name.
void lang_rename_language(std::list<lang_item_s>& items, std::list<lang_entry_s>& languages,
                          const QByteArray& old_name, const QByteArray& new_name);
// Creates a tree-data record at the front and returns it.
lang_tree_data_s& lang_add_tree_data(std::list<lang_tree_data_s>& tree_data, const QByteArray& node_name,
                                     const QByteArray& search_name, int32_t level, int32_t type);

// The font size a control of size `control_size` takes in a language of size `language_size`:
// a language of 8 turns 10 into 8 and 16 into 14, one of 10 turns 8 into 10 and 14 into 16,
// any other language size gives 8.
int lang_adjust_font_size(int control_size, int language_size);
