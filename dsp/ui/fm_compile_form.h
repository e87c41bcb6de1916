#pragma once
// "Compile": the dialog that starts a compile of the open single-processor design and shows
// its steps (caption, item, step and total bars, DSP memory bars), the refusal or a blinking
// "Success". Created once at start (the shell's `Fm_compile`), shown non-modally.
//
// The dialog is the progress sink of the compile driver: each progress call repaints it at
// once and pauses as long as the step asks. A pause runs the program's events (the dialog
// repaints, timers and the link go on) while the dialog holds every other window's input and
// close requests back, so nothing reaches the design until the compile ends; a second compile
// is refused meanwhile. The pause function can be replaced, so tests run a compile without
// waiting. Labels are sized to their texts; the dialog grows when they need it.
#include "core/ui/shell_objects.h"
#include "dsp/dsp_compiler.h"

#include <QEvent>
#include <QWidget>

#include <functional>

class DialogKeys;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class DspDesign;

namespace platform {
class ClockTimer;
}

class TFm_compile : public QWidget, public CompileProgress {
    Q_OBJECT
public:
    explicit TFm_compile(QWidget* parent = nullptr);

    // The shell's objects: the design context (the document kind) and the design windows.
    void set_shell_objects(const shell_objects_s& objects) { objects_ = objects; }

    // Handlers.
    void FormShow();
    void RzBitBtn1Click();
    void RzBt_2Click();
    // One blink of "Success" (the blink timer's handler).
    void blink_tick();

    // Progress operations (CompileProgress).
    void begin_display_address() override;
    void show_display_address_progress(float task, float total) override;
    void begin_store_table() override;
    void show_store_table_progress(float task, float total, const QString& text) override;
    void begin_line_address() override;
    void show_line_progress(float task, float total, const QString& text) override;
    void begin_node_functions() override;
    void show_node_progress(float task, float total, const QString& text) override;
    void begin_hash_tables() override;
    void show_hash_progress(float task, float total, const QString& text) override;
    void begin_element_address() override;
    void show_element_progress(float task, float total, const QString& text) override;
    void begin_rt_functions() override;
    void show_rt_progress(float task, float total, int rt_bar, int para_bar, const QString& text) override;
    void begin_nrt_functions() override;
    void show_nrt_progress(float task, float total, int nrt_bar, int para_bar, const QString& text) override;
    void begin_mcu_parameters() override;
    void show_mcu_progress(float task, float total, const QString& text) override;
    void show_compile_error(const QString& text) override;
    void show_compile_success() override;
    void enable_buttons();

    // The design the Compile button compiles in a single-processor document (default: the
    // design window of slot 4; null when none is open).
    using design_lookup = std::function<DspDesign*()>;
    void set_design_lookup(design_lookup lookup) { lookup_ = std::move(lookup); }
    // Replaces the pause after a progress step (default: wait_processing_events); an empty
    // function restores it.
    using pause_function = std::function<void(int ms)>;
    void set_pause_function(pause_function pause) { pause_ = std::move(pause); }
    // The default pause: runs the program's events for `ms` milliseconds.
    static void wait_processing_events(int ms);
    // Whether a compile runs (its pauses included).
    bool compiling() const { return compiling_; }

    QPushButton* RzBitBtn1;
    QPushButton* RzBt_2;
    QGroupBox* RzGroupBox1;
    QLabel* RzLb_proc_task0;
    QLabel* RzLb_proc_task1;
    QLabel* RzLb_proc_task2;
    QLabel* RzLb_succ;
    QProgressBar* RzPB_proc_task;
    QGroupBox* RzGroupBox2;
    QProgressBar* RzPB_total_task;
    QGroupBox* RzGroupBox3;
    QLabel* RzLabel1;
    QProgressBar* RzPB_mem_rt;
    QLabel* RzLabel2;
    QProgressBar* RzPB_mem_nrt;
    QLabel* RzLabel3;
    QProgressBar* RzPB_mem_para;
    platform::ClockTimer* blink_timer;

    // Whether "Success" blinks.
    bool success_blinking() const;

protected:
    void showEvent(QShowEvent* e) override;
    // Refused while a compile runs.
    void closeEvent(QCloseEvent* e) override;
    // While a compile runs: input and close requests of other windows are refused.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void begin_step(const QString& caption, const QString& item_label, int left);
    void begin_plain_step(const QString& caption);
    void show_step(float task, float total, const QString& text, int pause_ms);
    void set_item(const QString& text, int left);
    void clear_result();
    void repaint_and_pause(int ms);
    DspDesign* default_design() const;
    // Whether an input event of `type` to `target` goes through while a compile runs.
    bool takes_input(const QObject* target, QEvent::Type type) const;

    DialogKeys* keys_ = nullptr;
    shell_objects_s objects_;
    design_lookup lookup_;
    pause_function pause_;
    bool compiling_ = false;
    int item_right_ = 0; // right edge of the item text
};
