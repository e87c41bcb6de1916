#pragma once
// The open design as the running program holds it: the design model lives in the DSP design
// window (slot 4 of the shell's design-window table), and loading a document rebuilds the
// module control windows of every module and resets the meters.
#include "core/doc/document_host.h"

class ProgramShell;

class window_design_host : public DesignHost {
public:
    explicit window_design_host(ProgramShell& shell);

    void close_design() override;
    void new_design() override;
    design_document_s capture() const override;
    bool install(design_document_s&& doc, QString* reason) override;

    // Sections held until their windows exist.
    third_party_state_s third_party;
    monitor_section_s monitor;

private:
    ProgramShell& shell_;
};
