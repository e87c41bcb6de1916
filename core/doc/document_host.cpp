/*
 * Converts between the open design, held by ModelDesign together with the shared design data in
 * DesignContext, and the document records that are read and written. The capture functions copy
 * the sample rate, the picture paths after the default entry, the parameter table and the held
 * sections into a document. The apply functions do the reverse and then relink each parameter row
 * to the module with its id. ModelDesign::install builds the new DSP design before anything else,
 * so a build that fails leaves the open design and the shared data untouched.
 */
#include "core/doc/document_host.h"

#include "core/design_context.h"
#include "dsp/dsp_design.h"
#include "platform/native_files.h"
#include "platform/paths.h"

QString default_picture_path(const DesignContext& context)
{
    // An empty exe_dir falls back to the program folder; the file name is appended with no
    // separator, so the folder string must already end with one.
    const QString dir = context.exe_dir.isEmpty() ? platform::program_dir() : context.exe_dir;
    return dir + QStringLiteral("05.bmp");
}

bool DesignHost::install_brix(brix_document_s&&, QString* reason)
{
    // reason may be null; the false result means nothing was installed.
    if (reason) *reason = QStringLiteral("a BRIX system cannot be opened here");
    return false;
}

ModelDesign::ModelDesign(const design_env_s& env) : env_(env) {}

ModelDesign::~ModelDesign() { close_design(); }

void ModelDesign::close_design()
{
    design_.reset(); // its modules take their parameter rows with them
    env_.context.reset_rows();
}

void ModelDesign::new_design()
{
    // Closing first resets the parameter rows, so the fresh design starts with an empty table.
    close_design();
    design_ = std::make_unique<DspDesign>(env_);
    DesignContext& ctx = env_.context;
    ctx.editor_kind = document_kind::single_design;
    // The held Monitor section returns to its default, as an empty design has none.
    monitor = monitor_section_s{};
    // A refill of the grid drops the selection; the stored state and check code stay.
    third_party.selected.clear();
    third_party.address_count = 0;
    ctx.set_design_compiled(0);
    ctx.set_design_modified(0);
    ctx.clear_ttl_lists();
}

namespace {

// The picture list's paths behind the default knob picture, as a document stores them.
std::vector<QByteArray> document_pictures(const DesignContext& ctx)
{
    // Every entry behind the default one, as it stands: the knobs refer to them by position.
    std::vector<QByteArray> out;
    // Starts at 1 because entry 0 is the default picture, which is not stored; a list [default, a,
    // b] gives {a, b}, and a list with only the default gives none.
    for (qsizetype i = 1; i < ctx.picture_list.size(); ++i)
        out.push_back(platform::path_bytes(ctx.picture_list.at(i)));
    return out;
}

// The picture list keeps its default entry and takes the document's paths behind it.
void set_document_pictures(DesignContext& ctx, const std::vector<QByteArray>& paths)
{
    QStringList& pictures = ctx.picture_list;
    // An empty list first gets its default entry, so begin() + 1 is valid for the erase, which
    // then leaves only entry 0.
    if (pictures.isEmpty()) pictures.append(default_picture_path(ctx));
    pictures.erase(pictures.begin() + 1, pictures.end());
    for (const QByteArray& p : paths) pictures.append(platform::path_from_bytes(p));
}

} // namespace

design_document_s capture_document(const DesignContext& ctx, const DspDesign* design,
                                   const third_party_state_s& third_party, const monitor_section_s& monitor)
{
    design_document_s doc;
    doc.sample_rate_code = ctx.sample_rate_code();
    doc.pictures = document_pictures(ctx);
    // With no design, doc.dsp keeps its default; the section records the compiled flag as the
    // context holds it.
    if (design) doc.dsp = capture_dsp_section(*design, ctx.design_compiled() != 0);
    doc.params = ctx.parameter_table;
    doc.third_party = third_party;
    doc.monitor = monitor;
    return doc;
}

void apply_document_globals(DesignContext& ctx, design_document_s& doc, DspDesign& design)
{
    ctx.set_sample_rate_code(static_cast<uint8_t>(doc.sample_rate_code));
    set_document_pictures(ctx, doc.pictures);
    // A design that contains a loop is never compiled, whatever the file says.
    ctx.set_design_compiled(doc.dsp.compiled && !design.has_loop() ? 1 : 0);
    // The rows are moved out of doc, so doc.params is empty afterwards; relinking must follow,
    // because it walks the table that is now in the context.
    ctx.reset_rows(std::move(doc.params));
    DspDesign* d = &design;
    // A single design ignores the unit index and looks up every row's module in the one design.
    relink_parameter_rows(ctx.parameter_table,
                          [d](int32_t, int32_t module_id) { return d->find_module(static_cast<uint32_t>(module_id)); });
}

brix_document_s capture_brix_document(const DesignContext& ctx, const std::vector<brix_unit_view_s>& units,
                                      const monitor_section_s& monitor)
{
    brix_document_s doc;
    doc.sample_rate_code = ctx.sample_rate_code();
    doc.pictures = document_pictures(ctx);
    for (const brix_unit_view_s& u : units) {
        brix_unit_record_s rec;
        rec.left = u.left;
        rec.top = u.top;
        // A unit with no design keeps a default section, and units are always recorded as not
        // compiled; each unit keeps its position, so unit k stays record k.
        if (u.design) rec.dsp = capture_dsp_section(*u.design, false);
        doc.units.push_back(std::move(rec));
    }
    doc.params = ctx.parameter_table;
    doc.monitor = monitor;
    return doc;
}

void apply_brix_globals(DesignContext& ctx, brix_document_s& doc, const std::vector<DspDesign*>& units)
{
    ctx.set_sample_rate_code(static_cast<uint8_t>(doc.sample_rate_code));
    set_document_pictures(ctx, doc.pictures);
    // A BRIX system is always applied as not compiled, whatever the file says.
    ctx.set_design_compiled(0);
    ctx.reset_rows(std::move(doc.params));
    relink_parameter_rows(ctx.parameter_table, [&units](int32_t unit, int32_t module_id) -> dsp_node_s* {
        // An index outside units, or a null entry, links the row to no module; with two units, a
        // row of unit 3 gets nullptr.
        if (unit < 0 || static_cast<size_t>(unit) >= units.size() || !units[static_cast<size_t>(unit)]) return nullptr;
        return units[static_cast<size_t>(unit)]->find_module(static_cast<uint32_t>(module_id));
    });
}

design_document_s ModelDesign::capture() const
{
    return capture_document(env_.context, design_.get(), third_party, monitor);
}

bool ModelDesign::install(design_document_s&& doc, QString* reason)
{
    // The build comes first; on failure the reason is already set and the open design stays as it
    // was.
    std::unique_ptr<DspDesign> built = build_dsp_design(env_, doc.dsp, reason);
    if (!built) return false;
    // new_design closes the old design and clears the flags, and the built design then replaces
    // the empty one it created.
    new_design();
    design_ = std::move(built);
    // Runs after design_ holds the built design, because the relink looks modules up in it.
    apply_document_globals(env_.context, doc, *design_);
    third_party = std::move(doc.third_party);
    monitor = std::move(doc.monitor);
    return true;
}
