#pragma once
// Shared fixtures of the document tests: hex byte literals, a document that holds every record
// kind, and a clean set of document globals per test.
#include "app/document_prompts.h"
#include "app/shell.h"
#include "core/build_config.h"
#include "core/doc/document.h"
#include "core/doc/document_commands.h"
#include "core/doc/document_host.h"
#include "core/doc/pm_file.h"
#include "core/doc/preset_slots.h"
#include "support/document_records.h"
#include "support/file_bytes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

inline parameterlist make_row(int32_t module_id, QByteArray name)
{
    parameterlist r;
    r.module_id = module_id;
    r.name = std::move(name);
    return r;
}

inline control_record_s make_control(int32_t kind, int32_t row)
{
    control_record_s c;
    c.kind = kind;
    c.top = 10 * kind;
    c.left = 5 + kind;
    c.row = row;
    c.module_id = 0x10000 + kind;
    switch (kind) {
    case kind_knob:
        c.picture_index = 1;
        c.max_value = 10.0f;
        c.min_value = -10.0f;
        c.digits = 1;
        break;
    case kind_fader:
        c.max_value = 6.0f;
        c.min_value = -60.0f;
        c.digits = 2;
        c.orientation = kOrientationHorizontal;
        break;
    case kind_level_meter:
        c.orientation = kOrientationVertical;
        break;
    case kind_lamp:
        c.lamp_type = 2;
        break;
    case kind_eq_graph_button:
        c.band_count = 5;
        break;
    case kind_combo_box:
        c.items = {{"Off", 0.0f}, {"On", 1.0f}, {"Auto", 2.5f}};
        break;
    case kind_selector:
        c.panel_type = 1;
        break;
    default:
        break;
    }
    return c;
}

inline label_record_s make_label(const char* text)
{
    label_record_s l;
    l.top = 3;
    l.left = 4;
    l.width = 80;
    l.height = 20;
    l.text = text;
    l.font_name = "Arial";
    l.brush_colour = 0xFFFFFF;
    l.pen_width = 1;
    l.pen_colour = 0xFFFFFF;
    l.font_colour = 0x0000FF;
    l.frame_style = 2;
    l.font_style = 3;
    l.rect_left = 4;
    l.rect_top = 3;
    l.rect_right = 84;
    l.rect_bottom = 23;
    return l;
}

// Every kind of record the written document can hold.
inline design_document_s sample_document()
{
    design_document_s d;
    d.sample_rate_code = kSampleRate96k;
    d.pictures = {"/pictures/a.bmp", "/pictures/b\xc3\xa9.bmp"};

    dsp_module_record_s in;
    in.id = 0x00000000;
    in.name = "Input module";
    in.type_id = 1;
    in.x = 40;
    in.y = 60;
    dsp_module_record_s eq;
    eq.id = 0x00030001;
    eq.name = "Parametric EQ";
    eq.type_id = 7;
    eq.x = 300;
    eq.y = -5;
    eq.elements = {{1, "Band"}, {3, "Gain"}};
    d.dsp.modules = {in, eq};
    dsp_wire_record_s w;
    w.destination_id = 0x00030001;
    w.destination_input = 0;
    w.source_id = 0;
    w.source_output = 1;
    w.start_x = 100;
    w.start_y = 75;
    w.end_x = 300;
    w.end_y = 10;
    w.slope = -0.325;
    w.inverse_slope = -1.0 / 0.325;
    w.pin_type = 1;
    w.in_loop = 0;
    w.active = 1;
    w.line_address = 0xC501;
    d.dsp.wires = {w};
    d.dsp.compiled = 1;
    d.dsp.edit_mode = kEditModeWire;
    auto& t = d.dsp.tables;
    t = dsp_tables_record_s::empty();
    t.usage[0] = {12.5f, 7};
    t.usage[1] = {0.25f, 1};
    t.dsp_hash[5] = {{205, 0, 0, 0x0030, 0x00F0, 0, 0, 4}, {305, 2, 0, 0, 0xFFFF, 0, 1, 0}};
    t.dsp_hash[99] = {{4799, 3, 0, 0, 0x8000, 0, 1, 15}};
    t.mcu_hash[34] = {{134, 1, 0, -1.0f}, {234, 3, 0, 0.1f}};
    for (int i = 0; i < kCompilerItems; ++i) {
        t.external_input_items[i] = static_cast<uint32_t>(i);
        t.led_items[i] = 0xFFFFFFFFu - static_cast<uint32_t>(i);
    }
    t.ttl_input_block = 0x0160;
    t.line_next_free = {0xC503, 0x4500};
    auto& rt = t.dsp_pools[0][0];
    rt.next_free = 0x1D03;
    rt.data = {0x1111, 0x2222, 0x3333, 0};
    rt.mask = {0xFFFF, 0xFF00, 0x0101, 0x0101};
    auto& param = t.dsp_pools[1][2];
    param.next_free = 0x8012 + 8192; // filled to its end: one spare unit is stored
    param.data.assign(8193, 0xABCD);
    param.mask.assign(8193, 0x0101);
    auto& sys = t.mcu_pools[0];
    sys.next_free = 2;
    sys.data = {0x34, 0x12, 0};
    sys.mask = {0xFF, 0xFF, 0x01};

    auto r0 = make_row(0, "Level");
    r0.dsp_address = 0x0100;
    r0.dsp_bit = -1;
    r0.output_target = 0;
    r0.third_party_order = 1;
    r0.control_kind = 1;
    r0.value = 0.5f;
    r0.max_value = 10.0f;
    r0.min_value = -10.0f;
    r0.display_text = "!Level#0@2";
    auto r1 = make_row(0x00030001, "Band_1");
    r1.dsp_address = 0x0101;
    r1.mcu_address = 0x86; // both addresses: listed, not selectable
    r1.output_target = 0;
    auto r2 = make_row(0x00030001, "Band_2");
    r2.mcu_address = 0x86;
    r2.mcu_bit = 3;
    r2.output_target = 1;
    r2.third_party_order = 0;
    r2.ttl_in_flags = 3;
    r2.ttl_in_channel = 12;
    auto r3 = make_row(0x00030001, "");
    r3.eq_band = 2;
    r3.reference_row = -1;
    r3.colour = 0x00FF00;
    r3.display_text = QByteArray(300, 'x');
    d.params = {r0, r1, r2, r3};
    d.third_party.stored = 1;
    d.third_party.address_count = 2;
    d.third_party.check_code = 0xBEEF;
    d.third_party.selected = {1, 0};

    auto& m = d.monitor;
    for (int32_t kind : {1, 2, 3, 5, 6, 10, 11, 12, 13}) m.controls.push_back(make_control(kind, kind % 4));
    m.pictures = {{"/pictures/a.bmp", 1, 2, 101, 202}};
    m.labels = {make_label("Main"), make_label("")};
    group_button_record_s g0;
    g0.top = 100;
    g0.left = 200;
    g0.width = 75;
    g0.height = kGroupButtonHeight;
    g0.caption = "Inputs";
    g0.level = 0;
    g0.group_number = 1;
    g0.member_number = 1;
    g0.window_number = 1;
    g0.colour = 0xC0C0C0;
    g0.window_left = 10;
    g0.window_top = 20;
    g0.window_width = 400;
    g0.window_height = 300;
    g0.down = 1;
    g0.pictures = {{"/pictures/b.bmp", 0, 0, 50, 50}};
    g0.labels = {make_label("In")};
    g0.members = {{0, 1, 1, 1, make_control(kind_fader, 0)}, {0, 1, 1, 1, make_control(kind_combo_box, 2)}};
    group_button_record_s g1 = g0;
    g1.caption = "Outputs";
    g1.member_number = 2;
    g1.window_number = 2;
    g1.down = 0;
    g1.pictures.clear();
    g1.labels.clear();
    g1.members = {{0, 1, 2, 2, make_control(kind_lamp, 3)}};
    group_button_record_s g2;
    g2.top = 4;
    g2.left = 6;
    g2.width = 57;
    g2.height = kGroupButtonHeight;
    g2.caption = "Nested";
    g2.level = 1;
    g2.group_number = 2;
    g2.member_number = 1;
    g2.window_number = 3;
    g2.parent_level = 0;
    g2.parent_group_number = 1;
    g2.parent_member_number = 2;
    g2.parent_window_number = 2;
    g2.window_left = 30;
    g2.window_top = 40;
    g2.window_width = 200;
    g2.window_height = 150;
    g2.members = {{1, 2, 1, 3, make_control(kind_knob, 1)}, {1, 2, 1, 3, make_control(kind_selector, 1)}};
    m.levels = {{g0, g1}, {g2}};
    return d;
}

// The link's on-line state as the document tests see it: off line unless the link's flag says
// otherwise, no dialog; `check` answers the off-line check in its place.
struct TestOnline : OnlineState {
    std::function<bool(bool warn)> check;
    bool on_line = false;
    bool device_on_line() const override { return on_line; }
    bool check_offline(bool warn) override { return check ? check(warn) : !on_line; }
};

// A fresh program (design data, module library, link state) for each test, with the working
// files in a private folder. The design data's fields are reached by their own names.
class DocumentGlobalsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        old_home_ = qgetenv("TESSALY_HOME");
        ASSERT_TRUE(home_.isValid());
        qputenv("TESSALY_HOME", QFile::encodeName(home_.path()));
        shell.services.set_module_windows(nullptr);
        exe_dir = QDir(home_.path()).absolutePath() + QLatin1Char('/');
        picture_list = QStringList{default_picture_path(ctx)};
        editor_kind = document_kind::no_design;
    }
    void TearDown() override
    {
        qputenv("TESSALY_HOME", old_home_);
    }
    QString path(const QString& name) const { return home_.filePath(name); }

    QTemporaryDir home_;
    QByteArray old_home_;

    ProgramShell shell;
    DesignContext& ctx = shell.context;
    QString& exe_dir = ctx.exe_dir;
    std::vector<parameterlist>& parameter_table = ctx.parameter_table;
    QStringList& picture_list = ctx.picture_list;
    QString& current_file_name = ctx.current_file_name;
    document_kind& editor_kind = ctx.editor_kind;
    std::array<preset_slot_s, kPresetSlots>& preset_slots = ctx.preset_slots;
    QString& pm_file_path = ctx.pm_file_path;
    IntrusiveRing<ttl_binding_s>& ttl_in_bindings = ctx.ttl_in_bindings;
    TestOnline online;
    // The link's retrieve flag as the document commands ask for it.
    uint8_t retrieve_in_progress = 0;
    // The design model of the document tests: no module windows.
    ModelDesign host{shell.design_env()};
};

// Hooks of the document commands as the main window sets them: message boxes for messages and
// questions, the link's retrieve flag (`flag`, which outlives the hooks).
inline void hook_retrieve_flag(document_hooks_s& hooks, const uint8_t& flag)
{
    use_message_boxes(hooks);
    hooks.retrieve_in_progress = [&flag] { return flag != 0; };
}

// The 48-byte document of a new, empty 48 kHz design.
inline QByteArray empty_document_bytes()
{
    return hex("12000000 0000 78563412"  // version 18, 48 kHz, magic
               "00000000"                // picture list
               "00000000 00000000 00 01000000" // DSP: no modules, no wires, not compiled, EDIT
               "00000000"                // parameter table
               "00"                      // 3rd Party Control: not compiled
               "00000000 00000000 00000000 00000000"); // Monitor: controls, pictures, labels, levels
}

// A file dialog that answers from a script: it keeps each request in `requests` and gives the
// next of `answers`, or no file (as Cancel does) once they are used up.
inline std::function<QString(const file_dialog_request_s&)> scripted_file_dialog(
    std::vector<file_dialog_request_s>& requests, std::deque<QString>& answers)
{
    return [&requests, &answers](const file_dialog_request_s& r) {
        requests.push_back(r);
        if (answers.empty())
            return QString();
        QString a = answers.front();
        answers.pop_front();
        return a;
    };
}

// The document, preset-slot and preset-manager commands over the fixture's design data, with a
// scripted file dialog (`dialog_answers`, the requests in `dialogs`) and the slots selected.
class PresetCommandsTest : public DocumentGlobalsTest {
protected:
    void SetUp() override
    {
        DocumentGlobalsTest::SetUp();
        hooks.file_dialog = scripted_file_dialog(dialogs, dialog_answers);
        // The slot the windows that show the current slot are told of.
        QObject::connect(&ctx, &DesignContext::current_preset_slot_changed, &ctx,
                         [this](int slot) { selected.push_back(slot); });
        hook_retrieve_flag(hooks, retrieve_in_progress);
        commands = std::make_unique<DocumentCommands>(ctx, online, host, hooks);
        commands->set_edition(build::kEditionORV);
        slot_commands = std::make_unique<PresetSlotCommands>(*commands);
        manager = std::make_unique<PresetManager>(*commands, *slot_commands);
    }

    // The start-up sequence: working files, then New in the three slots.
    void start()
    {
        ASSERT_TRUE(slot_commands->init_preset_slots());
        slot_commands->new_in_all_slots();
    }

    document_hooks_s hooks;
    std::unique_ptr<DocumentCommands> commands;
    std::unique_ptr<PresetSlotCommands> slot_commands;
    std::unique_ptr<PresetManager> manager;
    std::deque<QString> dialog_answers;
    std::vector<file_dialog_request_s> dialogs;
    std::vector<int> selected;
};
