/*
 * Writes and reads the panel parts of a design: the picture list, control records, and the Monitor
 * window section with its controls, pictures, labels and the levels of group windows beneath it.
 * Writers and readers mirror each other field by field, so an order changed in one must change in
 * the other. Label edits never travel as controls: writing turns each into a label appended after
 * the window's own, and reading turns any stored label edit into a label. Readers share one
 * DocReader whose failure persists, and one picture_area_count_s that caps picture area and labels
 * across all windows.
 */
#include "core/doc/doc_panel_sections.h"

#include "core/value_word.h"
#include "platform/binio.h"
#include "platform/debug_log.h"
#include "platform/text8.h"

#include <algorithm>
#include <cstdlib>

using namespace platform;

namespace {

// Length-prefixed text: an i32 byte count, then the bytes with no terminator.
void put_text(QByteArray& out, const QByteArray& text)
{
    put_i32le(out, static_cast<int32_t>(text.size()));
    out.append(text);
}

bool known_kind(int32_t kind)
{
    switch (kind) {
    case kind_knob:
    case kind_check_button:
    case kind_fader:
    case kind_level_meter:
    case kind_lamp:
    case kind_label_edit:
    case kind_eq_graph_button:
    case kind_combo_box:
    case kind_graph_button:
    case kind_selector:
        return true;
    // Any other kind is read with its five common fields only and then dropped.
    default:
        return false;
    }
}

// Known kinds other than label edits go into control lists; label edits are written as labels
// instead, and unknown kinds not at all.
bool written(const control_record_s& c) { return known_kind(c.kind) && c.kind != kind_label_edit; }

// A window's labels as written: its own, then those its label edits stand for.
std::vector<label_record_s> labels_with_edits(const std::vector<label_record_s>& labels,
                                              const std::vector<const control_record_s*>& edits)
{
    std::vector<label_record_s> out = labels;
    // Edit labels follow the window's own labels, the same order in which the readers append them.
    for (const control_record_s* e : edits) out.push_back(label_of_label_edit(*e));
    return out;
}

// The look of a new label (colours as blue x 65536 + green x 256 + red).
constexpr int32_t kNewLabelBrush = 0xFFFFFF;
constexpr int32_t kNewLabelPen = 0x000000;
constexpr int32_t kNewLabelFont = 0x000000;
constexpr int32_t kLabelPlain = 1;
constexpr int32_t kLabelRegularStyle = 1;

// Smallest stored sizes, for count checks.
constexpr qsizetype kControlBytes = 20;
// A picture needs at least its path's length word and four corners: 20 bytes.
constexpr qsizetype kPictureBytes = 20;
constexpr qsizetype kLabelBytes = 4 * 4 + 4 + 4 + 6 * 4 + 4 * 4; // both texts empty
// Four member numbers plus the smallest control record of five i32.
constexpr qsizetype kMemberBytes = 16 + kControlBytes;
// 84 bytes: the 76 fixed bytes read_group_button takes plus the picture and label counts that
// follow each button.
constexpr qsizetype kGroupButtonBytes = 4 * 4 + 4 + 4 * 4 + 4 * 4 + 4 + 4 * 4 + 4 + 4 + 4;

void write_picture(QByteArray& out, const picture_record_s& p)
{
    put_text(out, p.path);
    put_i32le(out, p.left);
    put_i32le(out, p.top);
    put_i32le(out, p.right);
    put_i32le(out, p.bottom);
}

QString rect_text(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(left).arg(top).arg(right).arg(bottom);
}

// Panel coordinates are symmetric around zero.
bool on_panel(int64_t v) { return v >= -kMaxPanelCoordinate && v <= kMaxPanelCoordinate; }

// The pictures' pixels, the labels and their text bytes counted so far while a design's panel
// sections are read.
struct picture_area_count_s {
    int64_t total = 0;
    int32_t labels = 0;
    int64_t label_text = 0;
};

// Counts label `number` of `window` (read at `at`) into the design's labels; false, with the
// refusal naming it, beyond kMaxDesignLabels or kMaxDesignLabelText.
bool count_label(DocReader& in, qsizetype at, picture_area_count_s& count, const label_record_s& l, size_t number,
                 const QString& window)
{
    // Nothing is counted once a read has already failed.
    if (!in.ok()) return false;
    // Counting comes before testing, so after kMaxDesignLabels labels the next one is the first
    // refused.
    ++count.labels;
    count.label_text += l.text.size();
    if (count.labels > kMaxDesignLabels)
        return in.fail_at(at, QStringLiteral("label %1 of %2 is one more than a design holds (at most %3 labels)")
                                  .arg(number)
                                  .arg(window)
                                  .arg(kMaxDesignLabels));
    if (count.label_text > kMaxDesignLabelText)
        return in.fail_at(at, QStringLiteral("label %1 of %2: its text of %3 bytes brings the design's labels to %4 "
                                             "bytes of text (at most %5)")
                                  .arg(number)
                                  .arg(window)
                                  .arg(l.text.size())
                                  .arg(count.label_text)
                                  .arg(kMaxDesignLabelText));
    return true;
}

// A rectangle whose corners lie on a panel and whose sides are at most max_extent long.
bool check_rect(DocReader& in, qsizetype at, const QString& what, int32_t left, int32_t top, int32_t right,
                int32_t bottom, int64_t max_extent)
{
    if (!in.ok()) return false;
    // Sides are taken in 64 bits, so corners at both ends of the panel range cannot overflow the
    // difference.
    const bool fits = on_panel(left) && on_panel(top) && on_panel(right) && on_panel(bottom)
                      && std::llabs(int64_t(right) - left) <= max_extent && std::llabs(int64_t(bottom) - top) <= max_extent;
    if (fits) return true;
    return in.fail_at(at, QStringLiteral("%1 %2 does not fit a panel (corners %3 to %4, sides at most %5)")
                              .arg(what, rect_text(left, top, right, bottom))
                              .arg(-kMaxPanelCoordinate)
                              .arg(kMaxPanelCoordinate)
                              .arg(max_extent));
}

// An edit box stored as its left and top and its width and height: the place on a panel, each
// size at most the panel's span (a box the program places later keeps on the panel).
bool check_box(DocReader& in, qsizetype at, const QString& what, int32_t left, int32_t top, int32_t width,
               int32_t height)
{
    if (!in.ok()) return false;
    if (on_panel(left) && on_panel(top) && std::llabs(int64_t(width)) <= kMaxPanelSpan
        && std::llabs(int64_t(height)) <= kMaxPanelSpan)
        return true;
    return in.fail_at(at, QStringLiteral("%1 %2 does not fit a panel (left and top %3 to %4, width and height at "
                                         "most %5)")
                              .arg(what, rect_text(left, top, width, height))
                              .arg(-kMaxPanelCoordinate)
                              .arg(kMaxPanelCoordinate)
                              .arg(kMaxPanelSpan));
}

bool read_picture(DocReader& in, picture_record_s& p)
{
    // The five reads run on without tests; check_rect's ok test returns false if any of them
    // failed, before it judges the corners.
    in.text(p.path, kMaxPanelText, QStringLiteral("a picture path"));
    const qsizetype at = in.pos();
    in.i32(p.left, "a picture");
    in.i32(p.top, "a picture");
    in.i32(p.right, "a picture");
    in.i32(p.bottom, "a picture");
    return check_rect(in, at, QStringLiteral("a picture's rectangle"), p.left, p.top, p.right, p.bottom,
                      kMaxPictureExtent);
}

void write_label(QByteArray& out, const label_record_s& l)
{
    put_i32le(out, l.top);
    put_i32le(out, l.left);
    put_i32le(out, l.width);
    put_i32le(out, l.height);
    put_text(out, l.text);
    put_text(out, l.font_name);
    put_i32le(out, l.brush_colour);
    put_i32le(out, l.pen_width);
    put_i32le(out, l.pen_colour);
    put_i32le(out, l.font_colour);
    put_i32le(out, l.frame_style);
    put_i32le(out, l.font_style);
    put_i32le(out, l.rect_left);
    put_i32le(out, l.rect_top);
    put_i32le(out, l.rect_right);
    put_i32le(out, l.rect_bottom);
}

bool read_label(DocReader& in, label_record_s& l)
{
    const qsizetype at = in.pos();
    in.i32(l.top, "a label");
    in.i32(l.left, "a label");
    in.i32(l.width, "a label");
    in.i32(l.height, "a label");
    // The box is checked before the texts are read, so a bad box stops the read ahead of them.
    if (!check_box(in, at, QStringLiteral("a label's edit box"), l.left, l.top, l.width, l.height))
        return false;
    in.text(l.text, kMaxPanelText, QStringLiteral("a label's text"));
    in.text(l.font_name, kMaxPanelText, QStringLiteral("a label's font name"));
    in.i32(l.brush_colour, "a label");
    in.i32(l.pen_width, "a label");
    // A frame width the program does not make (its editor offers 1 to 5) is read as the nearest
    // it makes: no frame below 0, the widest above.
    l.pen_width = std::clamp(l.pen_width, 0, kMaxLabelPenWidth);
    in.i32(l.pen_colour, "a label");
    in.i32(l.font_colour, "a label");
    in.i32(l.frame_style, "a label");
    in.i32(l.font_style, "a label");
    const qsizetype rect_at = in.pos();
    in.i32(l.rect_left, "a label");
    in.i32(l.rect_top, "a label");
    in.i32(l.rect_right, "a label");
    in.i32(l.rect_bottom, "a label");
    // Unlike a picture, a label's drawn rectangle may span at most the panel's span.
    return check_rect(in, rect_at, QStringLiteral("a label's rectangle"), l.rect_left, l.rect_top, l.rect_right,
                      l.rect_bottom, kMaxPanelSpan);
}

void write_pictures_and_labels(QByteArray& out, const std::vector<picture_record_s>& pictures,
                               const std::vector<label_record_s>& labels)
{
    // Counts go out as i32; readers take each through a count check with its smallest record size.
    put_i32le(out, static_cast<int32_t>(pictures.size()));
    for (const auto& p : pictures) write_picture(out, p);
    put_i32le(out, static_cast<int32_t>(labels.size()));
    for (const auto& l : labels) write_label(out, l);
}

// Reads a window's pictures and labels; `window` names the window ("the Monitor window",
// "group window 3"). The pictures of the design together stay within kMaxDocumentPictureArea.
bool read_pictures_and_labels(DocReader& in, std::vector<picture_record_s>& pictures,
                              std::vector<label_record_s>& labels, const QString& where, const QString& window,
                              picture_area_count_s& area)
{
    int32_t n = 0;
    // n is reused for the label count below.
    if (!in.count(n, kPictureBytes, where + QStringLiteral(" picture count"))) return false;
    pictures.resize(static_cast<size_t>(n));
    for (size_t k = 0; k < pictures.size(); ++k) {
        picture_record_s& p = pictures[k];
        const qsizetype at = in.pos();
        if (!read_picture(in, p)) return false;
        // The area adds up over the whole design, not this window alone: a picture at (0, 0, 100,
        // 50) adds 5000.
        area.total += picture_area(p);
        if (area.total > kMaxDocumentPictureArea) {
            return in.fail_at(at, QStringLiteral("picture %1 of %2: its rectangle %3 brings the design's pictures to "
                                                 "%4 pixels (at most %5)")
                                      .arg(k + 1)
                                      .arg(window, rect_text(p.left, p.top, p.right, p.bottom))
                                      .arg(area.total)
                                      .arg(kMaxDocumentPictureArea));
        }
    }
    if (!in.count(n, kLabelBytes, where + QStringLiteral(" label count"))) return false;
    labels.resize(static_cast<size_t>(n));
    for (size_t k = 0; k < labels.size(); ++k) {
        const qsizetype at = in.pos();
        // Labels number from 1 in refusals, like pictures.
        if (!read_label(in, labels[k]) || !count_label(in, at, area, labels[k], k + 1, window)) return false;
    }
    return true;
}

// Reads a control record and checks its row.
bool read_checked_control(DocReader& in, int32_t row_count, control_record_s& c)
{
    const qsizetype at = in.pos();
    if (!read_control_record(in, c)) return false;
    // Only known kinds with a row are checked; the row must index the parameter table, 0 to
    // row_count - 1.
    if (known_kind(c.kind) && c.has_row() && (c.row < 0 || c.row >= row_count))
        return in.fail_at(at, QStringLiteral("a control of kind %1 names row %2 of %3").arg(c.kind).arg(c.row).arg(row_count));
    if (known_kind(c.kind) && c.has_row() && (!on_panel(c.left) || !on_panel(c.top)))
        return in.fail_at(at, QStringLiteral("a control of kind %1 at (%2, %3) lies off a panel (%4 to %5)")
                                  .arg(c.kind)
                                  .arg(c.left)
                                  .arg(c.top)
                                  .arg(-kMaxPanelCoordinate)
                                  .arg(kMaxPanelCoordinate));
    // Unknown kinds are not refused: they are logged and left for the caller to drop.
    if (!known_kind(c.kind))
        debug_log(QStringLiteral("design file: control kind %1 at byte %2 skipped").arg(c.kind).arg(at));
    return true;
}

group_button_record_s* find_window(std::vector<group_button_record_s>& level, int32_t window_number)
{
    // The first button with that window number wins.
    for (auto& b : level)
        if (b.window_number == window_number) return &b;
    return nullptr;
}

void write_box_section(QByteArray& out, const monitor_section_s& s)
{
    // Levels in use: from 0 up to the last one holding a button.
    int32_t used = 0;
    // Levels past kBoxLevels are never written; empty levels below the last used one go out with
    // zero buttons. Example: levels {A}, {}, {B}, {} give used = 3.
    for (size_t i = 0; i < s.levels.size() && i < size_t(kBoxLevels); ++i)
        if (!s.levels[i].empty()) used = static_cast<int32_t>(i) + 1;
    put_i32le(out, used);
    for (int32_t c = 0; c < used; ++c) {
        const auto& level = s.levels[static_cast<size_t>(c)];
        put_i32le(out, static_cast<int32_t>(level.size()));
        for (const auto& b : level) {
            put_i32le(out, b.top);
            put_i32le(out, b.left);
            put_i32le(out, b.width);
            put_i32le(out, b.height);
            put_text(out, b.caption);
            put_i32le(out, b.level);
            put_i32le(out, b.group_number);
            put_i32le(out, b.member_number);
            put_i32le(out, b.window_number);
            put_i32le(out, b.parent_level);
            put_i32le(out, b.parent_group_number);
            put_i32le(out, b.parent_member_number);
            put_i32le(out, b.parent_window_number);
            put_i32le(out, b.colour);
            put_i32le(out, b.window_left);
            put_i32le(out, b.window_top);
            put_i32le(out, b.window_width);
            put_i32le(out, b.window_height);
            put_i32le(out, b.down);
            std::vector<const control_record_s*> edits;
            for (const auto& member : b.members)
                if (member.control.kind == kind_label_edit) edits.push_back(&member.control);
            write_pictures_and_labels(out, b.pictures, labels_with_edits(b.labels, edits));
        }
        // Each level repeats its button count before the members; read_box_section refuses a
        // mismatch.
        put_i32le(out, static_cast<int32_t>(level.size()));
        for (const auto& b : level) {
            int32_t m = 0;
            // Only members that will be written are counted, so the count matches the records that
            // follow.
            for (const auto& member : b.members)
                if (written(member.control)) ++m;
            put_i32le(out, m);
            for (const auto& member : b.members) {
                if (!written(member.control)) continue;
                put_i32le(out, member.level);
                put_i32le(out, member.group_number);
                put_i32le(out, member.member_number);
                put_i32le(out, member.window_number);
                write_control_record(out, member.control);
            }
        }
    }
}

bool read_group_button(DocReader& in, group_button_record_s& b)
{
    in.i32(b.top, "a group button");
    in.i32(b.left, "a group button");
    in.i32(b.width, "a group button");
    in.i32(b.height, "a group button");
    in.text(b.caption, kMaxPanelText, QStringLiteral("a group button's caption"));
    in.i32(b.level, "a group button");
    in.i32(b.group_number, "a group button");
    in.i32(b.member_number, "a group button");
    in.i32(b.window_number, "a group button");
    in.i32(b.parent_level, "a group button");
    in.i32(b.parent_group_number, "a group button");
    in.i32(b.parent_member_number, "a group button");
    in.i32(b.parent_window_number, "a group button");
    in.i32(b.colour, "a group button");
    in.i32(b.window_left, "a group button");
    in.i32(b.window_top, "a group button");
    in.i32(b.window_width, "a group button");
    in.i32(b.window_height, "a group button");
    in.i32(b.down, "a group button");
    return in.ok();
}

QString range_text(int64_t low, int64_t high)
{
    return low == high ? QStringLiteral("(only %1 allowed)").arg(low) : QStringLiteral("(%1 to %2 allowed)").arg(low).arg(high);
}

QString corners_text(int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    return QStringLiteral("(%1, %2) to (%3, %4)").arg(left).arg(top).arg(right).arg(bottom);
}

// A group button of level `level` as the program makes one: its place, its numbers, its
// parent's (all -1 on the Monitor window), its colour, its window's place. Its size and its
// window's, which earlier versions did not bound, are taken as the program makes them: the
// button 30 high and its width and the window's sides clipped to their bounds. The failure
// names the button and what is wrong.
bool check_group_button(DocReader& in, qsizetype at, int32_t level, group_button_record_s& b)
{
    // Sizes are clamped into b itself before any check, so both the checks below and the kept
    // record use the clamped values.
    b.width = std::clamp(b.width, kGroupButtonTextMargin, kMaxGroupButtonWidth);
    b.height = kGroupButtonHeight;
    b.window_width = std::clamp(b.window_width, kGroupWindowMin, kMaxGroupWindowSide);
    b.window_height = std::clamp(b.window_height, kGroupWindowMin, kMaxGroupWindowSide);
    const QString who = QStringLiteral("group button \"%1\" (level %2, window %3): ")
                            .arg(platform::from_8bit(b.caption))
                            .arg(level)
                            .arg(b.window_number);
    // Every refusal points at the button's start and begins with its caption, level and window
    // number.
    const auto refuse = [&](const QString& what) { return in.fail_at(at, who + what); };
    const auto number = [&](const char* name, int32_t v, int32_t high) {
        // Numbers run from 1: a group number of 0 is refused with its allowed range.
        return v >= 1 && v <= high ? true
                                   : refuse(QStringLiteral("%1 %2 %3").arg(QLatin1String(name)).arg(v).arg(range_text(1, high)));
    };
    // Right and bottom are taken in 64 bits, so a far-out left plus a width cannot wrap.
    const int64_t right = int64_t(b.left) + b.width, bottom = int64_t(b.top) + b.height;
    if (!on_panel(b.left) || !on_panel(b.top) || !on_panel(right) || !on_panel(bottom))
        return refuse(QStringLiteral("place %1 lies off a panel (%2 to %3)")
                          .arg(corners_text(b.left, b.top, right, bottom))
                          .arg(-kMaxPanelCoordinate)
                          .arg(kMaxPanelCoordinate));
    if (!number("group number", b.group_number, kMaxGroupNumber) || !number("member number", b.member_number, kMaxRowButtons)
        || !number("window number", b.window_number, kMaxGroupNumber))
        return false;
    if (level == 0) {
        if (b.parent_level != -1 || b.parent_group_number != -1 || b.parent_member_number != -1
            || b.parent_window_number != -1)
            return refuse(QStringLiteral("parent level, group, member and window %1, %2, %3, %4 (all -1 on the Monitor window)")
                              .arg(b.parent_level)
                              .arg(b.parent_group_number)
                              .arg(b.parent_member_number)
                              .arg(b.parent_window_number));
    } else {
        // A button on level c hangs from a window on level c - 1.
        if (b.parent_level != level - 1)
            return refuse(QStringLiteral("parent level %1 %2").arg(b.parent_level).arg(range_text(level - 1, level - 1)));
        if (!number("parent group number", b.parent_group_number, kMaxGroupNumber)
            || !number("parent member number", b.parent_member_number, kMaxRowButtons)
            || !number("parent window number", b.parent_window_number, kMaxGroupNumber))
            return false;
    }
    // Colour is a number from 0 to kMaxColourNumber, not a packed RGB value.
    if (b.colour < 0 || b.colour > kMaxColourNumber)
        return refuse(QStringLiteral("colour %1 %2").arg(b.colour).arg(range_text(0, kMaxColourNumber)));
    const int64_t window_right = int64_t(b.window_left) + b.window_width;
    const int64_t window_bottom = int64_t(b.window_top) + b.window_height;
    if (!on_panel(b.window_left) || !on_panel(b.window_top) || !on_panel(window_right) || !on_panel(window_bottom))
        return refuse(QStringLiteral("its window's place %1 lies outside %2 to %3")
                          .arg(corners_text(b.window_left, b.window_top, window_right, window_bottom))
                          .arg(-kMaxPanelCoordinate)
                          .arg(kMaxPanelCoordinate));
    // down is a flag and must be exactly 0 or 1.
    if (b.down != 0 && b.down != 1)
        return refuse(QStringLiteral("down %1 (0 or 1 allowed)").arg(b.down));
    return true;
}

bool read_box_section(DocReader& in, int32_t row_count, monitor_section_s& s, picture_area_count_s& area)
{
    in.set_section(QStringLiteral("group windows"));
    const qsizetype levels_at = in.pos();
    int32_t used = 0;
    if (!in.i32(used, "the level count")) return false;
    // The level count is range-checked here; each level's button count goes through in.count with
    // the smallest button size.
    if (used < 0 || used > kBoxLevels)
        return in.fail_at(levels_at, QStringLiteral("level count %1 (0 to %2 allowed)").arg(used).arg(kBoxLevels));
    s.levels.assign(static_cast<size_t>(used), {});
    int32_t total = 0;
    for (int32_t c = 0; c < used; ++c) {
        auto& level = s.levels[static_cast<size_t>(c)];
        int32_t n = 0;
        const qsizetype count_at = in.pos();
        if (!in.count(n, kGroupButtonBytes, QStringLiteral("group button count of level %1").arg(c))) return false;
        total += n;
        // The cap covers all levels together.
        if (total > kMaxGroupButtons)
            return in.fail_at(count_at, QStringLiteral("more than %1 group buttons").arg(kMaxGroupButtons));
        level.resize(static_cast<size_t>(n));
        for (auto& b : level) {
            const qsizetype at = in.pos();
            if (!read_group_button(in, b)) return false;
            // The level a button stores must match the level it is listed under.
            if (b.level != c)
                return in.fail_at(at, QStringLiteral("a group button of level %1 says level %2").arg(c).arg(b.level));
            if (!check_group_button(in, at, c, b)) return false;
            // Levels are read top down, so the level above is complete when its windows are
            // searched for this button's parent.
            if (c > 0 && !find_window(s.levels[static_cast<size_t>(c - 1)], b.parent_window_number))
                return in.fail_at(at, QStringLiteral("group button \"%1\": parent window %2 does not exist on level %3")
                                          .arg(platform::from_8bit(b.caption))
                                          .arg(b.parent_window_number)
                                          .arg(c - 1));
            if (!read_pictures_and_labels(in, b.pictures, b.labels, QStringLiteral("group window %1:").arg(b.window_number),
                                          QStringLiteral("group window %1").arg(b.window_number), area))
                return false;
        }
        const qsizetype again_at = in.pos();
        int32_t again = 0;
        if (!in.i32(again, "the second group button count")) return false;
        if (again != n)
            return in.fail_at(again_at, QStringLiteral("level %1 counts %2 group buttons, then %3").arg(c).arg(n).arg(again));
        for (auto& b : level) {
            int32_t m = 0;
            if (!in.count(m, kMemberBytes, QStringLiteral("member count of group window %1").arg(b.window_number)))
                return false;
            // Only reserved, not resized: label edits and unknown kinds do not become members.
            b.members.reserve(static_cast<size_t>(m));
            for (int32_t k = 0; k < m; ++k) {
                const qsizetype at = in.pos();
                member_record_s member;
                in.i32(member.level, "a member");
                in.i32(member.group_number, "a member");
                in.i32(member.member_number, "a member");
                in.i32(member.window_number, "a member");
                if (!in.ok()) return false;
                // A member must name a window of the level being read; one naming another level or
                // an unknown window is refused.
                group_button_record_s* owner = member.level == c ? find_window(level, member.window_number) : nullptr;
                if (!owner)
                    return in.fail_at(at, QStringLiteral("a member names group window %1 of level %2, which does not exist")
                                              .arg(member.window_number)
                                              .arg(member.level));
                if (!read_checked_control(in, row_count, member.control)) return false;
                if (member.control.kind == kind_label_edit) {
                    owner->labels.push_back(label_of_label_edit(member.control)); // the group window's label
                    // The label's number is its place in the owning window's labels, counting the
                    // labels read earlier.
                    if (!count_label(in, at, area, owner->labels.back(), owner->labels.size(),
                                     QStringLiteral("group window %1").arg(owner->window_number)))
                        return false;
                } else if (known_kind(member.control.kind))
                    b.members.push_back(std::move(member));
            }
        }
    }
    return true;
}

} // namespace

void write_picture_list(QByteArray& out, const std::vector<QByteArray>& paths)
{
    put_i32le(out, static_cast<int32_t>(paths.size()));
    for (const auto& p : paths) put_text(out, p);
}

bool read_picture_list(DocReader& in, std::vector<QByteArray>& paths)
{
    // Sets the section name that any refusal below reports.
    in.set_section(QStringLiteral("picture list"));
    paths.clear();
    int32_t n = 0;
    // Each path needs at least its 4-byte length.
    if (!in.count(n, 4, QStringLiteral("picture count"))) return false;
    paths.resize(static_cast<size_t>(n));
    for (auto& p : paths)
        if (!in.text(p, kMaxPanelText, QStringLiteral("a picture path"))) return false;
    return true;
}

void write_control_record(QByteArray& out, const control_record_s& c)
{
    put_i32le(out, c.kind);
    put_i32le(out, c.top);
    put_i32le(out, c.left);
    put_i32le(out, c.row);
    put_i32le(out, c.module_id);
    // Fields after the five common ones depend on the kind; read_control_record reads them in this
    // same order.
    switch (c.kind) {
    case kind_knob:
        put_i32le(out, c.picture_index);
        put_f32le(out, c.max_value);
        put_f32le(out, c.min_value);
        put_i32le(out, c.digits);
        break;
    case kind_fader:
        put_f32le(out, c.max_value);
        put_f32le(out, c.min_value);
        put_i32le(out, c.digits);
        put_i32le(out, c.orientation);
        break;
    case kind_level_meter:
        put_i32le(out, c.orientation);
        break;
    case kind_lamp:
        put_i32le(out, c.lamp_type);
        break;
    case kind_label_edit:
        put_text(out, c.text);
        break;
    case kind_eq_graph_button:
        put_i32le(out, c.band_count);
        break;
    case kind_combo_box:
        put_i32le(out, static_cast<int32_t>(c.items.size()));
        for (const auto& item : c.items) {
            put_text(out, item.name);
            put_f32le(out, item.value);
        }
        break;
    case kind_selector:
        put_i32le(out, c.panel_type);
        break;
    default: // check button, graph button: no data
        break;
    }
}

bool read_control_record(DocReader& in, control_record_s& c)
{
    // Reset, so fields the kind does not store keep their defaults.
    c = control_record_s{};
    in.i32(c.kind, "a control");
    in.i32(c.top, "a control");
    in.i32(c.left, "a control");
    in.i32(c.row, "a control");
    in.i32(c.module_id, "a control");
    // An unknown kind stops after these five fields.
    if (!in.ok()) return false;
    const auto read_digits = [&](const char* what) {
        const qsizetype at = in.pos();
        // A digit count outside kMinValueDigits to kMaxValueDigits fails the reader; the final
        // in.ok() then returns false.
        if (in.i32(c.digits, what) && (c.digits < kMinValueDigits || c.digits > kMaxValueDigits))
            in.fail_at(at, QStringLiteral("%1 with %2 digits (%3 to %4 allowed)")
                               .arg(QLatin1String(what))
                               .arg(c.digits)
                               .arg(kMinValueDigits)
                               .arg(kMaxValueDigits));
    };
    switch (c.kind) {
    case kind_knob:
        in.i32(c.picture_index, "a knob");
        in.f32(c.max_value, "a knob");
        in.f32(c.min_value, "a knob");
        read_digits("a knob");
        break;
    case kind_fader:
        in.f32(c.max_value, "a fader");
        in.f32(c.min_value, "a fader");
        read_digits("a fader");
        in.i32(c.orientation, "a fader");
        break;
    case kind_level_meter:
        in.i32(c.orientation, "a level meter");
        break;
    case kind_lamp:
        in.i32(c.lamp_type, "a lamp");
        break;
    case kind_label_edit:
        // Its edit box: left and top, width in the row field, height in the module id.
        if (check_box(in, in.pos(), QStringLiteral("a label edit's box"), c.left, c.top, c.row, c.module_id))
            in.text(c.text, kMaxPanelText, QStringLiteral("a label edit's text"));
        break;
    case kind_eq_graph_button:
        in.i32(c.band_count, "an equaliser graph button");
        break;
    case kind_combo_box: {
        int32_t n = 0;
        // Each item takes at least 8 bytes: its text length and its float.
        if (!in.count(n, 8, QStringLiteral("combo box item count"))) return false;
        c.items.resize(static_cast<size_t>(n));
        for (auto& item : c.items) {
            in.text(item.name, kMaxPanelText, QStringLiteral("a combo box item"));
            in.f32(item.value, "a combo box item");
        }
        break;
    }
    case kind_selector:
        in.i32(c.panel_type, "a selector");
        break;
    default:
        break;
    }
    return in.ok();
}

int64_t picture_area(const picture_record_s& p)
{
    // Absolute sides, so corners given in either order give the same area; 64 bits keep the
    // product from wrapping.
    return std::llabs(int64_t(p.right) - p.left) * std::llabs(int64_t(p.bottom) - p.top);
}

label_record_s label_of_label_edit(const control_record_s& edit)
{
    label_record_s l;
    l.top = edit.top;
    l.left = edit.left;
    l.width = edit.row;
    l.height = edit.module_id;
    l.text = edit.text;
    // A label edit stores no look of its own, so it takes the look of a new label.
    l.brush_colour = kNewLabelBrush;
    l.pen_width = 0;
    l.pen_colour = kNewLabelPen;
    l.font_colour = kNewLabelFont;
    l.frame_style = kLabelPlain;
    l.font_style = kLabelRegularStyle;
    // Drawn over its box, kept on the panel.
    const panel_side_s across = side_on_panel(edit.left, int64_t(edit.left) + edit.row);
    const panel_side_s down = side_on_panel(edit.top, int64_t(edit.top) + edit.module_id);
    l.rect_left = l.left = across.from;
    l.rect_top = l.top = down.from;
    l.rect_right = across.to;
    l.rect_bottom = down.to;
    // Width and height are taken from the clipped sides, so they match the rectangle rather than
    // the stored box.
    l.width = difference_clamped(across.to, across.from);
    l.height = difference_clamped(down.to, down.from);
    return l;
}

void write_monitor_section(QByteArray& out, const monitor_section_s& s)
{
    // Only written controls are counted; label edits found here are gathered to be written as
    // labels.
    int32_t n = 0;
    std::vector<const control_record_s*> edits;
    for (const auto& c : s.controls) {
        if (written(c)) ++n;
        else if (c.kind == kind_label_edit) edits.push_back(&c);
    }
    put_i32le(out, n);
    for (const auto& c : s.controls)
        if (written(c)) write_control_record(out, c);
    write_pictures_and_labels(out, s.pictures, labels_with_edits(s.labels, edits));
    // The group windows follow the Monitor window's labels.
    write_box_section(out, s);
}

bool read_monitor_section(DocReader& in, int32_t row_count, monitor_section_s& s)
{
    in.set_section(QStringLiteral("Monitor window"));
    // Reset, so a failure leaves no leftover controls or windows.
    s = monitor_section_s{};
    int32_t n = 0;
    if (!in.count(n, kControlBytes, QStringLiteral("control count"))) return false;
    s.controls.reserve(static_cast<size_t>(n));
    std::vector<label_record_s> edit_labels;
    // Each edit label keeps its control's offset, so a later refusal points at it.
    std::vector<qsizetype> edit_label_at;
    for (int32_t i = 0; i < n; ++i) {
        control_record_s c;
        const qsizetype at = in.pos();
        if (!read_checked_control(in, row_count, c)) return false;
        if (c.kind == kind_label_edit) {
            edit_labels.push_back(label_of_label_edit(c));
            edit_label_at.push_back(at);
        } else if (known_kind(c.kind)) {
            s.controls.push_back(std::move(c));
        }
    }
    picture_area_count_s area;
    if (!read_pictures_and_labels(in, s.pictures, s.labels, QStringLiteral("Monitor window:"),
                                  QStringLiteral("the Monitor window"), area))
        return false;
    // Edit labels are counted after the window's own and numbered from s.labels.size() + 1,
    // matching their place once appended.
    for (size_t k = 0; k < edit_labels.size(); ++k)
        if (!count_label(in, edit_label_at[k], area, edit_labels[k], s.labels.size() + k + 1,
                         QStringLiteral("the Monitor window")))
            return false;
    s.labels.insert(s.labels.end(), edit_labels.begin(), edit_labels.end());
    // The same area count runs on into the group windows, so the design's limits span all its
    // windows.
    return read_box_section(in, row_count, s, area);
}
