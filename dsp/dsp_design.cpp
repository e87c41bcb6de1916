/*
 * Keeps the editable design: modules built from a catalogue row and a library type, and wires
 * between output and input pins kept in one list where the wires of one output sit next to each
 * other. Each output pin points at the first wire of its run; commit_wire, output_wires,
 * delete_wire and restore_saved_order all depend on that contiguity. The design deletes its
 * modules and wires when destroyed; deleting a module first removes its parameter rows and wires.
 * Structural edits bump structure_changes_, and most mark the pane modified. A connection to the
 * context's rows_moved keeps element groups' row numbers current.
 */
#include "dsp/dsp_design.h"

#include "core/design_context.h"
#include "core/orv.h"
#include "dsp/block_parameters.h"
#include "dsp/design_editor.h"
#include "dsp/dsp_design_host.h"
#include "dsp/module_picture.h"
#include "platform/debug_log.h"
#include "platform/text8.h"

#include <algorithm>
#include <cmath>

// A vertical wire (dx 0) gets an infinite slope and inverse 0, so the edge test below computes x =
// start_x for it. A horizontal wire gets slope 0 and an infinite inverse. Example: (0,0) to (4,2)
// gives slope 0.5 and inverse 2.
void update_wire_slopes(dsp_wire_s& w)
{
    const double dx = static_cast<double>(w.end_x) - w.start_x;
    const double dy = static_cast<double>(w.end_y) - w.start_y;
    if (dx == 0.0) {
        w.slope = kInfiniteSlope;
        w.inverse_slope = 0.0;
        return;
    }
    w.slope = dy / dx;
    w.inverse_slope = w.slope == 0.0 ? kInfiniteSlope : 1.0 / w.slope;
}

// The box is centred on (cx, cy). The wire crosses it when either end lies inside or the segment
// meets an edge. Example: wire (0,0)-(10,10), box at (5,5) of 2 by 2: left edge x=4 gives y=4,
// which lies within top 4 and bottom 6, so true.
bool wire_crosses_box(const dsp_wire_s& w, double cx, double cy, double box_w, double box_h)
{
    const double left = cx - box_w / 2.0, right = cx + box_w / 2.0;
    const double top = cy - box_h / 2.0, bottom = cy + box_h / 2.0;
    const double x0 = w.start_x, y0 = w.start_y, x1 = w.end_x, y1 = w.end_y;
    auto inside = [&](double x, double y) { return x >= left && x <= right && y >= top && y <= bottom; };
    if (inside(x0, y0) || inside(x1, y1))
        return true;
    const double min_x = std::min(x0, x1), max_x = std::max(x0, x1);
    const double min_y = std::min(y0, y1), max_y = std::max(y0, y1);
    // Left and right edges, by the slope.
    if (w.slope != kInfiniteSlope) {
        for (double ex : {left, right}) {
            // An edge outside the segment's x range cannot be met, even if the infinite line
            // through the wire meets it.
            if (ex < min_x || ex > max_x)
                continue;
            const double y = y0 + w.slope * (ex - x0);
            if (y >= top && y <= bottom)
                return true;
        }
    }
    // Top and bottom edges, by the inverse slope.
    if (w.inverse_slope != kInfiniteSlope) {
        for (double ey : {top, bottom}) {
            if (ey < min_y || ey > max_y)
                continue;
            const double x = x0 + w.inverse_slope * (ey - y0);
            if (x >= left && x <= right)
                return true;
        }
    }
    return false;
}

DspDesign::DspDesign(const design_env_s& env)
    : context_(&env.context), library_(env.library), services_(&env.services)
{
    // follow_rows needs context_, set in the initialiser list.
    follow_rows();
    init_partition_lists();
}

// Disconnecting first keeps at most one connection, however often move_to calls this.
void DspDesign::follow_rows()
{
    // Element groups hold row numbers: they follow the rows when the rows of one of this
    // design's modules (or of a partner's, see set_row_partner_key) are removed. The removals of another design (the open one closing while
    // this one was built from a document) are not this design's: its rows are not yet in the
    // table, and its groups already hold the numbers they will have there.
    QObject::disconnect(renumber_);
    renumber_ = QObject::connect(context_, &DesignContext::rows_moved, [this](const RowMap& map,
                                                                             dsp_node_s* module) {
        if (!module || !module->owner || module->owner->row_key_ != row_key_)
            return;
        for (auto* m : modules_)
            for (auto& g : m->elements) {
                // A negative result from the map leaves the group's first_row unchanged.
                const int row = map(g.first_row);
                if (row >= 0)
                    g.first_row = row;
            }
    });
}

// Rebinds the design to another context and host, and reconnects the row renumbering to the new
// context.
void DspDesign::move_to(DesignContext& context, DspDesignHost& services)
{
    context_ = &context;
    services_ = &services;
    follow_rows();
}

DspDesign::~DspDesign()
{
    // The editor hears of the close before any module or wire is freed.
    if (editor_)
        editor_->design_closing();
    editor_ = nullptr;
    free_edges();
    // Closing a design frees its modules one by one, rows included.
    while (!modules_.empty())
        delete_module(modules_.front());
    for (auto* w : wires_)
        delete w;
    wires_.clear();
    // Disconnected last, so the row renumbering still reaches the groups while the modules' rows
    // are removed.
    QObject::disconnect(renumber_);
}

void DspDesign::set_modified_pane() const
{
    services_->set_modified(1);
}

namespace {

// Columns of the catalogue row that a module is built from.
struct catalogue_columns_s {
    QByteArray name, title, input_pins, output_pins;
    int32_t width = 0, min_height = 0, inputs = 0, outputs = 0;
};

// Finds the catalogue row whose column 16 equals type_id. The pin-count columns are text: trimmed,
// then parsed, and a non-number parses as 0. False when there is no catalogue or no such row.
bool read_catalogue_row(TOrv* catalogue, int32_t type_id, catalogue_columns_s& c)
{
    if (!catalogue)
        return false;
    TOrv& cat = *catalogue;
    if (cat.find_first(TOrv::kCatalogue, 16, type_id) >= 0) {
        c.name = cat.get_str(TOrv::kCatalogue, 1);
        c.title = cat.get_str(TOrv::kCatalogue, 6);
        c.width = cat.get_int(TOrv::kCatalogue, 7);
        c.min_height = cat.get_int(TOrv::kCatalogue, 8);
        c.inputs = cat.get_str(TOrv::kCatalogue, 9).trimmed().toInt();
        c.outputs = cat.get_str(TOrv::kCatalogue, 10).trimmed().toInt();
        c.input_pins = cat.get_str(TOrv::kCatalogue, 14);
        c.output_pins = cat.get_str(TOrv::kCatalogue, 15);
        return true;
    }
    return false;
}

// Reads a pin string into the pins of one side; returns the number of pins found.
int read_pins(const QByteArray& text, std::array<node_pin_s, kMaxPins>& pins, dsp_node_s& m, bool output)
{
    // row counts characters, index counts pins. 'E' ends the string, 'N' leaves that row without a
    // pin, and a digit gives the pin type. Example: "1N2E" places type 1 at row 0 and type 2 at
    // row 2 as pins 0 and 1, and returns 2.
    int index = 0;
    for (int row = 0; row < text.size() && row < kMaxPins && index < kMaxPins; ++row) {
        const char ch = text[row];
        if (ch == 'E')
            break;
        if (ch == 'N')
            continue;
        if (ch < '0' || ch > '9') {
            platform::debug_log(QStringLiteral("bad pin type \"%1\" in catalogue row").arg(QLatin1Char(ch)));
            continue;
        }
        node_pin_s& pin = pins[static_cast<size_t>(index)];
        pin = node_pin_s{};
        pin.row = static_cast<uint8_t>(row);
        pin.pin_type = ch - '0';
        pin_place_s& place = output ? m.output_place(row) : m.input_place(row);
        place.present = 1;
        place.pin = &pin;
        place.pin_index = index;
        ++index;
    }
    return index;
}

} // namespace

dsp_node_s* DspDesign::add_module(int32_t type_id, const QByteArray& /*table_name*/, bool keep_id,
                                  uint32_t id, int32_t x, int32_t y, QString* refusal)
{
    // With a refusal string the text goes back to the caller; without one it is shown in a stop
    // box.
    const auto refuse = [&](const QString& text) -> dsp_node_s* {
        if (refusal)
            *refusal = text;
        else
            services_->message(QStringLiteral("Error"), text, design_box_icon::stop);
        return nullptr;
    };
    catalogue_columns_s c;
    if (!read_catalogue_row(library_.module_catalogue.get(), type_id, c))
        return refuse(design_text::no_catalogue_row.arg(type_id));

    // The four end modules (input, external input, output, external output) are limited to one
    // each through end_modules_; a second one is refused.
    int slot = -1;
    QString end_refusal;
    if (c.name == library_.input_module_name) {
        slot = end_input;
        end_refusal = design_text::one_input;
    } else if (c.name == library_.external_input_name) {
        slot = end_external_input;
        end_refusal = design_text::one_external_input;
    } else if (c.name == library_.output_module_name) {
        slot = end_output;
        end_refusal = design_text::one_output;
    } else if (c.name == library_.external_output_name) {
        slot = end_external_output;
        end_refusal = design_text::one_external_output;
    }
    if (slot >= 0 && end_modules_[static_cast<size_t>(slot)])
        return refuse(end_refusal);

    const fn_descriptor_s* type = library_.find_module_by_id(type_id);
    if (!type)
        return refuse(design_text::not_in_library.arg(QString::number(type_id), platform::from_8bit(c.name)));

    auto* m = new dsp_node_s;
    m->type = type;
    m->width = c.width;
    m->height = c.min_height;
    m->x = x;
    m->y = y;
    m->owner = this;
    m->catalogue_name = c.name;
    // One block per library block, all in group 0; the first is the input block and the last the
    // output block.
    for (const auto& fb : type->blocks) {
        auto b = std::make_unique<node_block_s>();
        b->group = 0;
        b->cost_block = &fb;
        b->module = m;
        m->blocks.push_back(std::move(b));
    }
    if (!m->blocks.empty()) {
        m->input_block = m->blocks.front().get();
        m->output_block = m->blocks.back().get();
    }
    keep_module_edges(m);
    const uint16_t reg = type->registration_index;
    // Without keep_id, the registration index fills the high 16 bits and the lowest instance
    // new_node_id finds free fills the low ones. Example: index 3 with instances 0 and 1 taken
    // gives (3 << 16) + 2.
    m->id = keep_id ? id : (static_cast<uint32_t>(reg) << 16) + new_node_id(reg);
    m->title = c.title;
    const int in_pins = read_pins(c.input_pins, m->inputs, *m, false);
    const int out_pins = read_pins(c.output_pins, m->outputs, *m, true);
    // A mismatch is only logged. The counts come from the catalogue columns, clamped to
    // 0..kMaxPins, while the placed pins come from the strings.
    if (c.inputs != in_pins || c.outputs != out_pins)
        platform::debug_log(QStringLiteral("pin counts %1/%2 of type %3 differ from its pin strings (%4/%5)")
                                .arg(c.inputs).arg(c.outputs).arg(type_id).arg(in_pins).arg(out_pins));
    m->input_count = static_cast<uint8_t>(std::clamp(c.inputs, 0, kMaxPins));
    m->output_count = static_cast<uint8_t>(std::clamp(c.outputs, 0, kMaxPins));
    type->build_dependencies(*m);

    // The picture is laid out from the title before its '*' characters become spaces.
    layout_module_picture(*m, c.title, c.min_height,
                          [this](const QByteArray& text) { return services_->title_text_width(text); });
    m->title.replace('*', ' ');
    m->selected = 0;
    modules_.push_back(m);
    ++structure_changes_;
    m->elements.clear();
    if (slot >= 0)
        end_modules_[static_cast<size_t>(slot)] = m;
    set_modified_pane();
    return m;
}

uint16_t DspDesign::new_node_id(uint16_t registration_index) const
{
    // One flag for each of the 65536 instance numbers of this registration index; 0xFFFF when all
    // are taken.
    std::vector<bool> used(65536, false);
    for (const auto* m : modules_)
        if (m->registration_index() == registration_index)
            used[m->instance()] = true;
    for (uint32_t i = 0; i < 65536; ++i)
        if (!used[i])
            return static_cast<uint16_t>(i);
    return 0xFFFF;
}

void DspDesign::create_component_form(dsp_node_s* m, const QByteArray& name)
{
    if (!m)
        return;
    QStringList errors;
    // Builds the block parameter rows for this module's id under brix_unit. Each error is shown on
    // its own, and the window is opened even after errors.
    build_block_parameters(*context_, *m, static_cast<int32_t>(m->id), static_cast<int32_t>(brix_unit), &errors);
    for (const QString& e : errors)
        services_->message(QStringLiteral("Error"), e, design_box_icon::stop);
    services_->create_module_window(*this, m, name, false);
}

void DspDesign::create_component_forms()
{
    for (auto* m : modules_)
        services_->create_module_window(*this, m, m->type ? m->type->description : QByteArray(), true);
}

dsp_node_s* DspDesign::find_module(uint32_t id) const
{
    for (auto* m : modules_)
        if (m->id == id)
            return m;
    return nullptr;
}

dsp_wire_s* DspDesign::connect(dsp_node_s* source, int output, dsp_node_s* destination, int input)
{
    // Refuses null ends, a module wired to itself, pin indices out of range, an input that already
    // has a wire, and pins of different types. An output may feed many wires.
    if (!source || !destination || source == destination || output < 0 || input < 0
        || output >= source->output_count || input >= destination->input_count)
        return nullptr;
    const node_pin_s& op = source->outputs[static_cast<size_t>(output)];
    node_pin_s& ip = destination->inputs[static_cast<size_t>(input)];
    if (ip.wire || op.pin_type != ip.pin_type)
        return nullptr;
    auto* w = new dsp_wire_s;
    w->source = source;
    w->source_output = static_cast<uint32_t>(output);
    w->destination = destination;
    w->destination_input = static_cast<uint32_t>(input);
    w->pin_type = static_cast<uint8_t>(op.pin_type);
    // The wire leaves the source's right edge and enters the destination's left edge, each 5 below
    // its pin's row times kPinPitch.
    w->start_x = source->x + source->width;
    w->start_y = source->y + op.row * kPinPitch + 5;
    w->end_x = destination->x;
    w->end_y = destination->y + ip.row * kPinPitch + 5;
    commit_wire(w);
    return w;
}

void DspDesign::commit_wire(dsp_wire_s* w)
{
    w->state = 0;
    w->in_loop = 0;
    update_wire_slopes(*w);
    node_pin_s& out = w->source->outputs[w->source_output];
    // Inserting before the output's current first wire keeps that output's run contiguous and
    // makes the new wire the run's head. An output with no wires appends at the end.
    const auto at = out.wire ? out.wire->pos : wires_.end();
    w->pos = wires_.insert(at, w);
    keep_wire_edge(w);
    ++structure_changes_;
    out.wire = w;
    w->destination->inputs[w->destination_input].wire = w;
    set_modified_pane();
}

std::vector<dsp_wire_s*> DspDesign::output_wires(const dsp_node_s* m, int output) const
{
    std::vector<dsp_wire_s*> out;
    const dsp_wire_s* first = m->outputs[static_cast<size_t>(output)].wire;
    if (!first)
        return out;
    // Walks from the run's head and stops at the first wire of another source or output, so it
    // relies on the run being contiguous.
    for (auto it = first->pos; it != wires_.end(); ++it) {
        if ((*it)->source != m || (*it)->source_output != static_cast<uint32_t>(output))
            break;
        out.push_back(*it);
    }
    return out;
}

void DspDesign::delete_wire(dsp_wire_s* w)
{
    if (!w)
        return;
    node_pin_s& in = w->destination->inputs[w->destination_input];
    if (in.wire == w)
        in.wire = nullptr;
    node_pin_s& out = w->source->outputs[w->source_output];
    if (out.wire == w) {
        // When the deleted wire heads its run, the next wire takes over if it belongs to the same
        // output. This is read before the erase, which invalidates w->pos.
        const auto next = std::next(w->pos);
        out.wire = next != wires_.end() && (*next)->source == w->source
                           && (*next)->source_output == w->source_output
                       ? *next
                       : nullptr;
    }
    if (editor_)
        editor_->forget_wire(w);
    drop_wire_edge(w);
    wires_.erase(w->pos);
    ++structure_changes_;
    delete w;
    set_modified_pane();
}

void DspDesign::delete_output_wires(dsp_node_s* m, int output)
{
    // Iterates over a copy, because each delete_wire changes the list.
    for (auto* w : output_wires(m, output))
        delete_wire(w);
}

void DspDesign::delete_module_wires(dsp_node_s* m)
{
    for (int i = 0; i < m->input_count; ++i)
        delete_wire(m->inputs[static_cast<size_t>(i)].wire);
    for (int j = 0; j < m->output_count; ++j)
        delete_output_wires(m, j);
}

void DspDesign::delete_module(dsp_node_s* m)
{
    if (!m)
        return;
    // Its rows go (the controls layer follows); its control window goes with module_released.
    context_->remove_module_params(m, static_cast<int32_t>(m->id), static_cast<int32_t>(brix_unit));
    m->elements.clear();
    delete_module_wires(m);
    remove_module_edges(m);
    free_block_links(m);
    m->blocks.clear();
    m->input_block = m->output_block = nullptr;
    m->title.clear();
    modules_.erase(std::remove(modules_.begin(), modules_.end(), m), modules_.end());
    ++structure_changes_;
    // Freeing the slot lets a new end module of this kind be added.
    for (auto& slot : end_modules_)
        if (slot == m)
            slot = nullptr;
    for (auto& pin : m->inputs)
        pin.dependencies.clear();
    if (editor_)
        editor_->forget_module(m);
    delete m;
    // Marks the design as not compiled, in place of marking the pane modified.
    services_->set_compiled(0);
}

void DspDesign::delete_all_modules()
{
    while (!modules_.empty())
        delete_module(modules_.front());
}

void DspDesign::bring_to_front(dsp_node_s* m)
{
    auto it = std::find(modules_.begin(), modules_.end(), m);
    // rotate moves m to the front and keeps the others in their order; a module not in the list is
    // ignored.
    if (it != modules_.end())
        std::rotate(modules_.begin(), it, it + 1);
}

void DspDesign::restore_saved_order()
{
    // Reverses the modules. The wire runs are rebuilt last run first, each run keeping its own
    // order. Example: runs A1 A2 then B1 become B1, A1 A2, with every pos renewed.
    std::reverse(modules_.begin(), modules_.end());
    // The ring's runs of one output, last run first.
    std::vector<std::vector<dsp_wire_s*>> runs;
    for (dsp_wire_s* w : wires_) {
        if (runs.empty() || runs.back().front()->source != w->source
            || runs.back().front()->source_output != w->source_output)
            runs.emplace_back();
        runs.back().push_back(w);
    }
    wires_.clear();
    for (auto run = runs.rbegin(); run != runs.rend(); ++run)
        for (dsp_wire_s* w : *run)
            w->pos = wires_.insert(wires_.end(), w);
}
