#pragma once
// Group buttons as an installation lays out its zones: `windows` buttons on the Monitor window
// (ten a row, "Zone 1" ...), the window of button k 400 x 300 and holding one picture of
// `picture` size from the file `path(k)`.
#include "core/doc/doc_panel_sections.h"
#include "core/globe.h"

#include <QSize>

#include <functional>
#include <vector>

inline std::vector<group_button_record_s> zone_window_buttons(int windows, const std::function<QByteArray(int)>& path,
                                                              QSize picture = {1024, 768})
{
    std::vector<group_button_record_s> level;
    for (int k = 0; k < windows; ++k) {
        group_button_record_s b;
        b.group_number = k / 10 + 1;
        b.member_number = k % 10 + 1;
        b.window_number = k + 1;
        b.top = 40 + 40 * (k / 10);
        b.left = 30 + 60 * (k % 10);
        b.width = 57;
        b.height = kGroupButtonHeight;
        b.caption = "Zone " + QByteArray::number(k + 1);
        b.colour = 0xF0CAA6;
        b.window_left = 10;
        b.window_top = 200;
        b.window_width = 400;
        b.window_height = 300;
        b.pictures = {picture_record_s{path(k), 0, 0, picture.width(), picture.height()}};
        level.push_back(std::move(b));
    }
    return level;
}
