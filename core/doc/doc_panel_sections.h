#pragma once
// Panel sections of the design document as plain records: the picture list (first section
// after the header), and the Monitor window section with the group-window (box) section behind
// it (last sections). Rebuilding the mirror controls, pictures, labels and group windows from
// these records is the panel windows' job.
#include "core/document_reader.h"
#include "core/globe.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

// Control kinds of a control record.
enum panel_control_kind : int32_t {
    kind_knob = 1,
    kind_check_button = 2,
    kind_fader = 3,
    kind_level_meter = 5,
    kind_lamp = 6,
    kind_label_edit = 9, // read as the label it stands for; never written
    kind_eq_graph_button = 10,
    kind_combo_box = 11,
    kind_graph_button = 12,
    kind_selector = 13,
};
// Orientation codes of faders and level meters.
constexpr int32_t kOrientationVertical = 1;
constexpr int32_t kOrientationHorizontal = 2;

struct combo_item_record_s {
    QByteArray name;
    float value = 0.0f;
    bool operator==(const combo_item_record_s&) const = default;
};

// One control of a panel. Which kind-specific fields are stored depends on `kind`.
struct control_record_s {
    int32_t kind = 0;
    int32_t top = 0;       // combo box: top of its panel
    int32_t left = 0;
    int32_t row = 0;       // para_idx (label edit: width)
    int32_t module_id = 0; // (label edit: height)
    int32_t picture_index = 0;          // knob
    float max_value = 0.0f;             // knob, fader
    float min_value = 0.0f;             // knob, fader
    int32_t digits = 0;                 // knob, fader
    int32_t orientation = kOrientationVertical; // fader, level meter
    int32_t lamp_type = 0;              // lamp
    QByteArray text;                    // label edit
    int32_t band_count = 0;             // equaliser graph button
    std::vector<combo_item_record_s> items; // combo box
    int32_t panel_type = 0;             // selector
    bool operator==(const control_record_s&) const = default;

    // Kinds that have a row in the parameter table (all but the label edit).
    bool has_row() const { return kind != kind_label_edit; }
};

struct picture_record_s {
    QByteArray path; // file-system bytes
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const picture_record_s&) const = default;
};

struct label_record_s {
    int32_t top = 0, left = 0, width = 0, height = 0; // edit box
    QByteArray text;
    QByteArray font_name;
    int32_t brush_colour = 0;
    int32_t pen_width = 0;   // 0 to kMaxLabelPenWidth
    int32_t pen_colour = 0;
    int32_t font_colour = 0;
    int32_t frame_style = 1; // 1 plain, 2 framed
    int32_t font_style = 1;  // 1 regular, 2 bold, 3 italic
    int32_t rect_left = 0, rect_top = 0, rect_right = 0, rect_bottom = 0;
    bool operator==(const label_record_s&) const = default;
};

// A control placed in a group window, with the identity of the group button that owns it.
struct member_record_s {
    int32_t level = 0;
    int32_t group_number = 0;
    int32_t member_number = 0;
    int32_t window_number = 0;
    control_record_s control;
    bool operator==(const member_record_s&) const = default;
};

struct group_button_record_s {
    int32_t top = 0, left = 0, width = 0, height = 0;
    QByteArray caption;
    int32_t level = 0;
    int32_t group_number = 0;
    int32_t member_number = 0;
    int32_t window_number = 0;
    int32_t parent_level = -1, parent_group_number = -1, parent_member_number = -1, parent_window_number = -1;
    int32_t colour = 0;
    int32_t window_left = 0, window_top = 0, window_width = 0, window_height = 0;
    int32_t down = 0;
    std::vector<picture_record_s> pictures; // of its group window
    std::vector<label_record_s> labels;     // of its group window
    std::vector<member_record_s> members;   // controls of its group window that are not group buttons
    bool operator==(const group_button_record_s&) const = default;
};

struct monitor_section_s {
    std::vector<control_record_s> controls; // Monitor window, component order
    std::vector<picture_record_s> pictures;
    std::vector<label_record_s> labels;
    // Group buttons by level; levels are used from 0 upwards (the writer stores every level up
    // to the last one that holds a button).
    std::vector<std::vector<group_button_record_s>> levels;
    bool operator==(const monitor_section_s&) const = default;
};

// The pixels a picture covers as its rectangle declares it (an inside-out one by its size).
int64_t picture_area(const picture_record_s& p);

// Picture list: the count, then the paths of the entries behind the default knob picture, in
// order (an entry equal to the default picture too: knobs refer to entries by position).
void write_picture_list(QByteArray& out, const std::vector<QByteArray>& paths);
bool read_picture_list(DocReader& in, std::vector<QByteArray>& paths);

// Monitor window section followed by the group-window section. A label edit held as a control
// or member is written as the label it stands for, after the labels of its window; no label-edit
// record is written, and the member counts count only the records written.
void write_monitor_section(QByteArray& out, const monitor_section_s& section);

// Reads both sections. row_count is the parameter table's length: every control's row must
// name an existing row, and controls stand within the panel coordinates; so do the corners of
// pictures and labels, and the left and top of label edit boxes (whose width and height are at
// most kMaxPanelSpan). The pictures of all
// windows together cover at most kMaxDocumentPictureArea pixels, and their labels (label edits
// included) are at most kMaxDesignLabels holding kMaxDesignLabelText bytes of text. Group
// buttons must sit on the level being read, their parents and the owners of members must be group windows of the
// file, and there are at most kMaxGroupButtons of them; each is placed, sized and numbered as
// the program makes one (core/globe.h), its window too. A label-edit record becomes a label of
// its window (the Monitor window, or the group window its member record names), after the
// labels the window holds in the file. Unknown control kinds hold no data; they are dropped
// (and logged).
bool read_monitor_section(DocReader& in, int32_t row_count, monitor_section_s& section);

// The label a label-edit record stands for: its edit box (row holds the width, module_id the
// height) and text, drawn over the box as a new label is (white, no frame, black regular text).
// A box that reaches past the panel's end is moved back onto it (side_on_panel), the label with
// it, so that the label a document gives is one the program would make.
label_record_s label_of_label_edit(const control_record_s& edit);

// Single records, for the panel windows' own copy and paste.
void write_control_record(QByteArray& out, const control_record_s& c);
bool read_control_record(DocReader& in, control_record_s& c);
