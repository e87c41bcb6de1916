#pragma once
// The open design as the document commands see it. design_host is the seam between the
// document commands and whatever holds the design: model_design_host keeps it in the shared
// globals (parameter table, picture list, flags) and holds the sections whose windows take
// them over later (DSP design, "3rd Party Control" selection, Monitor and group windows).
#include "core/doc_param_section.h"
#include "core/document.h"

#include <functional>

class design_host {
public:
    virtual ~design_host() = default;
    // Closes the open design (its design window and everything bound to it).
    virtual void close_design() = 0;
    // Closes the open design and starts an empty single-processor design: editor_kind 1,
    // empty panels, not compiled, not modified.
    virtual void new_design() = 0;
    // The open design as a document.
    virtual design_document_s capture() const = 0;
    // Puts a read document in place of the (new, empty) open design.
    virtual void install(design_document_s&& doc) = 0;
    // Checks the reader applies beyond the file's own bounds (the module catalogue).
    virtual document_read_options read_options() const { return {}; }
};

// The default knob picture, entry 0 of picture_list.
QString default_picture_path();

class model_design_host : public design_host {
public:
    void close_design() override;
    void new_design() override;
    design_document_s capture() const override;
    void install(design_document_s&& doc) override;
    document_read_options read_options() const override { return options; }

    // Finds a module for the parameter rows' `module` after a load (null: none found).
    find_module_fn find_module;
    document_read_options options;

    // Sections held until their windows exist.
    dsp_section_s dsp;
    third_party_state_s third_party;
    monitor_section_s monitor;
};
