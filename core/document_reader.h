#pragma once
// Bounds-checked reading of design documents: every count, length and value read through
// DocReader is checked against the bytes that remain, and the first failure is kept as a
// doc_error_s naming the section, the item and the byte offset.
#include "platform/binio.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// Why a document was refused.
enum class doc_error_kind { none, version, magic, sample_rate, damaged, unbuildable };

struct doc_error_s {
    doc_error_kind kind = doc_error_kind::none;
    QString section;   // "parameter table", "DSP design", ... (damaged)
    QString text;      // what is wrong, e.g. "row 3: name length 5000 exceeds the file"
    qsizetype offset = 0; // byte offset in the document where the problem was found
    int32_t version = 0;  // the version read (kind version)

    bool failed() const { return kind != doc_error_kind::none; }
    // The sentence shown to the user: the header texts of the document format, or a
    // description of the damage with its place.
    QString message() const;
};

class DocReader {
public:
    explicit DocReader(const QByteArray& data, qsizetype base_offset = 0)
        : in_(data), base_(base_offset) {}

    // Names the section that the following reads belong to (for error texts).
    void set_section(const QString& section) { section_ = section; }

    bool ok() const { return !error_.failed(); }
    const doc_error_s& error() const { return error_; }
    qsizetype pos() const { return base_ + in_.pos(); }
    qsizetype remaining() const { return in_.remaining(); }
    bool at_end() const { return in_.at_end(); }

    bool u8(uint8_t& v, const char* what);
    bool u16(uint16_t& v, const char* what);
    bool u32(uint32_t& v, const char* what);
    bool i32(int32_t& v, const char* what);
    bool f32(float& v, const char* what);
    bool f64(double& v, const char* what);
    bool bytes(QByteArray& v, qsizetype n, const char* what);
    // A text stored as a 32-bit length and that many bytes; the length must lie within
    // 0..max_len and within the file.
    bool text(QByteArray& v, qsizetype max_len, const QString& what);
    // A 32-bit record count: not negative, and n records of at least min_record_bytes each
    // must fit in what remains.
    bool count(int32_t& n, qsizetype min_record_bytes, const QString& what);
    bool count_u32(uint32_t& n, qsizetype min_record_bytes, const QString& what);

    // Records a failure at the current offset; always returns false.
    bool fail(const QString& text);
    bool fail(doc_error_kind kind, const QString& text);
    // Records a failure found at an earlier offset; always returns false.
    bool fail_at(qsizetype offset, const QString& text);

private:
    bool truncated(const char* what);

    platform::ByteReader in_;
    qsizetype base_;
    QString section_;
    doc_error_s error_;
};

// Largest text accepted in the panel sections (picture paths, captions, labels, items).
constexpr qsizetype kMaxPanelText = 4096;

// Digit counts of rows and controls: a scale code (3 - digits) of the value word down to -3,
// and no more decimals than a 32-bit float holds.
constexpr int32_t kMinValueDigits = -3;
constexpr int32_t kMaxValueDigits = 9;
// A parameter row takes its digits from the layout's column 14, which on an equaliser's graph
// button line is the band count (up to 16).
constexpr int32_t kMaxRowDigits = 16;
// A label's frame (pen) width: 0 without a frame, the label editor offers 1 to 5.
constexpr int32_t kMaxLabelPenWidth = 5;
// Panel coordinates (pictures, labels): the range of window coordinates, and the largest side
// of a picture's rectangle.
constexpr int32_t kMaxPanelCoordinate = 32767;
constexpr int32_t kMaxPictureExtent = 4096;
// The longest side an item on a panel may have: from one end of the coordinates to the other.
constexpr int64_t kMaxPanelSpan = 2 * int64_t(kMaxPanelCoordinate);
// Where one side of a panel item, running from `from` to `to` (either way round), stands on the
// panel: a side that passes an end of the panel coordinates (+-kMaxPanelCoordinate) is moved
// back to end there, but not across the panel's origin 0 (so what starts on the shown part of a
// panel keeps its start there), and what it still passes is cut off at that end. This is the one
// rule by which whatever is placed or sized on a panel (controls, pictures, labels and their
// edit boxes) stays where a document can hold it; only a label's text reaches beyond
// kMaxPanelCoordinate from the origin, so only a label is ever cut.
struct panel_side_s {
    int32_t from = 0;
    int32_t to = 0;
};
panel_side_s side_on_panel(int64_t from, int64_t to);
// The pictures of a design together, on the Monitor window and in every group window, cover at
// most as many pixels as sixteen pictures of the largest side. Their rectangles make no bitmap
// (a picture is scaled as it is painted), so this bounds the time a paint of overlapping
// pictures takes, far above what designs hold (25 floor plans of 1024 x 768 are 19.7 M pixels).
constexpr int64_t kMaxDocumentPictureArea = 16 * int64_t(kMaxPictureExtent) * kMaxPictureExtent;
// The picture files a design shows, each counted once however many pictures show it, decode
// to at most as many pixels as four pictures of the largest side (256 MB of bitmaps); the
// document is not refused by its reader for them, but when it is opened.
constexpr int64_t kMaxDesignPictureFilePixels = 4 * int64_t(kMaxPictureExtent) * kMaxPictureExtent;
// The labels of a design together, on the Monitor window and in every group window: at most
// this many, holding at most this many bytes of text (1,024 labels of the longest text). A label
// makes no bitmap (what shows of it is painted), so these bound what opening and painting the
// labels take.
constexpr int32_t kMaxDesignLabels = 4096;
constexpr int64_t kMaxDesignLabelText = 1024 * kMaxPanelText;
