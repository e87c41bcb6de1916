#pragma once
// The BRIX system document (.brx): the Machine Deployment window's DSP units, each with its
// tile and the design of its "DSP Edit Window", in the design document's container. All
// numbers little-endian, no padding; the sections are those of the design document.
//
//   offset  size  field
//   0       4     format version, i32, 18              | the design
//   4       2     sample-rate code, u16 (0 48k, 1 96k) | document's
//   6       4     magic number, u32, 0x12345678        | header
//   10      4     kind tag, the bytes "BRIX" (42 52 49 58)
//   14      4     unit count n, u32, 0..4
//   18      ...   picture list section (as in the design document)
//                 n unit records, in tile order (unit k is tile k, number k):
//                   i32 tile left, i32 tile top (client coordinates of the window,
//                   0..kMaxTileLeft and 0..kMaxTileTop)
//                   DSP section of the unit's design window (as in the design document;
//                   its compiled flag is 0, a BRIX system is never compiled)
//                 parameter-table section: the rows of every unit; a row's DSP index is its
//                   unit number
//                 Monitor window and group-window section (as in the design document)
//                 nothing after it
//
// A design document holds its picture count at offset 10; a count that reads as the kind
// tag ("BRIX" is 1481199170) cannot stand in a document, so the tag tells the two kinds apart.
// The "3rd Party Control" section is not stored: its table lists addresses of a compiled
// design, and a BRIX system is never compiled.
#include "core/doc/doc_panel_sections.h"
#include "core/doc/document.h"
#include "core/globe.h"
#include "dsp/dsp_section.h"

#include <QByteArray>
#include <QString>
#include <vector>

inline constexpr char kBrixKindTag[4] = {'B', 'R', 'I', 'X'};
inline constexpr uint32_t kMaxBrixUnits = 4;

// One DSP unit: its tile's place and its design.
struct brix_unit_record_s {
    int32_t left = 0;
    int32_t top = 0;
    dsp_section_s dsp;
    bool operator==(const brix_unit_record_s&) const = default;
};

struct brix_document_s {
    uint16_t sample_rate_code = kSampleRate48k;
    std::vector<QByteArray> pictures;       // picture list entries besides the default one
    std::vector<brix_unit_record_s> units;  // unit k is tile k
    std::vector<parameterlist> params;
    monitor_section_s monitor;
    // The file it was read from (not part of the bytes).
    QString source_path;
};

// Whether the bytes are a BRIX system document: the design document's header followed by the
// kind tag (the header itself is checked by the reader).
bool is_brix_document(const QByteArray& data);

QByteArray write_brix_document(const brix_document_s& doc);

// Reads a whole BRIX document. On failure returns false with the reason in error (the header
// refusals carry the design document's texts). Checks beyond the sections' own: the kind tag,
// at most four units, tile places within the range of window coordinates, no compiled unit,
// every parameter row's DSP index naming a unit, the rows each unit's section names, and no
// byte after the last section (a save would drop it).
bool read_brix_document(const QByteArray& data, brix_document_s& doc, doc_error_s& error,
                        const document_read_options& options = {});

// A read document of either kind, as the document commands and the preset slots hold it.
struct any_document_s {
    bool brix = false;
    design_document_s design; // brix false
    brix_document_s system;   // brix true
};
// Reads a design document or a BRIX document, whichever the bytes hold.
bool read_any_document(const QByteArray& data, any_document_s& doc, doc_error_s& error,
                       const document_read_options& options = {});
// Reads bytes about to be saved as a document as the program reads the saved file again: no
// more than max_bytes, taken by read_any_document. Empty when they would open, else the
// reader's reason.
QString document_reopen_refusal(const QByteArray& bytes, const document_read_options& options = {},
                                qint64 max_bytes = kMaxDocumentFileBytes);
