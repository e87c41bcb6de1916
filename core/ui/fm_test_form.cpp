// The hidden developer test window (TFm_test).
#include "core/ui/fm_test_form.h"

#include "comm/link_session.h"
#include "core/build_config.h"
#include "core/design_context.h"
#include "core/developer_dumps.h"
#include "core/value_text.h"
#include "dsp/compile_driver.h"
#include "dsp/device_images.h"
#include "dsp/dsp_output.h"
#include "dsp/fn_library.h"
#include "dsp/ui/design_online.h"
#include "dsp/ui/design_window_table.h"
#include "dsp/ui/dspd_form.h"
#include "platform/debug_log.h"
#include "platform/msgbox.h"
#include "platform/clock_timer.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

namespace {

// Selects the table that link_build_table builds and dump_table dumps. Any value other than
// kBuildDsp or kBuildMcu builds and dumps the display table.
constexpr int kBuildDsp = 0;
constexpr int kBuildMcu = 1;
constexpr int kBuildDisplay = 2;
// Compared with the integer value of the context's editor_kind. kKindNone is also what editor_kind
// returns when there is no context.
constexpr int kKindBrix = 0;
constexpr int kKindSingle = 1;
constexpr int kKindNone = 2;
// First byte of the two-byte payload sent by "P1".."P3"; the preset number 0..2 follows it.
constexpr uint8_t kPresetRequest = 0x22;
// Minimum width of the memo Me, in pixels.
constexpr int kMemoWidth = 300;

// Sets the object name and returns the same pointer with its type unchanged, so a widget can be
// built, named and stored in one expression.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// The button gets its caption and parent, and its object name comes from the name argument, not
// from the caption.
QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    return named(new QPushButton(caption, parent), name);
}

// Writes each line as its own debug log call on the given channel, in list order. An empty list
// logs nothing.
void log_lines(const QStringList& lines, platform::DebugChannel channel)
{
    for (const QString& l : lines)
        platform::debug_log(l, channel);
}

} // namespace

// Qt::Window makes this a top-level window even with a parent, and the hint keeps it above other
// windows. The links are copied, so the window holds its own copies of the std::function
// callbacks.
TFm_test::TFm_test(const fm_test_links_s& links, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), links_(links)
{
    setObjectName(QStringLiteral("Fm_test"));
    setWindowTitle(QStringLiteral("test"));

    Button1 = button(this, "Button1", QStringLiteral("float"));
    Button2 = button(this, "Button2", QStringLiteral("para"));
    Button3 = button(this, "Button3", QStringLiteral("mcu"));
    Button4 = button(this, "Button4", QStringLiteral("dsp"));
    Button5 = button(this, "Button5", QStringLiteral("display"));
    Button6 = button(this, "Button6", QStringLiteral("run disp"));
    Button7 = button(this, "Button7", QStringLiteral("re_display"));
    Button10 = button(this, "Button10", QStringLiteral("table"));
    Button11 = button(this, "Button11", QStringLiteral("node info"));
    Button12 = button(this, "Button12", QStringLiteral("btn_group"));
    Button13 = button(this, "Button13", QStringLiteral("tmp table"));
    Button14 = button(this, "Button14", QStringLiteral("compare table"));
    Button15 = button(this, "Button15", QStringLiteral("table restore"));
    Button16 = button(this, "Button16", QStringLiteral("Load variable"));
    Button17 = button(this, "Button17", QStringLiteral("close element"));
    RzButton1 = button(this, "RzButton1", QStringLiteral("On"));
    RzButton2 = button(this, "RzButton2", QStringLiteral("Off"));
    // The numbering runs backwards here: Button24, Button23 and Button22 are "P1", "P2" and "P3".
    // The connections further down rely on this mapping.
    Button24 = button(this, "Button24", QStringLiteral("P1"));
    Button23 = button(this, "Button23", QStringLiteral("P2"));
    Button22 = button(this, "Button22", QStringLiteral("P3"));

    auto* buttons = new QGridLayout;
    // Grid placement follows this order with four columns: 20 buttons give 5 rows. For example,
    // index 17 (Button24, "P1") lands at row 17/4 = 4, column 17%4 = 1.
    QPushButton* grid[] = {Button1,  Button2,  Button3,  Button4,  Button5,  Button6,   Button7,
                           Button10, Button11, Button12, Button13, Button14, Button15,  Button16,
                           Button17, RzButton1, RzButton2, Button24, Button23, Button22};
    constexpr int kColumns = 4;
    for (int i = 0; i < int(std::size(grid)); ++i)
        buttons->addWidget(grid[i], i / kColumns, i % kColumns);

    // "Value adjust": the overload thresholds of the compiler.
    auto* adjust = named(new QGroupBox(QStringLiteral("Value adjust"), this), "GroupBox_value_adjust");
    // Both thresholds start as "0". The text is only parsed when the matching "set" button is
    // pressed, so editing the field alone changes nothing.
    Edit_input_overload_threshold = named(new QLineEdit(QStringLiteral("0"), adjust), "Edit_input_overload_threshold");
    Edit_output_overload_threshold = named(new QLineEdit(QStringLiteral("0"), adjust), "Edit_output_overload_threshold");
    Button8 = button(adjust, "Button8", QStringLiteral("set"));
    Button9 = button(adjust, "Button9", QStringLiteral("set"));
    auto* adjust_grid = new QGridLayout(adjust);
    adjust_grid->addWidget(new QLabel(QStringLiteral("Input overload threshold"), adjust), 0, 0);
    adjust_grid->addWidget(Edit_input_overload_threshold, 0, 1);
    adjust_grid->addWidget(Button8, 0, 2);
    adjust_grid->addWidget(new QLabel(QStringLiteral("Output overload threshold"), adjust), 1, 0);
    adjust_grid->addWidget(Edit_output_overload_threshold, 1, 1);
    adjust_grid->addWidget(Button9, 1, 2);

    // "Address access": one MCU word read or written.
    auto* access = named(new QGroupBox(QStringLiteral("Address access"), this), "GroupBox_address_access");
    // Both address fields start empty. Only the write data field starts at "0".
    Edit_mcuread = named(new QLineEdit(access), "Edit_mcuread");
    Edit_mcuwrite = named(new QLineEdit(access), "Edit_mcuwrite");
    Edit_mcuwrite_data = named(new QLineEdit(QStringLiteral("0"), access), "Edit_mcuwrite_data");
    Button20 = button(access, "Button20", QStringLiteral("go"));
    Button21 = button(access, "Button21", QStringLiteral("go"));
    auto* access_grid = new QGridLayout(access);
    access_grid->addWidget(new QLabel(QStringLiteral("mcu read"), access), 0, 0);
    access_grid->addWidget(Edit_mcuread, 0, 1);
    // Column 3 leaves column 2 of the read row empty, so both "go" buttons line up after the write
    // row's data field.
    access_grid->addWidget(Button20, 0, 3);
    access_grid->addWidget(new QLabel(QStringLiteral("mcu write"), access), 1, 0);
    access_grid->addWidget(Edit_mcuwrite, 1, 1);
    access_grid->addWidget(Edit_mcuwrite_data, 1, 2);
    access_grid->addWidget(Button21, 1, 3);

    // "debug": the debug lines of the value paths.
    auto* debug = named(new QGroupBox(QStringLiteral("debug"), this), "GroupBox_debug");
    CB_address_in = named(new QCheckBox(QStringLiteral("show dsp address in"), debug), "CB_address_in");
    CB_mcu_address_in = named(new QCheckBox(QStringLiteral("show mcu address in"), debug), "CB_mcu_address_in");
    CB_address_out = named(new QCheckBox(QStringLiteral("show address out"), debug), "CB_address_out");
    auto* debug_box = new QVBoxLayout(debug);
    for (QCheckBox* c : {CB_address_in, CB_mcu_address_in, CB_address_out})
        debug_box->addWidget(c);

    // Read-only log of MCU access answers, written by mcu_access and by the link connections made
    // in connect_link.
    Me = named(new QPlainTextEdit(this), "Me");
    Me->setReadOnly(true);
    Me->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Me->setMinimumWidth(kMemoWidth);

    auto* left = new QVBoxLayout;
    left->addLayout(buttons);
    left->addWidget(adjust);
    left->addWidget(access);
    left->addWidget(debug);
    auto* root = new QHBoxLayout(this);
    root->addLayout(left);
    root->addWidget(Me);
    // The window takes the size its layout asks for and cannot be resized by hand.
    root->setSizeConstraint(QLayout::SetFixedSize);

    // Ticks every kRunDisplayMs (1000 ms) while enabled. "run disp" toggles it and the destructor
    // switches it off.
    Timer1 = new platform::ClockTimer(this, kRunDisplayMs, false);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->set_handler([this] { Timer1Timer(); });

    // Each of these buttons calls one member handler with no argument. The three preset buttons
    // are connected separately because they pass a preset number.
    const std::pair<QPushButton*, void (TFm_test::*)()> handlers[] = {
        {Button1, &TFm_test::Button1Click},   {Button2, &TFm_test::Button2Click},
        {Button3, &TFm_test::Button3Click},   {Button4, &TFm_test::Button4Click},
        {Button5, &TFm_test::Button5Click},   {Button6, &TFm_test::Button6Click},
        {Button7, &TFm_test::Button7Click},   {Button8, &TFm_test::Button8Click},
        {Button9, &TFm_test::Button9Click},   {Button10, &TFm_test::Button10Click},
        {Button11, &TFm_test::Button11Click}, {Button12, &TFm_test::Button12Click},
        {Button13, &TFm_test::Button13Click}, {Button14, &TFm_test::Button14Click},
        {Button15, &TFm_test::Button15Click}, {Button16, &TFm_test::Button16Click},
        {Button17, &TFm_test::Button17Click}, {Button20, &TFm_test::Button20Click},
        {Button21, &TFm_test::Button21Click}, {RzButton1, &TFm_test::RzButton1Click},
        {RzButton2, &TFm_test::RzButton2Click},
    };
    for (const auto& [b, h] : handlers)
        connect(b, &QPushButton::clicked, this, h);
    // "P1", "P2" and "P3" send presets 0, 1 and 2.
    connect(Button24, &QPushButton::clicked, this, [this] { preset_button_click(0); });
    connect(Button23, &QPushButton::clicked, this, [this] { preset_button_click(1); });
    connect(Button22, &QPushButton::clicked, this, [this] { preset_button_click(2); });
    // Toggling any one box pushes all three flags again, not just the one that changed.
    for (QCheckBox* c : {CB_address_in, CB_mcu_address_in, CB_address_out})
        connect(c, &QCheckBox::toggled, this, &TFm_test::debug_flags_changed);
    // Runs after Me exists, because the link lambdas connected there write to it.
    connect_link();
}

// Stops the timer before the window is destroyed, so no tick calls Timer1Timer on a window being
// torn down.
TFm_test::~TFm_test() { Timer1->set_enabled(false); }

// ---------------------------------------------------------------- the design

int TFm_test::editor_kind() const
{
    // Without a context the kind is kKindNone, and every handler that checks the kind treats it as
    // "no design".
    return links_.context ? static_cast<int>(links_.context->editor_kind) : kKindNone;
}

TDSPDForm* TFm_test::design_window() const
{
    // A BRIX system, no design, or a missing window table all give null, and each handler that
    // needs a design window then does nothing.
    return editor_kind() == kKindSingle && links_.design_windows ? links_.design_windows->current() : nullptr;
}

// Returns an empty name when there is no window table, no form in the slot, or no module with that
// id.
QByteArray TFm_test::module_name(int32_t dsp_index, int32_t module_id) const
{
    if (!links_.design_windows)
        return {};
    const int kind = editor_kind();
    // A single design always looks in kSingleDesignSlot and ignores dsp_index. A BRIX system uses
    // dsp_index itself as the slot number.
    QWidget* w = kind == kKindSingle ? links_.design_windows->slot(kSingleDesignSlot)
                 : kind == kKindBrix ? links_.design_windows->slot(dsp_index)
                                     : nullptr;
    // Null when the slot holds no widget or a widget that is not a TDSPDForm.
    const auto* form = qobject_cast<TDSPDForm*>(w);
    const dsp_node_s* m = form ? form->find_module(static_cast<uint32_t>(module_id)) : nullptr;
    return m ? m->title : QByteArray();
}

// Only the two "address in" boxes go into the flags; every other field keeps its default. "show
// address out" goes to the parameter output in debug_flags_changed instead.
value_debug_flags_s TFm_test::value_debug() const
{
    value_debug_flags_s f;
    f.address_in = CB_address_in->isChecked();
    f.mcu_address_in = CB_mcu_address_in->isChecked();
    return f;
}

// Only the current single-design window receives the flags. With no window, only the address-out
// logging is updated.
void TFm_test::debug_flags_changed()
{
    if (TDSPDForm* w = design_window())
        w->online().debug = value_debug();
    if (links_.output)
        links_.output->set_address_out_logging(CB_address_out->isChecked());
}

void TFm_test::error_box(const QString& text)
{
    platform::message_box(QStringLiteral("Error"), text, platform::MsgIcon::Stop, platform::MsgButtons::OK, this);
}

// ---------------------------------------------------------------- dumps

void TFm_test::Button1Click() { log_lines(scaled_value_round_trip_lines(), platform::DebugChannel::DebugView); }

void TFm_test::Button2Click()
{
    // One line per parameter table row, numbered by its position, with the module title looked up
    // by module_name. A missing title gives an empty name.
    if (links_.context) {
        const std::vector<parameterlist>& rows = links_.context->parameter_table;
        for (size_t i = 0; i < rows.size(); ++i)
            platform::debug_log(parameter_line(int(i), rows[i], module_name(rows[i].dsp_index, rows[i].module_id)));
    }
    // Shown even when there is no context and nothing was logged.
    if (links_.show_debug_view)
        links_.show_debug_view();
}

void TFm_test::dump_table(int which)
{
    const int kind = editor_kind();
    // A BRIX system shows no error box and dumps nothing; only a single design is dumped.
    if (kind == kKindNone) {
        error_box(QStringLiteral("No working edit window"));
        return;
    }
    if (kind != kKindSingle)
        return;
    // Empty when there is no link. The dump functions then receive an empty image along with the
    // build edition.
    const QByteArray image = link_build_table(which);
    const int32_t edition = build::edition();
    log_lines(which == kBuildMcu   ? mcu_table_dump(image, edition)
              : which == kBuildDsp ? dsp_table_dump(image, edition)
                                   : display_table_dump(image, edition),
              platform::DebugChannel::DebugView1);
}

void TFm_test::Button3Click() { dump_table(kBuildMcu); }
void TFm_test::Button4Click() { dump_table(kBuildDsp); }
void TFm_test::Button5Click() { dump_table(kBuildDisplay); }

void TFm_test::Button10Click()
{
    // Shows the three tables of the current single design, in the order DSP, MCU, hash.
    if (TDSPDForm* w = design_window()) {
        w->design().tables.show_dsp_table();
        w->design().tables.show_mcu_table();
        w->design().tables.show_hash_table();
    }
}

void TFm_test::Button11Click()
{
    if (TDSPDForm* w = design_window())
        log_lines(show_node_ids(w->design().modules()), platform::DebugChannel::DebugView);
}

void TFm_test::Button12Click()
{
    if (!links_.context)
        return;
    log_lines(button_group_lines(links_.context->button_groups, links_.context->parameter_table,
                                 [this](int32_t unit, int32_t id) { return module_name(unit, id); }),
              platform::DebugChannel::DebugView);
}

// ---------------------------------------------------------------- display test values

void TFm_test::Button6Click() { Timer1->set_enabled(!Timer1->enabled()); }

void TFm_test::Timer1Timer()
{
    TDSPDForm* w = design_window();
    if (!w)
        return;
    // Two batches of kRunDisplayValues (5) values, starting at position 0 and then 5, so positions
    // 0..9 are filled on each tick.
    for (int first = 0; first < 2 * kRunDisplayValues; first += kRunDisplayValues) {
        QByteArray values;
        for (int i = 0; i < kRunDisplayValues; ++i) {
            // bounded(0x10000) yields 0..65535, so the cast loses nothing. Each value is stored
            // high byte first; for example, 0x1234 becomes the bytes 0x12, 0x34, giving 10 bytes
            // per batch.
            const auto v = static_cast<uint16_t>(QRandomGenerator::global()->bounded(0x10000));
            values.append(char(v >> 8));
            values.append(char(v & 0xFF));
        }
        w->online().display_values(kRunDisplayValues, first, values);
    }
}

// ---------------------------------------------------------------- kept tables

void TFm_test::Button13Click()
{
    TDSPDForm* w = design_window();
    if (!w)
        return;
    // The old tables are dropped before compiling, so a failed compile leaves nothing kept and
    // "compare table" and "table restore" refuse to run.
    kept_dsp_.clear();
    kept_mcu_.clear();
    tables_kept_ = false;
    // The design is compiled for the current editor kind, and the tables are built from that
    // compile.
    if (compile_design(w->design(), editor_kind(), nullptr) != kCompiled) {
        error_box(QStringLiteral("compile failure"));
        return;
    }
    kept_dsp_ = link_build_table(kBuildDsp);
    kept_mcu_ = link_build_table(kBuildMcu);
    // A processor reads back the MCU table without the unused end of its parameter area; the
    // compare takes the kept table as it would come back.
    kept_mcu_compared_ = mcu_table_compared_length(w->design().tables.pools);
    tables_kept_ = true;
}

// ---------------------------------------------------------------- thresholds

void TFm_test::Button8Click()
{
    // leading_decimal_number reads the number at the start of the field's text; the result is
    // stored as a float. Without a library the press does nothing.
    if (links_.library)
        links_.library->input_overload_threshold =
            static_cast<float>(leading_decimal_number(Edit_input_overload_threshold->text().toLatin1()));
}

void TFm_test::Button9Click()
{
    if (links_.library)
        links_.library->output_overload_threshold =
            static_cast<float>(leading_decimal_number(Edit_output_overload_threshold->text().toLatin1()));
}

void TFm_test::Button17Click()
{
    // Without the callback the press does nothing.
    if (links_.close_elements)
        links_.close_elements();
}

// ---------------------------------------------------------------- link

QByteArray TFm_test::link_build_table(int which) const
{
    QByteArray out;
    if (design_link_) {
        // The DSP build passes 0 as its first argument, the same value the DSP compare in
        // Button14Click passes.
        if (which == kBuildDsp)
            design_link_->forward_build_dsp_table(0, &out);
        else if (which == kBuildMcu)
            design_link_->forward_build_mcu_table(&out);
        else
            design_link_->forward_build_display_table(&out);
    }
    return out;
}

void TFm_test::connect_link()
{
    // Without a link, every link pointer stays null, and each handler that needs one returns
    // without doing anything.
    LinkSession* link = links_.link;
    if (!link)
        return;
    design_link_ = &link->open_design();
    access_ = &link->access();
    requests_ = &access_->requests();
    sync_ = &link->sync();
    connect(link, &LinkSession::mcu_values_received, this,
            [this](int, const QList<quint16>& addresses, const QList<quint16>& values) {
                // Answers only reach the memo while an access of this window is pending. Addresses
                // and values are paired up to the shorter list; for example, 3 addresses and 2
                // values give 2 lines.
                if (!access_pending_)
                    return;
                for (qsizetype i = 0; i < addresses.size() && i < values.size(); ++i)
                    Me->appendPlainText(mcu_in_line(addresses[i], values[i]));
            });
    connect(access_, &AddressAccess::address_write_done, this, [this](quint16 address) {
        // A finished write is logged but leaves the access pending. Only a failure clears the
        // pending flag.
        if (access_pending_)
            Me->appendPlainText(mcu_write_line(address));
    });
    connect(access_, &AddressAccess::address_access_failed, this, [this] {
        if (!access_pending_)
            return;
        access_pending_ = false;
        Me->appendPlainText(QStringLiteral("access fail"));
    });
}

void TFm_test::Button7Click()
{
    // Without a link the press does nothing.
    if (sync_)
        sync_->resend_display();
}

void TFm_test::Button14Click()
{
    if (!tables_kept_ || !design_link_) {
        error_box(QStringLiteral("No tables kept: press \"tmp table\" first."));
        return;
    }
    // The DSP table is compared over its full kept length. The MCU table is compared over
    // kept_mcu_compared_ only. Each result is shown in its own box, DSP first.
    error_box(design_link_->forward_compare_dsp_table(0, kept_dsp_, int(kept_dsp_.size())) ? QStringLiteral("Same dsp table")
                                                                                       : QStringLiteral("Different dsp table"));
    error_box(design_link_->forward_compare_mcu_table(kept_mcu_, int(kept_mcu_compared_)) ? QStringLiteral("Same mcu table")
                                                                                   : QStringLiteral("Different mcu table"));
}

void TFm_test::Button15Click()
{
    if (!tables_kept_ || !design_link_) {
        error_box(QStringLiteral("No tables kept: press \"tmp table\" first."));
        return;
    }
    // The rebuild opens a new design; the kept tables stay for another try.
    const QByteArray dsp = kept_dsp_;
    const QByteArray mcu = kept_mcu_;
    // The MCU rebuild runs even when the DSP rebuild failed. Each result is shown in its own box.
    error_box(design_link_->reverse_dsp_table(dsp, int(dsp.size())) ? QStringLiteral("Reverse from table dsp success")
                                                              : QStringLiteral("Reverse from table dsp failure"));
    error_box(design_link_->reverse_mcu_table(mcu, int(mcu.size())) ? QStringLiteral("Reverse from table mcu success")
                                                              : QStringLiteral("Reverse from table mcu failure"));
}

void TFm_test::Button16Click()
{
    // Runs only with an open single design window and a link.
    if (design_window() && access_)
        access_->read_design_variables();
}

void TFm_test::mcu_access(QLineEdit* address_field, QLineEdit* value_field, int write)
{
    // Both fields are checked before the link, so bad input shows an error even without a link. A
    // read passes no value field and sends value 0.
    const std::optional<int32_t> address = integer_field(address_field->text());
    if (!address) {
        error_box(not_an_integer_text(address_field->text()));
        return;
    }
    std::optional<int32_t> value = 0;
    if (value_field) {
        value = integer_field(value_field->text());
        if (!value) {
            error_box(not_an_integer_text(value_field->text()));
            return;
        }
    }
    if (!access_)
        return;
    // Both numbers are cut to their low 16 bits; for example, 0x12345 is sent as 0x2345.
    const uint16_t addresses[1] = {static_cast<uint16_t>(*address)};
    const uint16_t values[1] = {static_cast<uint16_t>(*value)};
    // One word per access. Any answer other than 1 marks the access pending, so the answers
    // arriving later through connect_link's connections are written to the memo.
    const int answer = access_->rs232_address_access(addresses, values, 1, write);
    Me->appendPlainText(access_result_line(answer));
    if (answer != 1)
        access_pending_ = true;
}

void TFm_test::Button20Click() { mcu_access(Edit_mcuread, nullptr, 0); }
void TFm_test::Button21Click() { mcu_access(Edit_mcuwrite, Edit_mcuwrite_data, 1); }

void TFm_test::RzButton1Click()
{
    if (access_)
        access_->rs232_acquire_link();
}

void TFm_test::RzButton2Click()
{
    if (access_)
        access_->rs232_release_link();
}

void TFm_test::preset_button_click(int preset)
{
    // A missing callback counts as slot -1. Nothing is sent without a request queue or before the
    // preset window's slot is registered.
    const int slot = links_.preset_request_slot ? links_.preset_request_slot() : -1;
    if (!requests_ || slot < 0)
        return;
    const uint8_t payload[2] = {kPresetRequest, static_cast<uint8_t>(preset)};
    // The two bytes are the request code followed by the preset number, queued on the preset
    // window's slot.
    requests_->comm_interface_request(slot, payload, 2, PortOperation::PresetRequest);
}
