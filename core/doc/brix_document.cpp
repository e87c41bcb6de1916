/*
 * Writes and reads the BRIX system document: the design document's header, the kind tag, the unit
 * count and the picture list. Then come each unit's tile place and DSP section, the shared
 * parameter table and the Monitor section. The reader follows the writer's order field by field
 * and adds checks that span sections: row DSP indices against the unit count, each unit's rows
 * against the table size, and no trailing bytes. read_any_document picks this reader or the design
 * reader by the tag.
 */
#include "core/doc/brix_document.h"

#include "core/doc/doc_param_section.h"
#include "dsp/deployment_layout.h"
#include "platform/binio.h"

using namespace platform;

namespace {
// The tag sits right after the design document's header.
constexpr qsizetype kKindTagOffset = kDocumentHeaderBytes;
// Tile place and the smallest DSP section (two counts, the compiled flag, the edit mode).
constexpr qsizetype kMinUnitBytes = 8 + 4 + 4 + 1 + 4;
} // namespace

bool is_brix_document(const QByteArray& data)
{
    // Only the size and the four tag bytes are tested; the header's own fields are left to the
    // reader.
    return data.size() >= kKindTagOffset + 4
           && data.mid(kKindTagOffset, 4) == QByteArray(kBrixKindTag, sizeof kBrixKindTag);
}

QByteArray write_brix_document(const brix_document_s& doc)
{
    QByteArray out;
    write_document_header(out, doc.sample_rate_code);
    out.append(kBrixKindTag, sizeof kBrixKindTag);
    put_u32le(out, static_cast<uint32_t>(doc.units.size()));
    write_picture_list(out, doc.pictures);
    for (const brix_unit_record_s& u : doc.units) {
        put_i32le(out, u.left);
        put_i32le(out, u.top);
        write_dsp_section(out, u.dsp);
    }
    write_parameter_table(out, doc.params);
    write_monitor_section(out, doc.monitor);
    return out;
}

bool read_brix_document(const QByteArray& data, brix_document_s& doc, doc_error_s& error,
                        const document_read_options& options)
{
    DocReader in(data);
    // doc is reset first, so a failed read leaves no fields from an earlier document.
    doc = brix_document_s{};
    if (!read_document_header(in, doc.sample_rate_code, error))
        return false;
    in.set_section(QStringLiteral("BRIX system"));
    QByteArray tag;
    uint32_t units = 0;
    bool ok = in.bytes(tag, sizeof kBrixKindTag, "the kind tag");
    if (ok && tag != QByteArray(kBrixKindTag, sizeof kBrixKindTag))
        ok = in.fail(QStringLiteral("the kind tag is not \"BRIX\""));
    // Each unit needs at least kMinUnitBytes, which lets the count check turn down counts the
    // remaining bytes cannot hold.
    ok = ok && in.count_u32(units, kMinUnitBytes, QStringLiteral("unit count"));
    if (ok && units > kMaxBrixUnits)
        ok = in.fail(QStringLiteral("%1 units (at most %2)").arg(units).arg(kMaxBrixUnits));
    ok = ok && read_picture_list(in, doc.pictures);
    int failed_unit = -1; // the unit whose section the failure lies in
    for (uint32_t k = 0; ok && k < units; ++k) {
        in.set_section(QStringLiteral("unit %1").arg(k));
        // failed_unit names the unit being read and is cleared only once that unit reads whole, so
        // after the loop it is set exactly when a unit failed.
        failed_unit = static_cast<int>(k);
        brix_unit_record_s u;
        const qsizetype place_at = in.pos();
        ok = in.i32(u.left, "the tile's left") && in.i32(u.top, "the tile's top");
        if (ok && (u.left < 0 || u.left > kMaxTileLeft || u.top < 0 || u.top > kMaxTileTop))
            ok = in.fail_at(place_at, QStringLiteral("the tile's place (%1, %2) lies outside 0..%3, 0..%4")
                                          .arg(u.left)
                                          .arg(u.top)
                                          .arg(kMaxTileLeft)
                                          .arg(kMaxTileTop));
        const qsizetype section_at = in.pos();
        ok = ok && read_dsp_section(in, u.dsp, options);
        if (ok && u.dsp.compiled)
            ok = in.fail_at(section_at, QStringLiteral("a unit of a BRIX system is marked compiled"));
        doc.units.push_back(std::move(u));
        if (ok)
            failed_unit = -1;
    }
    const qsizetype params_at = in.pos();
    ok = ok && read_parameter_table(in, doc.params, 0); // the units are checked below
    for (size_t r = 0; ok && r < doc.params.size(); ++r) {
        const int32_t unit = doc.params[r].dsp_index;
        // A negative or too-large unit number is refused at the start of the table, not at the row
        // itself.
        if (unit < 0 || static_cast<uint32_t>(unit) >= units)
            ok = in.fail_at(params_at, QStringLiteral("row %1 names unit %2, which the file does not hold").arg(r).arg(unit));
    }
    for (uint32_t k = 0; ok && k < units; ++k) {
        QString reason;
        // Each unit's design is checked against the row count of the whole table, since all units
        // share it.
        if (!check_dsp_section_rows(doc.units[k].dsp, static_cast<int32_t>(doc.params.size()), &reason)) {
            in.set_section(QStringLiteral("unit %1").arg(k));
            ok = in.fail_at(params_at, reason);
        }
    }
    // The Monitor section is checked against the same shared table size.
    ok = ok && read_monitor_section(in, static_cast<int32_t>(doc.params.size()), doc.monitor);
    if (ok && !in.at_end()) {
        in.set_section(QStringLiteral("BRIX system"));
        const qsizetype n = in.remaining();
        ok = in.fail(n == 1 ? QStringLiteral("1 byte follows the last section")
                            : QStringLiteral("%1 bytes follow the last section").arg(n));
    }
    if (!ok) {
        error = in.error();
        // Sections read inside a unit may set their own section name, dropping "unit k"; the unit
        // number is then put back in front of it.
        if (failed_unit >= 0 && !error.section.startsWith(QStringLiteral("unit ")))
            error.section = QStringLiteral("unit %1, %2").arg(failed_unit).arg(error.section);
        return false;
    }
    // A successful read leaves an empty error.
    error = doc_error_s{};
    return true;
}

QString document_reopen_refusal(const QByteArray& bytes, const document_read_options& options, qint64 max_bytes)
{
    // The size is tested before any parse, so an oversized buffer is refused without reading it.
    if (bytes.size() > max_bytes) return larger_than_opened(bytes.size(), max_bytes);
    any_document_s doc;
    doc_error_s error;
    return read_any_document(bytes, doc, error, options) ? QString() : error.message();
}

bool read_any_document(const QByteArray& data, any_document_s& doc, doc_error_s& error,
                       const document_read_options& options)
{
    // doc.brix is set even when the read that follows fails.
    doc.brix = is_brix_document(data);
    if (doc.brix)
        return read_brix_document(data, doc.system, error, options);
    return read_design_document(data, doc.design, error, options);
}
