#include "core/doc/document_host.h"

#include "core/channel_binding.h"
#include "dsp/dsp_design.h"
#include "platform/paths.h"

#include <QFile>

QString default_picture_path()
{
    const QString dir = exe_dir.isEmpty() ? platform::program_dir() : exe_dir;
    return dir + QStringLiteral("05.bmp");
}

model_design_host::model_design_host() = default;

model_design_host::~model_design_host() { close_design(); }

void model_design_host::close_design()
{
    design_.reset(); // its modules take their parameter rows with them
    parameter_table.clear();
}

void model_design_host::new_design()
{
    close_design();
    design_ = std::make_unique<DspDesign>();
    editor_kind = 1;
    monitor = monitor_section_s{};
    // A refill of the grid drops the selection; the stored state and check code stay.
    third_party.selected.clear();
    third_party.address_count = 0;
    design_compiled = 0;
    design_modified = 0;
    clear_ttl_lists();
}

design_document_s capture_document(const DspDesign* design, const third_party_state_s& third_party,
                                   const monitor_section_s& monitor)
{
    design_document_s doc;
    doc.sample_rate_code = sample_rate_code;
    const QString def = default_picture_path();
    for (const QString& p : picture_list)
        if (p != def) doc.pictures.push_back(QFile::encodeName(p));
    if (design) doc.dsp = capture_dsp_section(*design, design_compiled != 0);
    doc.params = parameter_table;
    doc.third_party = third_party;
    doc.monitor = monitor;
    return doc;
}

void apply_document_globals(design_document_s& doc, DspDesign& design)
{
    sample_rate_code = static_cast<uint8_t>(doc.sample_rate_code);
    // The picture list keeps its default entry and takes the document's paths behind it.
    if (picture_list.isEmpty()) picture_list.append(default_picture_path());
    picture_list.erase(picture_list.begin() + 1, picture_list.end());
    for (const QByteArray& p : doc.pictures) picture_list.append(QFile::decodeName(p));
    design_compiled = doc.dsp.compiled;
    parameter_table = std::move(doc.params);
    DspDesign* d = &design;
    relink_parameter_rows(parameter_table,
                          [d](int32_t, int32_t module_id) { return d->find_module(static_cast<uint32_t>(module_id)); });
}

design_document_s model_design_host::capture() const
{
    return capture_document(design_.get(), third_party, monitor);
}

bool model_design_host::install(design_document_s&& doc, QString* reason)
{
    std::unique_ptr<DspDesign> built = build_dsp_design(doc.dsp, reason);
    if (!built) return false;
    new_design();
    design_ = std::move(built);
    apply_document_globals(doc, *design_);
    third_party = std::move(doc.third_party);
    monitor = std::move(doc.monitor);
    return true;
}
