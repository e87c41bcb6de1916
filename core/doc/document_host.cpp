#include "core/doc/document_host.h"

#include "core/design_context.h"
#include "dsp/dsp_design.h"
#include "platform/paths.h"

#include <QFile>

QString default_picture_path(const DesignContext& context)
{
    const QString dir = context.exe_dir.isEmpty() ? platform::program_dir() : context.exe_dir;
    return dir + QStringLiteral("05.bmp");
}

ModelDesignHost::ModelDesignHost(const design_env_s& env) : env_(env) {}

ModelDesignHost::~ModelDesignHost() { close_design(); }

void ModelDesignHost::close_design()
{
    design_.reset(); // its modules take their parameter rows with them
    env_.context.reset_rows();
}

void ModelDesignHost::new_design()
{
    close_design();
    design_ = std::make_unique<DspDesign>(env_);
    DesignContext& ctx = env_.context;
    ctx.editor_kind = document_kind::single_design;
    monitor = monitor_section_s{};
    // A refill of the grid drops the selection; the stored state and check code stay.
    third_party.selected.clear();
    third_party.address_count = 0;
    ctx.set_design_compiled(0);
    ctx.set_design_modified(0);
    ctx.clear_ttl_lists();
}

design_document_s capture_document(const DesignContext& ctx, const DspDesign* design,
                                   const third_party_state_s& third_party, const monitor_section_s& monitor)
{
    design_document_s doc;
    doc.sample_rate_code = ctx.sample_rate_code();
    const QString def = default_picture_path(ctx);
    for (const QString& p : ctx.picture_list)
        if (p != def) doc.pictures.push_back(QFile::encodeName(p));
    if (design) doc.dsp = capture_dsp_section(*design, ctx.design_compiled() != 0);
    doc.params = ctx.parameter_table;
    doc.third_party = third_party;
    doc.monitor = monitor;
    return doc;
}

void apply_document_globals(DesignContext& ctx, design_document_s& doc, DspDesign& design)
{
    ctx.set_sample_rate_code(static_cast<uint8_t>(doc.sample_rate_code));
    // The picture list keeps its default entry and takes the document's paths behind it.
    QStringList& pictures = ctx.picture_list;
    if (pictures.isEmpty()) pictures.append(default_picture_path(ctx));
    pictures.erase(pictures.begin() + 1, pictures.end());
    for (const QByteArray& p : doc.pictures) pictures.append(QFile::decodeName(p));
    // A design that contains a loop is never compiled, whatever the file says.
    ctx.set_design_compiled(doc.dsp.compiled && !design.has_loop() ? 1 : 0);
    ctx.reset_rows(std::move(doc.params));
    DspDesign* d = &design;
    relink_parameter_rows(ctx.parameter_table,
                          [d](int32_t, int32_t module_id) { return d->find_module(static_cast<uint32_t>(module_id)); });
}

design_document_s ModelDesignHost::capture() const
{
    return capture_document(env_.context, design_.get(), third_party, monitor);
}

bool ModelDesignHost::install(design_document_s&& doc, QString* reason)
{
    std::unique_ptr<DspDesign> built = build_dsp_design(env_, doc.dsp, reason);
    if (!built) return false;
    new_design();
    design_ = std::move(built);
    apply_document_globals(env_.context, doc, *design_);
    third_party = std::move(doc.third_party);
    monitor = std::move(doc.monitor);
    return true;
}
