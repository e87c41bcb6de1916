#pragma once
// Bitmaps shared by every panel control (meter, lamp, fader and selector pictures), the two
// drawn mute-switch faces, the selector's hit zones and the inclusive point-in-rectangle test.
// The main window loads the bitmaps once at creation and frees them once at destruction; in
// between they are read-only and shared by every control.
#include "controls/hit_test.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <cstdint>

// The shared bitmaps, in load order.
enum control_bitmap_id : int {
    bmp_meter_lit_v = 0,      // bmps/volumn_fg.bmp
    bmp_meter_back_v,         // bmps/volumn_bg.bmp
    bmp_meter_lit_h,          // bmps/volumn_ver_fg.bmp
    bmp_meter_back_h,         // bmps/volumn_ver_bg.bmp
    bmp_lamp_off,             // bmps/imled_off.bmp (transparent)
    bmp_lamp_on0,             // bmps/imled_on0.bmp (transparent)
    bmp_lamp_on1,             // bmps/imled_on1.bmp (transparent)
    bmp_lamp_on2,             // bmps/imled_on2.bmp (transparent)
    bmp_fader_track_h,        // bmps/zelbar_bg.bmp (transparent)
    bmp_fader_thumb_h,        // bmps/zelbar_fg.bmp (transparent)
    bmp_fader_track_v,        // bmps/zelbar_ver_bg.bmp (transparent)
    bmp_fader_thumb_v,        // bmps/zelbar_ver_fg.bmp (transparent)
    bmp_selector_dot,         // bmps/radio.bmp (transparent)
    bmp_switch_face_up,       // drawn 35 x 20: mute off
    bmp_switch_face_down,     // drawn 35 x 20: mute on
    bmp_selector_panel_full,  // bmps/radio_panel_normal2.bmp with its texts
    bmp_selector_panel_compact, // bmps/radio_panel_moniter1.bmp with its texts
    bmp_count
};

// Loads every control bitmap from the program folder's "bmps/" (platform::program_file),
// draws the switch faces and the panel texts. On a missing or unreadable file returns false,
// sets *error (when given) to a sentence naming the file's full path, and leaves nothing loaded.
bool load_control_bitmaps(QString* error);
// Frees every shared bitmap; controls must not be painted afterwards.
void free_control_bitmaps();
// True between a successful load and the free.
bool control_bitmaps_loaded();

// A shared bitmap; transparent ones come with the key colour already made transparent.
// A null image while not loaded.
const QImage& control_bitmap(control_bitmap_id id);

// Relative file name ("bmps\\volumn_fg.bmp" style with '/') of a loaded bitmap; empty for the
// drawn faces.
QString control_bitmap_file(control_bitmap_id id);

// The face of a drawn push switch, W x H: raised frame, inner frame raised (up) or sunken
// (down), lamp rectangle in `lamp` (up) or its dark shade (down). 35 x 20 with red gives the
// selector's mute switch; the check button builds its faces with its own size and colour.
QImage draw_switch_face(int width, int height, const QColor& lamp, bool down);
// The same face, drawn once for a size, colour and state and shared by every control that
// shows it (the drawn faces are kept with the shared bitmaps).
QImage switch_face(int width, int height, const QColor& lamp, bool down);

// The equaliser band markers: downward triangles on white, white made transparent.
enum eq_marker_id : int {
    eq_marker_red = 0,    // 11 x 6, filled red
    eq_marker_lime,       // 11 x 6, filled lime
    eq_marker_grey,       // 11 x 6, filled RGB(238, 238, 238)
    eq_bw_marker_lime,    // 9 x 5, outline lime
    eq_bw_marker_grey,    // 9 x 5, outline RGB(238, 238, 238)
    eq_marker_count
};

// Draws the five marker bitmaps once (the main window's creation); `free_eq_markers` drops
// them (its destruction). In between every EQ window shares them.
void create_eq_markers();
void free_eq_markers();
// A marker bitmap: the shared one while created, else drawn afresh (an EQ window made
// without a main window, as in tests). Transparent where white.
QImage eq_marker(eq_marker_id id);
// Draws a marker bitmap.
QImage draw_eq_marker(eq_marker_id id);

// Selector hit zones (pixels in the selector control), bounds inclusive.
inline constexpr rect_s radio_zone_bypass{5, 4, 89, 22};
inline constexpr rect_s radio_zone_mute{8, 23, 43, 43};
inline constexpr rect_s radio_zone_ttl_in{90, 4, 190, 22};
inline constexpr rect_s radio_zone_bypass_compact{2, 3, 68, 17};
inline constexpr rect_s radio_zone_ttl_in_compact{2, 19, 68, 33};
