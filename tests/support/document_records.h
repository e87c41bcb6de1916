#pragma once
// Records of a design document as the program makes them, for tests that write documents.
#include "core/doc/document.h"

// A group button on the Monitor window as the program makes one (the reader refuses others),
// opening the window of that number.
inline group_button_record_s group_button_as_made(int32_t window_number, int32_t group = 1, int32_t member = 1)
{
    group_button_record_s b;
    b.width = 57;
    b.height = kGroupButtonHeight;
    b.group_number = group;
    b.member_number = member;
    b.window_number = window_number;
    b.window_width = 150;
    b.window_height = 200;
    return b;
}
