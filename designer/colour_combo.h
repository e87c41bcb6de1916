#pragma once
// Colour combo boxes of the designer's dialogs: the sixteen named colours, each with a swatch,
// holding their colour numbers (blue x 65536 + green x 256 + red).
#include <QIcon>

#include <cstdint>

class QComboBox;

// A small filled square of a colour number, framed in black.
QIcon colour_swatch(uint32_t colour);
// Fills the combo box with the named colours (black first).
void fill_colour_combo(QComboBox* combo);
// The colour number of the current item (black when there is none).
uint32_t combo_colour(const QComboBox* combo);
// Makes the colour current, adding it as "Custom" when it is not in the list.
void select_combo_colour(QComboBox* combo, uint32_t colour);
