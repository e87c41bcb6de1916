#pragma once
// Room for the texts of controls that have places of their own (windows laid out by hand): a
// label or button keeps room for a translation 40 % longer than its designed text, and a
// little more for fonts that run wider than this one. (Controls in layouts get the room of
// their texts from the layout.)
class QPushButton;
class QString;
class QWidget;

inline constexpr double kTranslationRoom = 1.45;

// The width of the widest line of `text` in `w`'s font ("&" marks left out), times
// kTranslationRoom, rounded up.
int text_room(const QWidget* w, const QString& text);
// The width a push button needs to show its text with that room: the text's room, the icon
// and the button's margins and frame.
int button_room(const QPushButton* b);
