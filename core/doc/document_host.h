#pragma once
// The open design as the document commands see it. DesignHost is the seam between the
// document commands and whatever holds the design: ModelDesign keeps the DSP design
// model and the shared design data (parameter table, picture list, flags), and holds the sections
// whose windows take them over later ("3rd Party Control" selection, Monitor and group windows).
#include "core/doc/brix_document.h"
#include "core/doc/doc_param_section.h"
#include "core/doc/document.h"
#include "dsp/dsp_design.h"

#include <memory>

class DesignContext;
class DspDesign;

class DesignHost {
public:
    virtual ~DesignHost() = default;
    // Closes the open design (its design window and everything bound to it).
    virtual void close_design() = 0;
    // Closes the open design and starts an empty single-processor design: editor_kind 1,
    // empty panels, no channel bindings, not compiled, not modified.
    virtual void new_design() = 0;
    // Closes the open design and gives the document of the empty design new_design starts,
    // as new_design leaves the shared data, without starting it (no design is open then).
    virtual design_document_s new_document()
    {
        new_design();
        design_document_s doc = capture();
        close_design();
        return doc;
    }
    // The open design as a document.
    virtual design_document_s capture() const = 0;
    // Puts a read document in place of the open design, which it closes. When the document
    // cannot be built (a module the catalogue cannot place, a wire that does not fit) it returns
    // false with the reason and the open design stays as it was.
    virtual bool install(design_document_s&& doc, QString* reason) = 0;
    // Closes the open design and starts an empty BRIX system: editor_kind 0, the Machine
    // Deployment window without units, empty panels. False when the host holds no BRIX systems.
    virtual bool new_brix_system() { return false; }
    // The open BRIX system as a document.
    virtual brix_document_s capture_brix() const { return {}; }
    // Puts a read BRIX document in place of the open design, as install does.
    virtual bool install_brix(brix_document_s&& doc, QString* reason);
    // Checks the reader applies beyond the file's own bounds.
    virtual document_read_options read_options() const { return {}; }
};

// The default knob picture, entry 0 of picture_list.
QString default_picture_path(const DesignContext& context);

// The shared design data and a design model as a document (design may be null).
design_document_s capture_document(const DesignContext& context, const DspDesign* design,
                                   const third_party_state_s& third_party, const monitor_section_s& monitor);
// Puts a read document's shared data in place (sample rate, picture list, compiled flag,
// parameter rows relinked to the modules of design); the sections held for later windows stay
// in doc.
void apply_document_globals(DesignContext& context, design_document_s& doc, DspDesign& design);

// One unit of an open BRIX system as the document takes it: its tile's place and its design.
struct brix_unit_view_s {
    int32_t left = 0;
    int32_t top = 0;
    const DspDesign* design = nullptr;
};
// The shared design data and the units of a BRIX system as a document (unit k is units[k]).
brix_document_s capture_brix_document(const DesignContext& context, const std::vector<brix_unit_view_s>& units,
                                      const monitor_section_s& monitor);
// Puts a read BRIX document's shared data in place (sample rate, picture list, not compiled,
// parameter rows relinked to the modules of their unit's design, units[k] being unit k); the
// Monitor section stays in doc.
void apply_brix_globals(DesignContext& context, brix_document_s& doc, const std::vector<DspDesign*>& units);

class ModelDesign : public DesignHost {
public:
    explicit ModelDesign(const design_env_s& env);
    ~ModelDesign() override;

    void close_design() override;
    void new_design() override;
    design_document_s capture() const override;
    bool install(design_document_s&& doc, QString* reason) override;
    document_read_options read_options() const override { return options; }

    // The open single-processor design; null when none is open.
    DspDesign* design() const { return design_.get(); }

    document_read_options options;
    // Sections held until their windows exist.
    third_party_state_s third_party;
    monitor_section_s monitor;

    DesignContext& context() const { return env_.context; }

private:
    design_env_s env_;
    std::unique_ptr<DspDesign> design_;
};
