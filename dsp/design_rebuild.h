#pragma once
// Rebuild of a design from the tables the processor holds: DSP0's image gives the modules (one
// six-word header each: registration index, position, used-pin masks, offset of its real-time
// blocks), the wires (found again from the line words of the real-time blocks, laid out by the
// compiler's own walker) and the sample rate; the MCU table gives the channel bindings.
//
// The rebuild works apart from the open design. A RebuiltDesign owns the new design and a design
// context of its own for it: its parameter rows, its three binding rings, its sample rate and
// flags, no controls layer, and nobody following its signals. The open design's context is not
// touched while a step runs, whatever its outcome. On success the caller closes the open
// design and installs the rebuilt one (`install`: the rows, rings and rate move into the open
// design's context); on failure it drops the RebuiltDesign and the open design stays as it was.
//
// Every read of a retrieved table is checked against its length: the headers, each module's
// line words, the channel blocks of the MCU table and their item lists; a pin on two lines is
// refused with a message naming them. A line driven by more than one output keeps its first
// driver. A line without a driver or without a reader ends the wiring there with the notice
// "Internal datastruct error: invalid line_entry table": the design comes back with the wires
// made before it. A sample-rate code other than 0 or 1 comes back as retrieved_sample_rate_code
// for the selector to report, and the design keeps the rate the selector shows. An MCU item
// naming no parameter is refused (it never reaches a binder).
// Plain code (QtCore).
#include "core/design_context.h"
#include "core/globe.h"
#include "dsp/dsp_design_host.h"
#include "dsp/dsp_design.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace rebuild_text {
inline const QString dsp_success = QStringLiteral("Reverse DSP table success");
inline const QString mcu_success = QStringLiteral("Reverse MCU table success");
inline const QString success = QStringLiteral("Reverse success");
inline const QString fail = QStringLiteral("Reverse fail");
inline const QString cant_create = QStringLiteral("Can't create component");
inline const QString invalid_lines = QStringLiteral("Internal datastruct error: invalid line_entry table");
inline const QString bad_sample_rate = QStringLiteral("Error sample rate value.");
} // namespace rebuild_text

// Why a rebuild step failed: the message box's caption and text (stop icon), and a detail
// naming what was wrong where the text is a fixed one (empty otherwise).
struct rebuild_failure_s {
    QString caption = QStringLiteral("Error");
    QString text;
    QString detail;
};

// A design rebuilt from the processor's tables, with what it brings into the design context.
class RebuiltDesign {
public:
    // A new design in a context of its own, at the sample rate of `sample_rate_code`, beside the
    // open design of `env`.
    RebuiltDesign(const design_env_s& env, uint8_t sample_rate_code);
    // Drops a design that was not installed without touching the rows of the open design.
    ~RebuiltDesign();
    RebuiltDesign(const RebuiltDesign&) = delete;
    RebuiltDesign& operator=(const RebuiltDesign&) = delete;

    DspDesign* design() const { return design_.get(); }
    const std::vector<parameterlist>& rows() const { return own_context_.parameter_table; }
    const IntrusiveRing<ttl_binding_s>& bindings(int kind) const;
    uint8_t sample_rate_code() const { return own_context_.sample_rate_code(); }

    // Steps done, and whether the recompiled tables equal the retrieved ones under the usage
    // masks (a difference is not a failure: the tables may come from other function tables).
    bool dsp_rebuilt = false;
    bool mcu_rebuilt = false;
    bool dsp_matches = false;
    bool mcu_matches = false;
    // Messages of a rebuild that succeeded with something left out, to show after installing.
    std::vector<rebuild_failure_s> notices;
    // Word 3 of the DSP image as retrieved (the design's own code is sample_rate_code()).
    uint16_t retrieved_sample_rate_code = 0;

    // Puts the rebuilt rows, binding rings and sample rate into the context (replacing its
    // rows: the open design must have been closed), marks the document a compiled, modified
    // single-processor design, refreshes what follows a compile (DspDesignHost::
    // design_compiled) once the MCU table is rebuilt, and hands the design over. The module
    // control windows are the caller's to make (DspDesignHost::create_module_window with the
    // type's description, as for new modules); the rows had no controls while the tables were
    // built, so the display list of meters is filled by the next compile.
    std::unique_ptr<DspDesign> install();

private:
    // The open design's services, but the flags are the rebuilt design's own.
    class OwnServices : public DspDesignHost {
    public:
        OwnServices(DspDesignHost& open, DesignContext& own) : open_(open), own_(own) {}
        void message(const QString& caption, const QString& text, design_box_icon icon) override
        {
            open_.message(caption, text, icon);
        }
        void show_dsp_usage(const dsp_usage_s& dsp0, const dsp_usage_s& dsp1) override
        {
            open_.show_dsp_usage(dsp0, dsp1);
        }
        void set_compiled(int flag) override { own_.set_design_compiled(flag); }
        void set_modified(int flag) override { own_.set_design_modified(flag); }
        bool check_offline(bool warn) override { return open_.check_offline(warn); }
        // Its module windows are made once it is installed.
        void create_module_window(DspDesign&, dsp_node_s*, const QByteArray&, bool) override {}
        void show_module_window(dsp_node_s*) override {}
        void compile_started() override { open_.compile_started(); }
        void design_compiled(DspDesign&) override {}
        int title_text_width(const QByteArray& text) const override { return open_.title_text_width(text); }

    private:
        DspDesignHost& open_;
        DesignContext& own_;
    };

    DesignContext& open_context_;
    DspDesignHost& open_services_;
    // Before the design, which works on them until it is gone.
    DesignContext own_context_;
    OwnServices own_services_;
    std::unique_ptr<DspDesign> design_;
};

// Rebuilds modules, wires and the compiled DSP tables from DSP0's image (its first `length`
// bytes): the image is checked, one module is placed per header at its stored position with
// its parameter rows, the wires are made from the line words, the design is compiled silently
// (without its MCU table). When the rebuilt tables compare equal to the image, every row
// bound to a variable field of the parameter area takes the value that field was compiled
// from (row_value_of_field, within the row's limits), so the rebuilt design shows what the
// processor runs and compiles to the same fields. Null with `failure` set on any refusal.
std::unique_ptr<RebuiltDesign> reverse_dsp_table(const design_env_s& env, QByteArrayView image, qsizetype length,
                                                 rebuild_failure_s* failure);

// Rebinds the TTL input, TTL output and analogue input channels from the MCU table (its first
// `length` bytes) and compiles the design with its MCU table. False with `failure` set on a
// refusal (the rebuilt design is then to be dropped).
bool reverse_mcu_table(RebuiltDesign& rebuilt, QByteArrayView table, qsizetype length, rebuild_failure_s* failure);
