#pragma once
// "Preset": shows and switches the current preset slot (global instance `Fm_preset`).
// Its creation handler, run by start-up, shows the main and status windows and lays out
// the preset, palette and status windows. The preset manager commands live beside it.
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;

namespace platform {
class VclTimer;
}

class TFm_preset : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCheckOfflineMs = 100;

    explicit TFm_preset(QWidget* parent = nullptr);

    // Creation handler: shows the main window (its first showing runs) and the status
    // window, places the preset, palette and status windows, starts the three slots.
    void FormCreate();
    // Places the windows of the left column (also used when the screen changes).
    void place_windows();

    void RzCB_presetPropertiesCloseUp(int index);
    void Tm_check_offlineTimer();
    // Shows a slot in this window and in the Monitor window's preset combo.
    void select_preset(int slot);
    // "New" for an empty path, otherwise the file name without its folder.
    void show_file_name(const QString& path);
    // After a slot change: while on line, switch the processor's preset too.
    void recheck_online();

    QLabel* RzLabel1;
    QComboBox* RzCB_preset;
    QGroupBox* RzGroupBox1;
    QLabel* RzLb_pfilename;
    platform::VclTimer* Tm_check_offline;
};

extern TFm_preset* Fm_preset;

// Preset manager commands of the main menu.
void preset_manager_new();
void preset_manager_save();
void preset_manager_save_as();
void preset_manager_open();
void preset_manager_open_file(const QString& path);
// Switches to a slot, moves the menu check and updates the preset window.
void preset_manager_select(int slot);
// "Preset manager file modified, save?"; true when the caller may go on.
bool preset_manager_query_save();
