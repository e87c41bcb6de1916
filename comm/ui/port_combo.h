#pragma once
// A port combo box reads the system's port list again when the user opens its list, so the
// list is fresh when it is shown without being read on every probe.
class QComboBox;
class SerialLink;

// Installs the refresh on the combo box (it lives as long as the combo box).
void refresh_ports_when_opened(QComboBox* combo, SerialLink& link);
