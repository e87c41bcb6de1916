#pragma once
// The shell's design for the link: the open document's kind and preset slot, the images and
// compares of the compiled design (DSP0 only reaches the processor), the display list of the
// design window, the values the processor reports (through the design window's DesignOnline)
// and whether the logged-in user may modify designs, and the rebuild of a design from the
// processor's tables.
#include "comm/link_design_port.h"

#include <memory>

class RebuiltDesign;
struct rebuild_failure_s;

class ProgramShell;
class TDSPDForm;

class ShellDesignAnswers : public LinkDesignPort, public LinkUserPort {
public:
    explicit ShellDesignAnswers(ProgramShell& shell);
    ~ShellDesignAnswers() override;

    int editor_kind() const override;
    bool design_window_open() const override;
    bool any_design_open() const override;
    bool design_compiled() const override;
    int current_preset_slot() const override;
    bool dsp_test_running() const override;

    // The compiled design's tables take the rows' values first (put_row_values), so what is
    // stored is what the windows show, and a save afterwards keeps it.
    void build_dsp_table(QByteArray* out) override;
    void build_mcu_table(QByteArray* out) override;
    void build_display_table(QByteArray* out) override;
    // A match takes the image's sample-rate code; the main window's selector follows.
    bool compare_dsp_table(int dsp, const QByteArray& table, int length) override;
    bool compare_mcu_table(const QByteArray& table, int length) override;
    // The rebuild works apart from the open design: the DSP step builds the modules and wires
    // and keeps them; the MCU step adds the channel bindings and only then, after the save
    // question (Yes/No) and File > New, puts the rebuilt design in a new design window with
    // its module windows. A refused table is reported in a box and keeps the open design.
    bool reverse_dsp_table(const QByteArray& table, int length) override;
    bool reverse_mcu_table(const QByteArray& table, int length) override;

    // The design window's display list is emptied and every showing module control window
    // registers its meters again.
    void display_resend(const QString& system_file_name) override;
    void clear_display_list() override;
    variable_reads_s read_variables() override;
    void mcu_value(uint16_t address, uint16_t value) override;
    void display_values(int count, int first_position, const QByteArray& values) override;
    void set_variables(const uint16_t* addresses, const uint16_t* values, int count) override;

    // LinkUserPort: the logged-in user's right_modify_design.
    bool may_modify_design() const override;

private:
    TDSPDForm* window() const;
    // Puts the rebuilt design in place of the open one; false when the user's save failed or
    // no design window could be made.
    bool install_rebuilt();
    // A refusal or notice of the rebuild, shown once the link's step has returned.
    void show_failure(const rebuild_failure_s& failure);

    ProgramShell& shell_;
    // The design the DSP step rebuilt, waiting for the MCU step.
    std::unique_ptr<RebuiltDesign> rebuilt_;
};
