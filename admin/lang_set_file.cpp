/*
 * Encodes a language table in the LangSet.Dat byte layout and decodes it back. write_lang_set
 * emits the fields in one fixed order, and read_lang_set must read them in exactly that order
 * through LangSetReader. The reader keeps the first failure with its offset and turns every later
 * read into a no-op. Only when the whole file parses and ends exactly are the texts recoded to
 * UTF-8 and moved into the caller's table.
 */
#include "admin/lang_set_file.h"

#include "admin/lang_names.h"
#include "platform/binio.h"
#include "platform/native_files.h"
#include "platform/text8.h"

namespace {

// Smallest encodings of the records, to bound a count by the bytes left.
constexpr qsizetype kMinLanguageBytes = 4 + 4 + 4;             // name, font name, size
// Each string takes at least its four-byte length: 16 bytes for the four strings, 1 for the flag,
// 4 for the type and 4 for the translation count, 25 in all.
constexpr qsizetype kMinItemBytes = 4 * 4 + 1 + 4 + 4;        // four strings, dynamic, type, count
constexpr qsizetype kMinTranslationBytes = 4 + 4;             // language, text

void put_string(QByteArray& out, const QByteArray& s)
{
    platform::put_i32le(out, static_cast<int32_t>(s.size()));
    out.append(s);
}

// Calls fn on every text of a table.
template <class Fn>
void for_each_text(lang_table_s& t, Fn fn)
{
    // Visits the default font name, the current language, each language's name and font name, and
    // each item's four strings and translations; sizes and flags are not texts.
    fn(t.default_font_name);
    fn(t.current_language);
    for (lang_entry_s& l : t.languages) {
        fn(l.name);
        fn(l.font_name);
    }
    for (lang_item_s& item : t.items) {
        for (QByteArray* s : {&item.form, &item.key, &item.default_text, &item.class_name})
            fn(*s);
        for (lang_text_s& text : item.texts) {
            fn(text.language);
            fn(text.text);
        }
    }
}

// Texts are kept as UTF-8; a file whose texts are not all valid UTF-8 was written by an older
// installation in Windows-ANSI, and all its texts are read that way.
void texts_to_utf8(lang_table_s& t)
{
    bool utf8 = true;
    // One invalid text anywhere decides for the whole table, so a table is never decoded half one
    // way and half the other.
    for_each_text(t, [&utf8](QByteArray& s) { utf8 = utf8 && platform::is_valid_utf8(s); });
    if (!utf8)
        for_each_text(t, [](QByteArray& s) { s = platform::from_8bit(s).toUtf8(); });
}

class LangSetReader {
public:
    LangSetReader(const QByteArray& bytes, lang_file_error_s& error) : in_(bytes), error_(error) {}

    // Records only the first failure, with the reader's position at it; later failures keep that
    // error. It returns false so callers can return it directly.
    bool fail(const QString& what)
    {
        if (ok_) {
            error_.message = what;
            error_.offset = in_.pos();
        }
        ok_ = false;
        return false;
    }
    bool ok() const { return ok_; }

    bool string(QByteArray& out, const char* what)
    {
        // After a failure every read returns false and leaves out untouched, so a sequence of
        // reads needs no check between calls.
        if (!ok_)
            return false;
        if (in_.remaining() < 4)
            return fail(QStringLiteral("The file ends inside %1.").arg(QLatin1String(what)));
        const int32_t n = in_.i32();
        // Checked against the bytes left before any are taken: with 10 bytes left, a length of 11
        // or -1 fails.
        if (n < 0 || n > in_.remaining())
            return fail(QStringLiteral("The length %1 of %2 does not fit the file.").arg(n).arg(QLatin1String(what)));
        out = in_.bytes(n);
        return true;
    }
    bool i32(int32_t& out, const char* what)
    {
        if (!ok_)
            return false;
        if (in_.remaining() < 4)
            return fail(QStringLiteral("The file ends inside %1.").arg(QLatin1String(what)));
        out = in_.i32();
        return true;
    }
    bool u8(uint8_t& out, const char* what)
    {
        if (!ok_)
            return false;
        if (in_.remaining() < 1)
            return fail(QStringLiteral("The file ends inside %1.").arg(QLatin1String(what)));
        out = in_.u8();
        return true;
    }
    // A count whose records, each at least `min_bytes`, fit the bytes left.
    bool count(int32_t& out, qsizetype min_bytes, const char* what)
    {
        if (!i32(out, what))
            return false;
        // Dividing the bytes left by min_bytes bounds the count without a multiplication that
        // could overflow: 50 bytes and a minimum of 12 allow at most 4 records. This keeps the
        // loops below bounded by the file's size.
        if (out < 0 || static_cast<qsizetype>(out) > in_.remaining() / min_bytes)
            return fail(QStringLiteral("The %1 %2 does not fit the file.").arg(QLatin1String(what)).arg(out));
        return true;
    }
    bool at_end() const { return in_.at_end(); }

private:
    platform::ByteReader in_;
    lang_file_error_s& error_;
    bool ok_ = true;
};

// The name is shown through utf8_from_text_file, so a Windows-ANSI name still displays. The
// failure goes through the reader, so an earlier error stays.
bool file_name_ok(LangSetReader& r, const QByteArray& name)
{
    if (lang_name_safe_for_file(name))
        return true;
    return r.fail(QStringLiteral("The language name \"%1\" cannot be a file name.").arg(QString::fromUtf8(platform::utf8_from_text_file(name))));
}

} // namespace

QByteArray write_lang_set(const lang_table_s& table)
{
    QByteArray out;
    // The order of fields here must match read_lang_set field for field; the file has no header or
    // version.
    platform::put_u8(out, table.auto_save);
    put_string(out, table.default_font_name);
    platform::put_i32le(out, table.default_font_size);
    put_string(out, table.current_language);
    // Counts and lengths are written as int32; the reader refuses negative ones.
    platform::put_i32le(out, static_cast<int32_t>(table.languages.size()));
    for (const lang_entry_s& l : table.languages) {
        put_string(out, l.name);
        put_string(out, l.font_name);
        platform::put_i32le(out, l.font_size);
    }
    platform::put_i32le(out, static_cast<int32_t>(table.items.size()));
    for (const lang_item_s& item : table.items) {
        put_string(out, item.form);
        put_string(out, item.key);
        put_string(out, item.default_text);
        put_string(out, item.class_name);
        platform::put_u8(out, item.dynamic);
        platform::put_i32le(out, item.type);
        platform::put_i32le(out, static_cast<int32_t>(item.texts.size()));
        for (const lang_text_s& t : item.texts) {
            put_string(out, t.language);
            put_string(out, t.text);
        }
    }
    return out;
}

bool read_lang_set(const QByteArray& bytes, lang_table_s& table, lang_file_error_s& error)
{
    // Emptied first so that a failed read leaves the table empty; the result is built in t and
    // moved in only on success.
    table.clear();
    lang_table_s t;
    t.current_language.clear();
    LangSetReader r(bytes, error);
    r.u8(t.auto_save, "the auto-save flag");
    // Any nonzero flag byte is stored as 1.
    t.auto_save = t.auto_save ? 1 : 0;
    r.string(t.default_font_name, "the default font name");
    r.i32(t.default_font_size, "the default font size");
    // The current language may be exactly "Default" (same case); any other must pass the file-name
    // check.
    if (r.string(t.current_language, "the current language") && t.current_language != kDefaultLanguage)
        file_name_ok(r, t.current_language);
    int32_t languages = 0;
    r.count(languages, kMinLanguageBytes, "language count");
    // r.ok() ends the loop at the first failure, so a damaged count does not add up to that many
    // empty records.
    for (int32_t i = 0; i < languages && r.ok(); ++i) {
        lang_entry_s l;
        if (r.string(l.name, "a language name"))
            file_name_ok(r, l.name);
        r.string(l.font_name, "a language's font name");
        r.i32(l.font_size, "a language's font size");
        // Appended at the back, so the list keeps the file's order.
        t.languages.push_back(std::move(l));
    }
    int32_t items = 0;
    r.count(items, kMinItemBytes, "item count");
    for (int32_t i = 0; i < items && r.ok(); ++i) {
        lang_item_s item;
        r.string(item.form, "an item's window name");
        r.string(item.key, "an item's key");
        r.string(item.default_text, "an item's default text");
        r.string(item.class_name, "an item's class name");
        r.u8(item.dynamic, "an item's dynamic flag");
        r.i32(item.type, "an item's type");
        int32_t texts = 0;
        r.count(texts, kMinTranslationBytes, "translation count");
        for (int32_t k = 0; k < texts && r.ok(); ++k) {
            lang_text_s text;
            r.string(text.language, "a translation's language");
            r.string(text.text, "a translation");
            item.texts.push_back(std::move(text));
        }
        t.items.push_back(std::move(item));
    }
    // A file that parses but has more bytes is still refused.
    if (r.ok() && !r.at_end())
        r.fail(QStringLiteral("The file has bytes after its last item."));
    if (!r.ok())
        return false;
    // Recoding comes after parsing, so every length was checked against the raw bytes.
    texts_to_utf8(t);
    table = std::move(t);
    return true;
}

QString lang_set_path(const QString& program_dir)
{
    return program_dir + QLatin1String(kLangSetFileName);
}

bool load_lang_set(const QString& path, lang_table_s& table, lang_file_error_s& error)
{
    QByteArray bytes;
    QString why;
    // A read failure gives offset 0 and an empty table, the same as a parse failure.
    if (!read_bounded_file(path, kLangSetMaxBytes, bytes, &why)) {
        table.clear();
        error.message = why;
        error.offset = 0;
        return false;
    }
    return read_lang_set(bytes, table, error);
}

bool save_lang_set(const QString& path, const lang_table_s& table, QString* error)
{
    return platform::write_file_atomically(path, write_lang_set(table), error);
}
