/*
 * Lookups and edits on the language table's lists. Lookups compare bytes exactly, with case, and
 * return the first match or null. The edit functions act on the item and language lists passed in
 * and add at the front; delete and rename touch only each item's first matching translation and
 * the first entry of that name. Adding and deleting a language change every item's translations
 * together with the language list.
 */
#include "admin/lang_table.h"

#include <algorithm>

lang_text_s* lang_item_s::text_in(const QByteArray& language)
{
    auto it = std::find_if(texts.begin(), texts.end(), [&](const lang_text_s& t) { return t.language == language; });
    return it == texts.end() ? nullptr : &*it;
}

const lang_text_s* lang_item_s::text_in(const QByteArray& language) const
{
    return const_cast<lang_item_s*>(this)->text_in(language);
}

lang_entry_s* lang_table_s::language(const QByteArray& name)
{
    auto it = std::find_if(languages.begin(), languages.end(), [&](const lang_entry_s& l) { return l.name == name; });
    return it == languages.end() ? nullptr : &*it;
}

const lang_entry_s* lang_table_s::language(const QByteArray& name) const
{
    return const_cast<lang_table_s*>(this)->language(name);
}

lang_item_s* lang_table_s::item(const QByteArray& form, const QByteArray& key)
{
    auto it = std::find_if(items.begin(), items.end(),
                           [&](const lang_item_s& i) { return i.form == form && i.key == key; });
    return it == items.end() ? nullptr : &*it;
}

// Assigning a fresh value resets current_language to kDefaultLanguage and auto_save to 0 through
// the member initializers.
void lang_table_s::clear()
{
    *this = lang_table_s{};
}

lang_item_s& lang_add_item(std::list<lang_item_s>& items, const QByteArray& form, const QByteArray& key,
                           const QByteArray& default_text, const QByteArray& class_name, uint8_t dynamic, int32_t type)
{
    lang_item_s item;
    item.form = form;
    item.key = key;
    item.default_text = default_text;
    item.class_name = class_name;
    item.dynamic = dynamic;
    item.type = type;
    // The reference stays valid while the item is in the list, as std::list does not move its
    // elements.
    items.push_front(std::move(item));
    return items.front();
}

void lang_add_language(std::list<lang_item_s>& items, std::list<lang_entry_s>& languages, const QByteArray& name,
                       const QByteArray& font_name, int32_t font_size)
{
    // Each new translation starts as a copy of the item's default text and goes to the front, so
    // text_in finds it first.
    for (lang_item_s& item : items)
        item.texts.push_front(lang_text_s{name, item.default_text});
    languages.push_front(lang_entry_s{name, font_name, font_size});
}

void lang_delete_language(std::list<lang_item_s>& items, std::list<lang_entry_s>& languages, const QByteArray& name)
{
    for (lang_item_s& item : items) {
        auto it = std::find_if(item.texts.begin(), item.texts.end(),
                               [&](const lang_text_s& t) { return t.language == name; });
        // Only the first translation of that name is removed; any duplicates remain.
        if (it != item.texts.end())
            item.texts.erase(it);
    }
    auto it = std::find_if(languages.begin(), languages.end(), [&](const lang_entry_s& l) { return l.name == name; });
    if (it != languages.end())
        languages.erase(it);
}

void lang_rename_language(std::list<lang_item_s>& items, std::list<lang_entry_s>& languages,
                          const QByteArray& old_name, const QByteArray& new_name)
{
    for (lang_item_s& item : items)
        if (lang_text_s* t = item.text_in(old_name))
            t->language = new_name;
    for (lang_entry_s& l : languages)
        if (l.name == old_name) {
            l.name = new_name;
            // Only the first entry of that name is renamed.
            break;
        }
}

lang_tree_data_s& lang_add_tree_data(std::list<lang_tree_data_s>& tree_data, const QByteArray& node_name,
                                     const QByteArray& search_name, int32_t level, int32_t type)
{
    // The braces follow the struct's field order (type, then level), which differs from the
    // parameter order.
    tree_data.push_front(lang_tree_data_s{node_name, search_name, type, level});
    return tree_data.front();
}

int lang_adjust_font_size(int control_size, int language_size)
{
    // E.g. a language size of 8 with a control of 10 gives 8, and with 12 leaves 12.
    if (language_size == 8) {
        if (control_size == 10)
            return 8;
        if (control_size == 16)
            return 14;
        return control_size;
    }
    if (language_size == 10) {
        if (control_size == 8)
            return 10;
        if (control_size == 14)
            return 16;
        return control_size;
    }
    // Any language size other than 8 or 10, such as an unset 0, gives 8 whatever the control's
    // size.
    return 8;
}
