#pragma once
// "Compile": the dialog that starts a compile of the open single-processor design and shows
// its steps (caption, item, step and total bars, DSP memory bars), the refusal or a blinking
// "Success". Created once at start (the shell's `Fm_compile`), shown non-modally.
//
// The dialog is the progress sink of the compile driver: each progress call repaints it at
// once and pauses as long as the step asks (the pause function can be replaced, so tests
// run the whole compile without waiting).
#include "core/ui/shell_objects.h"
#include "dsp/dsp_compiler.h"

#include <QWidget>

#include <functional>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class DspDesign;

namespace platform {
class VclTimer;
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
    // Replaces the pause after a progress step (default: sleep); an empty function restores it.
    using pause_function = std::function<void(int ms)>;
    void set_pause_function(pause_function pause) { pause_ = std::move(pause); }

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
    platform::VclTimer* blink_timer;

    // Whether "Success" blinks.
    bool success_blinking() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void begin_step(const QString& caption, const QString& item_label, int left);
    void begin_plain_step(const QString& caption);
    void show_step(float task, float total, const QString& text, int pause_ms);
    void set_item(const QString& text, int left);
    void clear_result();
    void repaint_and_pause(int ms);
    DspDesign* default_design() const;

    shell_objects_s objects_;
    design_lookup lookup_;
    pause_function pause_;
};
