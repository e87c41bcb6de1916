#pragma once
// "Preset": shows and switches the current preset slot (the shell's `Fm_preset`). Its
// selector and file label follow the design context (the current slot and that slot's file).
// Its creation handler, run by start-up, shows the main and status windows and lays out
// the preset, palette and status windows.
#include <QPointer>
#include <QWidget>

class DesignContext;
class OnlineState;
class QComboBox;
class QGroupBox;
class QLabel;

namespace platform {
class ClockTimer;
}

// What the preset window asks of the shell's document commands, which implement it.
class PresetSlotHost {
public:
    virtual ~PresetSlotHost() = default;
    // Switches the open design to a slot; false when the switch was refused (the old design
    // stays open). The windows that show the current slot follow the design context.
    virtual bool change_preset(int slot) = 0;
    // Start-up: a new design in each slot (slot 0, 1, 2, then back to slot 0) and the preset
    // manager file unmodified.
    virtual void new_in_all_slots() = 0;
};

// What the preset window works with, given by the shell at construction. Any may be null in a
// test that builds only part of the program.
struct preset_window_links_s {
    DesignContext* context = nullptr; // current_preset_slot and the slots' file names
    OnlineState* online = nullptr;   // on line, a slot change also switches the processor's preset
    PresetSlotHost* host = nullptr; // the shell's document commands
    // The windows of the left column the creation handler shows and places with this one.
    QWidget* main_window = nullptr;
    QWidget* status_window = nullptr;
    QWidget* palette = nullptr;
};

class TFm_preset : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCheckOfflineMs = 100;

    explicit TFm_preset(const preset_window_links_s& links, QWidget* parent = nullptr);

    // Creation handler: shows the main window (its first showing runs) and the status
    // window, places the preset, palette and status windows, starts the three slots.
    void FormCreate();
    // Places the windows of the left column (also used when the screen changes).
    void place_windows();

    void RzCB_presetPropertiesCloseUp(int index);
    // Every 100 ms after a switch of the processor's preset: once the link is off line the
    // timer stops and the program goes on line again with the current slot.
    void Tm_check_offlineTimer();
    // The processor reports its preset (status 0x62, result, preset): a valid preset other
    // than the current slot becomes the current slot, and the link goes off line to come back
    // with it.
    void on_device_preset(const QByteArray& status);
    // Shows a slot and its file name in this window.
    void select_preset(int slot);
    // "New" for an empty path, otherwise the file name without its folder.
    void show_file_name(const QString& path);
    // After a slot change: while on line, switch the processor's preset too.
    void recheck_online();

    QLabel* RzLabel1;
    QComboBox* RzCB_preset;
    QGroupBox* RzGroupBox1;
    QLabel* RzLb_pfilename;
    platform::ClockTimer* Tm_check_offline;
    // The window's slot of the request queue (the developer test window sends through it);
    // -1 until the shell registered it.
    int request_slot = -1;

signals:
    // The link goes off line to switch the processor's preset (a synchronisation follows).
    void off_line_requested();
    // The link goes on line again on the remembered port and asks for the current slot.
    void reconnect_requested();

private:
    bool on_line() const;

    DesignContext* context_;
    OnlineState* online_;
    PresetSlotHost* host_;
    QPointer<QWidget> main_window_;
    QPointer<QWidget> status_window_;
    QPointer<QWidget> palette_;
};
