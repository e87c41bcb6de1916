#pragma once
// The shell's design for the link: the open document's kind and preset slot, and the design
// window of a single-processor design for the display list. The design side of the images,
// compares, rebuild and values read back is not built yet: those parts build nothing,
// compare false and drop the values.
#include "comm/link_design_port.h"

class DesignContext;
class DesignWindowTable;

class ShellLinkDesign : public LinkDesignPort {
public:
    ShellLinkDesign(DesignContext& context, DesignWindowTable& design_windows)
        : context_(context), design_windows_(design_windows)
    {
    }

    int editor_kind() const override;
    bool design_window_open() const override;
    bool any_design_open() const override;
    bool design_compiled() const override;
    int current_preset_slot() const override;
    bool dsp_test_running() const override;

    void build_dsp_table(QByteArray*) override {}
    void build_mcu_table(QByteArray*) override {}
    void build_display_table(QByteArray*) override {}
    bool compare_dsp_table(int, const QByteArray&, int) override { return false; }
    bool compare_mcu_table(const QByteArray&, int) override { return false; }
    bool reverse_dsp_table(const QByteArray&, int) override { return false; }
    bool reverse_mcu_table(const QByteArray&, int) override { return false; }

    void display_resend(const QString&) override {}
    void clear_display_list() override;
    void read_variables() override {}
    void mcu_value(uint16_t, uint16_t) override {}
    void display_values(int, int, const QByteArray&) override {}
    void set_variables(const uint16_t*, const uint16_t*, int) override {}

private:
    DesignContext& context_;
    DesignWindowTable& design_windows_;
};
