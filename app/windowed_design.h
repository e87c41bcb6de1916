#pragma once
// The open design as the running program holds it: the design model lives in the DSP design
// window (slot 4 of the shell's design-window table), and loading a document rebuilds the
// module control windows of every module and resets the meters.
#include "core/doc/document_host.h"

class ProgramShell;
class TImageForm;

class WindowedDesign : public DesignHost {
public:
    explicit WindowedDesign(ProgramShell& shell);

    void close_design() override;
    void new_design() override;
    // Without a design window: the empty design alone.
    design_document_s new_document() override;
    design_document_s capture() const override;
    bool install(design_document_s&& doc, QString* reason) override;
    // A BRIX system: the Machine Deployment window with its units' design windows.
    bool new_brix_system() override;
    brix_document_s capture_brix() const override;
    bool install_brix(brix_document_s&& doc, QString* reason) override;

    // Sections held until their windows exist (only while there is no "3rd Party Control" or
    // Monitor window).
    third_party_state_s third_party;
    monitor_section_s monitor;

private:
    // Made by each command that makes the slot's windows again (New, a document or BRIX system
    // put in place): the outermost one, when it ends, shows the Monitor window and its tool
    // palette again as they showed when the open design closed.
    class PanelsShownAgain;
    // What showed of the panel when the open design closed.
    struct shown_panels_s {
        bool monitor = false;
        bool palette = false;
    };
    void show_panels_again();

    // What new_design resets besides the design window.
    void reset_for_new_design();
    // The Monitor window (null before the main window's first showing): it holds the panel
    // the section describes.
    TImageForm* monitor_window() const;

    ProgramShell& shell_;
    int remaking_ = 0; // commands under way that make the slot's windows again
    shown_panels_s shown_when_closed_;
};
