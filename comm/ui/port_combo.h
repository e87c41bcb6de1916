#pragma once
// A port combo box reads the system's port list again when the user opens its list, so the
// list is fresh when it is shown without being read on every probe.
#include <QStringList>

class QComboBox;
class PortScanner;

// Makes the combo box change its port only by an explicit choice: it takes the focus by a click
// only (never by Tab or as the first control of a window that opens), and while its list is
// closed the wheel and the keys that step through the items (arrows, page keys, Home, End,
// letters of a fixed list) do nothing; F4, Alt+Up/Down and Space open the list as before.
void keep_port_choice_explicit(QComboBox* combo);

// Installs the refresh on the combo box (it lives as long as the combo box); the scanner
// reads the list.
void refresh_ports_when_opened(QComboBox* combo, PortScanner& ports);

// Puts the link's port list into the combo box, keeping the chosen port when it is still
// listed; the combo box's own signals stay quiet.
void set_port_combo_items(QComboBox* combo, const QStringList& names);
// Shows `port` as the combo box's choice; a port not in the list is shown as its text when
// `as_text_when_missing` (an editable combo), else the choice stays. Signals stay quiet.
void show_port_in_combo(QComboBox* combo, const QString& port, bool as_text_when_missing = false);
