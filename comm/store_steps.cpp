#include "comm/store_steps.h"

#include "comm/link_session.h"
#include "platform/clock_timer.h"

namespace {
constexpr int kSingleDesign = 1;
constexpr int kBrixSystem = 0;
constexpr int kNoDesign = 2;
constexpr int kPresetSlots = 3;
constexpr int kMaxDots = 2;

const char* const kRowIdle = "      -";
const char* const kRowClosed = "-";
const char* const kProceeding = "Proceeding";
const char* const kSuccessful = "Successful";
const char* const kError = "Error";
const char* const kMismatch = "MCU Firmware / Hardware mismatch.";
const char* const kBrixNotStored = "A BRIX system cannot be stored in a processor.";
} // namespace

StoreSteps::StoreSteps(LinkSession& link, QObject* parent)
    : QObject(parent), link_(link), sync_(link.sync()), design_(link.open_design()), ports_(link.scanner()),
      tables_(link.table_store())
{
    setObjectName(QStringLiteral("store_steps"));
    Timer1 = new platform::ClockTimer(this, kStoreStepMs, false, &link_.clock());
    Timer1->setObjectName(QStringLiteral("Timer1"));
    AllStoreTimer = new platform::ClockTimer(this, kStoreAllStepMs, false, &link_.clock());
    AllStoreTimer->setObjectName(QStringLiteral("AllStoreTimer"));
    bind(Timer1, &StoreSteps::Timer1Timer);
    bind(AllStoreTimer, &StoreSteps::AllStoreTimerTimer);
    caption_ = QStringLiteral("Store to processor");
    rows_.fill(QStringLiteral("     -"));
    // A store holds the port from its start to its end; "Store all presets" from its start to
    // the end of its last preset's run.
    link_.port_use().add(PortOperation::Store, this, [this] { return running_ && !run_of_store_all_; });
    link_.port_use().add(PortOperation::StoreAll, this, [this] { return store_all_running(); });
}

StoreSteps::~StoreSteps()
{
    Timer1->set_enabled(false);
    AllStoreTimer->set_enabled(false);
}

void StoreSteps::bind(platform::ClockTimer* t, void (StoreSteps::*handler)())
{
    t->set_handler([this, handler] { (this->*handler)(); });
}


// ---------------------------------------------------------------- texts

void StoreSteps::set_row(StoreRow r, const QString& text)
{
    rows_[size_t(r)] = text;
    emit row_changed(r, text);
}

void StoreSteps::add_details(const QString& line)
{
    details_ << line;
    emit details_added(line);
}

void StoreSteps::advance_progress_label(StoreRow r)
{
    if (step_dots > kMaxDots) {
        set_row(r, QLatin1String(kProceeding));
        step_dots = 0;
    } else {
        set_row(r, row(r) + QLatin1Char('.'));
        ++step_dots;
    }
}

void StoreSteps::form_closed()
{
    for (int i = 0; i < kStoreRows; ++i)
        set_row(StoreRow(i), QLatin1String(kRowClosed));
    details_.clear();
    emit details_cleared();
}

// ---------------------------------------------------------------- a run

void StoreSteps::set_running(bool on)
{
    if (running_ == on)
        return;
    running_ = on;
    if (!on)
        run_of_store_all_ = false;
    emit running_changed(on);
}

bool StoreSteps::store_all_running() const
{
    return store_all_active_ || (running_ && run_of_store_all_);
}

QString StoreSteps::identified_port() const
{
    for (const port_node_s& n : ports_.port_list.nodes) {
        const QByteArray type(n.device_type.constData()); // the letters up to the zero byte
        if (type != "Null" && type != "???")
            return n.name;
    }
    return QString();
}

void StoreSteps::start_store(int slot)
{
    if (slot < 0 || slot >= kPresetSlots)
        return;
    // A second start while a run goes on would leave two runs on one set of flags.
    if (running_)
        return;
    // Another operation holds the port (an MCU update's hold among them): nothing is opened,
    // no port is taken.
    if (refused_for(*this, link_.port_use(), PortOperation::Store))
        return;
    start_run(slot);
}

void StoreSteps::name_run(int slot)
{
    run_slot_ = slot;
    caption_ = QStringLiteral("Store preset %1 to processor").arg(slot + 1);
    emit caption_changed(caption_);
    // The details keep the lines of earlier runs: this run's begin with its name.
    add_details(caption_);
}

void StoreSteps::start_run(int slot)
{
    // 1-2.
    name_run(slot);
    emit sample_rate_enabled(false);
    emit buttons_enabled(false);
    for (int i = 0; i < kStoreRows; ++i)
        set_row(StoreRow(i), QLatin1String(kRowIdle));
    emit show_requested();
    set_running(true);

    // 3.
    const LinkDesignPort* design = design_.design_port();
    const int kind = design ? design->editor_kind() : kNoDesign;
    if (kind != kSingleDesign && kind != kBrixSystem) {
        emit error(LinkError::StoreNoEditWindow);
        end_run();
        reset_run();
        return;
    }
    // 4. A compiled design that was modified since passes. A BRIX system is never compiled and
    // has no tables for a processor: the run ends here, saying so.
    set_row(StoreRow::Compile, QLatin1String(kProceeding));
    if (kind == kBrixSystem) {
        set_row(StoreRow::Compile, QLatin1String(kError));
        add_details(QLatin1String(kBrixNotStored));
        emit error(LinkError::BrixNotStored);
        end_run();
        reset_run();
        return;
    }
    if (kind == kSingleDesign && !design->design_compiled()) {
        set_row(StoreRow::Compile, QLatin1String(kError));
        emit compile_question();
        end_run();
        reset_run();
        return;
    }
    // 5.
    set_row(StoreRow::Compile, QLatin1String(kSuccessful));
    set_row(StoreRow::Communication, QLatin1String(kProceeding));
    // 6. Off line: the first port a processor answered on; none: the next step times out.
    if (!link_.device_on_line()) {
        const QString port = identified_port();
        if (!port.isEmpty()) {
            ports_.remember_port(port);
            link_.set_busy(LinkBusy::Store, true);
            link_.go_on_line_for_sequence(port);
        }
    }
    // 7.
    waiting_for_link = 1;
    checking_versions = 0;
    tick_count = 0;
    finished = 0;
    Timer1->set_enabled(true);
}

void StoreSteps::compile_answer(bool compile_now)
{
    if (compile_now) {
        AllStoreTimer->set_enabled(false);
        store_all_active_ = false;
        emit compile_dialog_requested();
    } else {
        add_details(QStringLiteral("Compile Error, please compile again."));
    }
}

void StoreSteps::store_on_line(int slot)
{
    if (slot < 0 || slot >= kPresetSlots || running_)
        return;
    // The synchronisation whose status dialog offers the store gives the port to it.
    if (refused_for(*this, link_.port_use(), PortOperation::Store, {PortOperation::Synchronise}))
        return;
    name_run(slot);
    set_row(StoreRow::Compile, QLatin1String(kProceeding));
    for (StoreRow r : {StoreRow::Communication, StoreRow::Dsp, StoreRow::Mcu})
        set_row(r, QLatin1String(kRowIdle));
    emit buttons_enabled(false);
    const LinkDesignPort* design = design_.design_port();
    if (!design || !design->design_compiled()) {
        set_row(StoreRow::Compile, QLatin1String(kError));
        emit never_compiled_question();
        emit sample_rate_enabled(true);
        emit buttons_enabled(true);
        link_.go_off_line();
        return;
    }
    set_running(true);
    set_row(StoreRow::Compile, QLatin1String(kSuccessful));
    set_row(StoreRow::Communication, QLatin1String(kProceeding));
    set_row(StoreRow::Communication, QLatin1String(kSuccessful));
    waiting_for_link = 0;
    checking_versions = 0;
    storing_dsp = 1;
    finished = 0;
    tick_count = 0;
    step_dots = 0;
    // The synchronisation that found the processor without this preset gives way to the
    // store: its supervision would otherwise end the link while the tables go out.
    sync_.stop();
    sync_.set_in_progress(false);
    link_.resume_on_line();
    link_.send_configuration();
    Timer1->set_enabled(true);
    emit show_requested();
}

void StoreSteps::fail_link()
{
    set_row(StoreRow::Communication, QLatin1String(kError));
    add_details(QStringLiteral("Can't connect to device"));
    emit error(LinkError::DeviceNotFound);
    finished = 1;
}

void StoreSteps::Timer1Timer()
{
    Timer1->set_enabled(false);
    const bool on_line = link_.device_on_line();
    if (waiting_for_link) {
        if (on_line) {
            tick_count = 0;
            step_dots = 0;
            sync_.set_versions_complete(false);
            sync_.set_versions_for_window(true);
            sync_.rs232_read_versions();
            waiting_for_link = 0;
            checking_versions = 1;
        } else {
            advance_progress_label(StoreRow::Communication);
            if (++tick_count >= kStoreLinkTicks)
                fail_link();
        }
    } else if (checking_versions) {
        if (!sync_.versions_complete()) {
            if (++tick_count >= kStoreLinkTicks)
                fail_link();
        } else if (sync_.rs232_version_mismatch() != 0) {
            set_row(StoreRow::Communication, QLatin1String(kError));
            add_details(QLatin1String(kMismatch));
            emit error(LinkError::FirmwareMismatch);
            link_.close_at_next_ack();
            finished = 1;
        } else {
            tick_count = 0;
            set_row(StoreRow::Communication, QLatin1String(kSuccessful));
            set_row(StoreRow::Dsp, QLatin1String(kProceeding));
            step_dots = 0;
            checking_versions = 0;
            storing_dsp = 1;
            link_.send_configuration();
        }
    } else if (storing_dsp) {
        if (tables_.sending(StoreTable::Dsp)) {
            advance_progress_label(StoreRow::Dsp);
        } else if (!tables_.failed(StoreTable::Dsp) && on_line) {
            storing_dsp = 0;
            set_row(StoreRow::Dsp, QLatin1String(kSuccessful));
            set_row(StoreRow::Mcu, QLatin1String(kProceeding));
            emit status_line(QStringLiteral("Store DSP table successful"), 0);
            step_dots = 0;
            storing_mcu = 1;
        } else {
            set_row(StoreRow::Dsp, QLatin1String(kError));
            add_details(QStringLiteral("Store to DSP error"));
            if (tables_.failed(StoreTable::Dsp) && tables_.failure(StoreTable::Dsp) == StoreFailure::NoAnswer)
                add_details(QLatin1String(kIncompletePresetText));
            emit status_line(QStringLiteral("Store DSP table fail"), 0);
            finished = 1;
        }
    } else if (storing_mcu) {
        if (tables_.sending(StoreTable::Mcu)) {
            advance_progress_label(StoreRow::Mcu);
        } else if (!tables_.failed(StoreTable::Mcu) && on_line) {
            set_row(StoreRow::Mcu, QLatin1String(kSuccessful));
            emit status_line(QStringLiteral("Store MCU table success"), 0);
            storing_mcu = 0;
        } else {
            set_row(StoreRow::Mcu, QLatin1String(kError));
            add_details(QStringLiteral("Store to MCU error"));
            if (tables_.failed(StoreTable::Mcu) && tables_.failure(StoreTable::Mcu) == StoreFailure::NoAnswer)
                add_details(QLatin1String(kIncompletePresetText));
            emit status_line(QStringLiteral("Store MCU table fail"), 0);
            finished = 1;
        }
    } else if (++tick_count >= kStoreFinalTicks) {
        // Stored: the link stays open for operation.
        finished = 1;
        emit buttons_enabled(true);
        sync_.resend_display();
        sync_.set_in_progress(false);
        emit operation_started();
        set_running(false);
    }
    if (!finished) {
        Timer1->set_enabled(true);
        return;
    }
    // Still running here: the run failed.
    bool stopped_store_all = false;
    if (running_) {
        stopped_store_all = run_of_store_all_;
        end_run();
        if (stopped_store_all)
            stop_store_all();
    }
    reset_run();
    if (stopped_store_all)
        emit details_opened();
}

void StoreSteps::stop_store_all()
{
    // A preset that was not stored ends "Store all presets" on its failed run, which the
    // window keeps showing: the presets after it are not stored either.
    AllStoreTimer->set_enabled(false);
    store_all_active_ = false;
    const QString line = QStringLiteral("Store all presets stopped: preset %1 was not stored.").arg(run_slot_ + 1);
    add_details(line);
    emit status_line(line, 0);
}

void StoreSteps::end_run()
{
    emit sample_rate_enabled(true);
    emit buttons_enabled(true);
    set_running(false);
}

void StoreSteps::reset_run()
{
    link_.set_busy(LinkBusy::Store, false);
    sync_.set_versions_complete(false);
    sync_.set_versions_for_window(false);
    link_.forget_sequence_opening();
    step_dots = 0;
    tick_count = 0;
    waiting_for_link = checking_versions = storing_dsp = storing_mcu = 0;
    finished = 0;
    Timer1->set_enabled(false);
    emit details_collapsed();
}

// ---------------------------------------------------------------- all presets

void StoreSteps::start_store_all(int current_slot)
{
    if (current_slot < 0 || current_slot >= kPresetSlots)
        return;
    // It waits for an MCU update and for a link that is closing; anything else that runs
    // (a run of its own included) refuses it.
    if (refused_for(*this, link_.port_use(), PortOperation::StoreAll, {PortOperation::McuUpdate, PortOperation::Connection}))
        return;
    all_presets_slot = all_presets_start_slot = current_slot;
    store_all_active_ = true;
    add_details(QStringLiteral("Store all presets"));
    emit show_requested();
    AllStoreTimer->set_enabled(true);
}

void StoreSteps::AllStoreTimerTimer()
{
    AllStoreTimer->set_enabled(false);
    if (store_all_active_) {
        // A run still going on (also one that found no port to open) holds the next one back.
        if (link_.port_use().runs(PortOperation::McuUpdate)) {
            // An MCU update holds the port: the next preset waits for its end.
        } else if (running_ || link_.busy(LinkBusy::Store) || link_.device_on_line() || link_.port_open()) {
            // The run's link on line after it ended goes off line; a link still opening or
            // closing is waited for.
            if (!running_ && !link_.busy(LinkBusy::Store) && link_.device_on_line() && !link_.closing())
                link_.go_off_line();
        } else {
            if (all_presets_slot != all_presets_start_slot) {
                emit preset_select_requested(all_presets_slot);
                const LinkDesignPort* design = design_.design_port();
                if (!design || design->current_preset_slot() != all_presets_slot) {
                    // The program could not move to the slot: storing now would store
                    // another slot's design in its place.
                    store_all_active_ = false;
                    emit status_line(QStringLiteral("Store all presets stopped: preset %1 could not be selected.")
                                         .arg(all_presets_slot + 1),
                                     0);
                    return;
                }
            }
            run_of_store_all_ = true;
            start_run(all_presets_slot);
            // The run stopped "Store all presets" (OK to the compile question).
            if (!store_all_active_)
                return;
            all_presets_slot = (all_presets_slot + 1) % kPresetSlots;
            if (all_presets_slot == all_presets_start_slot) {
                store_all_active_ = false;
                return;
            }
        }
    }
    AllStoreTimer->set_enabled(true);
}
