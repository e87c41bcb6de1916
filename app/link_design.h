#pragma once
// The shell's design for the link: the open document's kind and preset slot, the images and
// compares of the compiled design (DSP0 only reaches the processor), the display list of the
// design window, the values the processor reports (through the design window's DesignOnline)
// and whether the logged-in user may modify designs. The rebuild from the processor's tables
// is not built yet: it refuses.
#include "comm/link_design_port.h"

class ProgramShell;
class TDSPDForm;

class ShellLinkDesign : public LinkDesignPort, public LinkUserPort {
public:
    explicit ShellLinkDesign(ProgramShell& shell) : shell_(shell) {}

    int editor_kind() const override;
    bool design_window_open() const override;
    bool any_design_open() const override;
    bool design_compiled() const override;
    int current_preset_slot() const override;
    bool dsp_test_running() const override;

    void build_dsp_table(QByteArray* out) override;
    void build_mcu_table(QByteArray* out) override;
    void build_display_table(QByteArray* out) override;
    // A match takes the image's sample-rate code; the main window's selector follows.
    bool compare_dsp_table(int dsp, const QByteArray& table, int length) override;
    bool compare_mcu_table(const QByteArray& table, int length) override;
    bool reverse_dsp_table(const QByteArray&, int) override { return false; }
    bool reverse_mcu_table(const QByteArray&, int) override { return false; }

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

    ProgramShell& shell_;
};
