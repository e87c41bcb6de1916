// The hidden DSP test window (TFm_dsp_test).
#include "core/ui/fm_dsp_test_form.h"

#include "comm/link_session.h"
#include "core/design_context.h"
#include "core/value_text.h"
#include "dsp/dsp_output.h"
#include "dsp/online_values.h"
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
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Bit mask given to find_parameter_by_bit for every address this window looks up, with all sixteen
// bits set, as the sweep works on whole-word variables.
constexpr uint16_t kWholeWord = 0xFFFF;
constexpr int kValuePrecision = 6;
constexpr int kValueDecimals = 2;
constexpr int kFieldWidth = 70;

// Sets the object name and hands the widget back, so a control can be created, named and stored in
// one expression.
template <class W>
W* named(W* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}

// Every edit box of the window is made here: named, filled with its starting text and held at
// kFieldWidth, so the grid columns line up.
QLineEdit* field(QWidget* parent, const QString& name, const QString& text)
{
    auto* e = named(new QLineEdit(text, parent), name);
    e->setFixedWidth(kFieldWidth);
    return e;
}

QString value_text(float v) { return fixed_text(v, kValuePrecision, kValueDecimals); }

} // namespace

// Builds the Write group (header row, one row per variable, timer interval), the Read group and
// the Go/Stop buttons, then the write timer and the link connection; nothing runs until Go.
TFm_dsp_test::TFm_dsp_test(const fm_dsp_test_links_s& links, QWidget* parent)
    : QWidget(parent, Qt::Window), links_(links)
{
    setObjectName(QStringLiteral("Fm_dsp_test"));
    setWindowTitle(QStringLiteral("Dsp test"));

    auto* write = named(new QGroupBox(QStringLiteral("Write"), this), QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(write);
    const QString columns[] = {QStringLiteral("Address"), QStringLiteral("value"), QStringLiteral("Min"),
                               QStringLiteral("Max"), QStringLiteral("Step")};
    for (int c = 0; c < 5; ++c)
        grid->addWidget(new QLabel(columns[c], write), 0, c + 1);
    // Variable v goes on grid row v + 1, with its controls numbered from 1: v = 0 gives
    // Edit_addr1, Edit_min1, Edit_max1 and so on.
    for (int v = 0; v < kSweepVariables; ++v) {
        const size_t i = static_cast<size_t>(v);
        const QString n = QString::number(v + 1);
        grid->addWidget(new QLabel(QStringLiteral("Variable") + n, write), v + 1, 0);
        Edit_addr[i] = field(write, QStringLiteral("Edit_addr") + n, QStringLiteral("0"));
        Lb_value_write[i] = named(new QLabel(QStringLiteral("0"), write), QStringLiteral("Lb_value_write") + n);
        Lb_value_write[i]->setMinimumWidth(kFieldWidth);
        Edit_min[i] = field(write, QStringLiteral("Edit_min") + n, QStringLiteral("-99999"));
        Edit_max[i] = field(write, QStringLiteral("Edit_max") + n, QStringLiteral("100000"));
        Edit_step[i] = field(write, QStringLiteral("Edit_step") + n, QStringLiteral("1"));
        grid->addWidget(Edit_addr[i], v + 1, 1);
        grid->addWidget(Lb_value_write[i], v + 1, 2);
        grid->addWidget(Edit_min[i], v + 1, 3);
        grid->addWidget(Edit_max[i], v + 1, 4);
        grid->addWidget(Edit_step[i], v + 1, 5);
    }
    Edit_tm_interval = field(write, QStringLiteral("Edit_tm_interval"), QStringLiteral("50"));
    grid->addWidget(new QLabel(QStringLiteral("Timer interval"), write), 4, 0);
    grid->addWidget(Edit_tm_interval, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("ms"), write), 4, 2);

    auto* read = named(new QGroupBox(QStringLiteral("Read"), this), QStringLiteral("GroupBox2"));
    auto* read_grid = new QGridLayout(read);
    Edit_addr_read = field(read, QStringLiteral("Edit_addr_read"), QStringLiteral("0"));
    Lb_value_read = named(new QLabel(QStringLiteral("Lb_value_read"), read), QStringLiteral("Lb_value_read"));
    CB_max = named(new QCheckBox(QStringLiteral("Max"), read), QStringLiteral("CB_max"));
    Edit_chk_max = field(read, QStringLiteral("Edit_chk_max"), QStringLiteral("30"));
    CB_min = named(new QCheckBox(QStringLiteral("Min"), read), QStringLiteral("CB_min"));
    Edit_chk_min = field(read, QStringLiteral("Edit_chk_min"), QStringLiteral("-130"));
    read_grid->addWidget(new QLabel(QStringLiteral("Address"), read), 0, 0);
    read_grid->addWidget(Edit_addr_read, 0, 1);
    read_grid->addWidget(new QLabel(QStringLiteral("Value = "), read), 0, 2);
    read_grid->addWidget(Lb_value_read, 0, 3);
    read_grid->addWidget(CB_max, 1, 0);
    read_grid->addWidget(Edit_chk_max, 1, 1);
    read_grid->addWidget(CB_min, 2, 0);
    read_grid->addWidget(Edit_chk_min, 2, 1);

    Button1 = named(new QPushButton(QStringLiteral("Go"), this), QStringLiteral("Button1"));
    Button2 = named(new QPushButton(QStringLiteral("Stop"), this), QStringLiteral("Button2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto* root = new QVBoxLayout(this);
    root->addWidget(write);
    root->addWidget(read);
    root->addLayout(buttons);

    // Only set_running turns Tm_write on or off, and Go replaces kWriteIntervalMs with the
    // interval read from the fields before it does.
    Tm_write = new platform::ClockTimer(this, kWriteIntervalMs, false);
    Tm_write->setObjectName(QStringLiteral("Tm_write"));
    Tm_write->set_handler([this] { Tm_writeTimer(); });
    connect(Button1, &QPushButton::clicked, this, &TFm_dsp_test::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFm_dsp_test::Button2Click);
    // With no link connect_link returns at once and access_ stays null.
    connect_link();
}

// Stops the timer and clears the context's running flag, if set, so the context no longer counts
// the test as running once the window is gone.
TFm_dsp_test::~TFm_dsp_test()
{
    Tm_write->set_enabled(false);
    if (links_.context && links_.context->dsp_test_running)
        links_.context->dsp_test_running = 0;
}

// Null unless a context, a single design and a design-window table are all present; Go and the
// read-back handler then stop short.
TDSPDForm* TFm_dsp_test::design_window() const
{
    return links_.context && links_.context->single_design() && links_.design_windows
               ? links_.design_windows->current()
               : nullptr;
}

// Keeps the timer and the context's dsp_test_running flag in step; Go, Stop, a finished sweep and
// a tripped limit all pass through here.
void TFm_dsp_test::set_running(bool on)
{
    Tm_write->set_enabled(on);
    if (links_.context)
        links_.context->dsp_test_running = on ? 1 : 0;
}

void TFm_dsp_test::Button1Click()
{
    sweep_fields_s f;
    for (size_t i = 0; i < size_t(kSweepVariables); ++i) {
        f.address[i] = Edit_addr[i]->text();
        f.min[i] = Edit_min[i]->text();
        f.max[i] = Edit_max[i]->text();
        f.step[i] = Edit_step[i]->text();
    }
    f.interval = Edit_tm_interval->text();
    f.read_address = Edit_addr_read->text();
    f.check_min = Edit_chk_min->text();
    f.check_max = Edit_chk_max->text();
    QString message;
    const std::optional<sweep_settings_s> read = read_sweep_fields(f, &message);
    // A refused field stops here, before settings_, rows_ or the timer change.
    if (!read) {
        platform::message_box(QStringLiteral("Error"), message, platform::MsgIcon::Stop, platform::MsgButtons::OK, this);
        return;
    }
    // The settings and the found rows are replaced before the design window is looked for, so a Go
    // with no single design open still forgets the previous rows.
    settings_ = *read;
    rows_ = {-1, -1, -1};
    read_row_ = -1;
    TDSPDForm* w = design_window();
    if (!w)
        return;
    DesignContext& ctx = *links_.context;
    const address_hash_tables_s& hash = w->design().tables.hash;
    // A variable whose address has no row keeps an empty limit, which sweep_.start receives as it
    // is.
    std::array<std::optional<sweep_row_s>, kSweepVariables> limits;
    std::array<int, kSweepVariables> found{};
    for (size_t i = 0; i < size_t(kSweepVariables); ++i) {
        found[i] = find_parameter_by_bit(hash, settings_.address[i], kWholeWord);
        if (const parameterlist* r = ctx.row(found[i]))
            limits[i] = sweep_row_s{r->min_value, r->max_value};
    }
    // When the sweep refuses to start, rows_ stays all -1 and the timer is left as it was.
    if (!sweep_.start(settings_, limits, &message)) {
        platform::message_box(QStringLiteral("Error"), message, platform::MsgIcon::Stop, platform::MsgButtons::OK, this);
        return;
    }
    // Only variables with a row get an entry in rows_, and each such row starts at sweep_.min for
    // that variable.
    for (size_t i = 0; i < size_t(kSweepVariables); ++i) {
        if (!limits[i])
            continue;
        rows_[i] = found[i];
        // Shown on the row's controls; the sweep itself sends the stepped values.
        ctx.set_row_value(found[i], sweep_.min(int(i)), value_origin::document);
    }
    // read_row_ stays -1 when the watched address has no row, and check_read_value then returns
    // without testing.
    const int read_index = find_parameter_by_bit(hash, settings_.read_address, kWholeWord);
    if (ctx.row(read_index))
        read_row_ = read_index;
    // The log shows -1 for a variable whose index is negative or has no row, else the found index.
    for (int v = 0; v < kSweepVariables; ++v)
        platform::debug_log(QStringLiteral("element_id%1 = %2").arg(v + 1).arg(found[size_t(v)] >= 0 && ctx.row(found[size_t(v)]) ? found[size_t(v)] : -1));
    Tm_write->set_interval(settings_.interval_ms);
    set_running(true);
}

void TFm_dsp_test::Button2Click() { set_running(false); }

void TFm_dsp_test::Tm_writeTimer()
{
    // One step per tick; step.stepped marks which variables changed, and step.finished marks that
    // the sweep has run through.
    const sweep_step_s step = sweep_.step();
    DesignContext* ctx = links_.context;
    // Variables are handled from the last to the first; one that did not step this tick, or has no
    // row, is skipped.
    for (int v = kSweepVariables - 1; v >= 0; --v) {
        const size_t i = static_cast<size_t>(v);
        parameterlist* r = ctx ? ctx->row(rows_[i]) : nullptr;
        if (!step.stepped[i] || !r)
            continue;
        // The row takes the sweep's current value and is sent when an output exists; the label
        // then shows the value the row holds.
        ctx->set_row_value(rows_[i], sweep_.value(v), value_origin::document);
        if (links_.output)
            links_.output->send_dsp_parameter(rows_[i]);
        Lb_value_write[i]->setText(value_text(r->value));
    }
    // The watched address is requested on every tick, the last included, before a finished sweep
    // is stopped.
    link_read_watched_address();
    if (step.finished)
        set_running(false);
}

void TFm_dsp_test::check_read_value()
{
    // Until a Go finds a row for the watched address, nothing is tested or shown.
    const parameterlist* r = links_.context ? links_.context->row(read_row_) : nullptr;
    if (!r)
        return;
    // A value outside a ticked limit runs Stop, and the label still shows the value that tripped
    // it.
    if (sweep_stops_at(r->value, CB_min->isChecked(), settings_.check_min, CB_max->isChecked(), settings_.check_max))
        Button2Click();
    Lb_value_read->setText(value_text(r->value));
}

// ---------------------------------------------------------------- link

void TFm_dsp_test::link_read_watched_address()
{
    // Nothing is requested while there is no link or the device is off line.
    LinkSession* link = links_.link;
    if (!link || !link->device_on_line())
        return;
    const uint16_t address[1] = {settings_.read_address};
    access_->rs232_read_dsp_values(0, address, 1);
}

void TFm_dsp_test::connect_link()
{
    LinkSession* link = links_.link;
    if (!link)
        return;
    // Fetched once; with a link this line has run, so link_read_watched_address can call it after
    // its own link check.
    access_ = &link->access();
    // While the sweep runs the link hands the words read back here (bytes exchanged, as the
    // meter decoding takes them); each is stored in its rows, the watched one then tested.
    connect(link, &LinkSession::dsp_values_received, this,
            [this](const QList<quint16>& addresses, const QList<quint16>& values) {
                // Words that arrive while no single design is open are dropped.
                TDSPDForm* w = design_window();
                if (!w)
                    return;
                // Walks both lists in pairs up to the shorter one; each word goes to the design's
                // online display, and check_read_value runs after each word of the watched
                // address.
                for (qsizetype i = 0; i < addresses.size() && i < values.size(); ++i) {
                    w->online().display_word(addresses[i], values[i]);
                    if (addresses[i] == settings_.read_address)
                        check_read_value();
                }
            });
}
