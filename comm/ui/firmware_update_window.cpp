/*
 * Runs firmware updates in two steps. Step 1 reads a DSP code file into an image and starts
 * DspCodeUpdate, which wait_timer polls for its state. Step 2 parses an MCU file into segments
 * once per chosen file and passes them to McuUpdate, whose ended signal decides how the run ends.
 * The window owns the DSP update, a serial loader line and the MCU update; the MCU update works
 * through the link, its address access, the port scanner and that loader line. Controls are
 * disabled while a run goes on and enabled again when it ends or fails to start. A normal and a
 * clear mode swap the caution, the step-1 box and the default MCU file, while reset_update
 * restores mode, target and files after a run or on close.
 */
#include "comm/ui/firmware_update_window.h"

#include "comm/link_session.h"
#include "comm/port_use.h"
#include "comm/ui/link_error_box.h"
#include "core/ui/dialog_keys.h"
#include "platform/msgbox.h"
#include "platform/native_files.h"
#include "platform/paths.h"
#include "platform/clock_timer.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Caution shown at construction; its width at the unbolded font sets the label's minimum width.
const char* const kCautionAtStart =
    "System will not operate if update is not completed.\r If interrupted, perform  again untill successful";
const char* const kCautionNormal =
    "System will not operate if update is not completed.\n If interrupted, perform again untill successful";
// Caution of the clear mode, set by set_clear_mode.
const char* const kCautionClear = "You must to re-store DSP design to the processor \n after resetting the MCU firmware";

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}
} // namespace

// variant_ gives the default file names and the own target that reset_update returns to.
FirmwareUpdateWindow::FirmwareUpdateWindow(LinkSession& link, FirmwareTarget own, QWidget* parent)
    : QWidget(parent, Qt::Window), link_(link), ports_(link.scanner()), variant_(firmware_variant(own))
{
    // The advanced target only changes the object names of the window and its step-2 controls.
    const bool advanced = own == FirmwareTarget::Advanced;
    setObjectName(advanced ? QStringLiteral("Update_form") : QStringLiteral("MCU_std_fm"));
    setWindowTitle(QStringLiteral("MCU Update "));

    RzGroupBox3 = new QGroupBox(QStringLiteral("Step 1"), this);
    RzGroupBox3->setObjectName(QStringLiteral("RzGroupBox3"));
    label = new QLabel(QStringLiteral("DSP File  Update:"), RzGroupBox3);
    label->setObjectName(QStringLiteral("label"));
    RzEdit1 = new QLineEdit(RzGroupBox3);
    RzEdit1->setObjectName(QStringLiteral("RzEdit1"));
    dsp_load_btn = button(RzGroupBox3, "dsp_load_btn", QStringLiteral("Load"));
    dsp_update_btn = button(RzGroupBox3, "dsp_update_btn", QStringLiteral("Update"));
    ProgressBar2 = new QProgressBar(RzGroupBox3);
    ProgressBar2->setObjectName(QStringLiteral("ProgressBar2"));
    ProgressBar2->setRange(0, 100);
    ProgressBar2->setValue(0);
    auto* g1 = new QGridLayout(RzGroupBox3);
    g1->addWidget(label, 0, 0);
    g1->addWidget(RzEdit1, 0, 1);
    g1->addWidget(dsp_load_btn, 0, 2);
    g1->addWidget(dsp_update_btn, 0, 3);
    g1->addWidget(ProgressBar2, 1, 0, 1, 4);

    RzGroupBox4 = new QGroupBox(QStringLiteral("Step 2"), this);
    RzGroupBox4->setObjectName(QStringLiteral("RzGroupBox4"));
    Label3 = new QLabel(QStringLiteral("MCU File Update :"), RzGroupBox4);
    Label3->setObjectName(QStringLiteral("Label3"));
    RzLabel1 = new QLabel(RzGroupBox4);
    RzLabel1->setObjectName(QStringLiteral("RzLabel1"));
    mcu_file_edit = new QLineEdit(RzGroupBox4);
    mcu_file_edit->setObjectName(advanced ? QStringLiteral("RzEdit_advan") : QStringLiteral("RzEdit2_mcu"));
    mcu_load_btn = button(RzGroupBox4, advanced ? "RB_load_Adv" : "mcu_load_btn", QStringLiteral("Load"));
    mcu_update_btn = button(RzGroupBox4, advanced ? "RB_adv_update" : "mcu_update_btn", QStringLiteral("Update"));
    ProgressBar1 = new QProgressBar(RzGroupBox4);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    ProgressBar1->setRange(0, 100);
    auto* g2 = new QGridLayout(RzGroupBox4);
    g2->addWidget(Label3, 0, 0);
    g2->addWidget(mcu_file_edit, 0, 1);
    g2->addWidget(mcu_load_btn, 0, 2);
    g2->addWidget(mcu_update_btn, 0, 3);
    g2->addWidget(RzLabel1, 1, 0);
    g2->addWidget(ProgressBar1, 1, 1, 1, 3);

    GroupBox2 = new QGroupBox(QStringLiteral("Caution"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    QFont bold = GroupBox2->font();
    bold.setBold(true);
    GroupBox2->setFont(bold);
    Label4 = new QLabel(QString::fromLatin1(kCautionAtStart), GroupBox2);
    Label4->setObjectName(QStringLiteral("Label4"));
    QFont plain = Label4->font();
    plain.setBold(false);
    Label4->setFont(plain);
    // The caution shows on one line; a longer one (a translation) wraps rather than widening
    // the window past the screen.
    Label4->setWordWrap(true);
    // Text width plus one pixel keeps the starting caution on one line; the minimum is set once,
    // so later cautions wrap within it.
    Label4->setMinimumWidth(QFontMetrics(plain).horizontalAdvance(Label4->text()) + 1);
    auto* g3 = new QVBoxLayout(GroupBox2);
    g3->addWidget(Label4);

    auto* v = new QVBoxLayout(this);
    v->addWidget(RzGroupBox3);
    v->addWidget(RzGroupBox4);
    v->addWidget(GroupBox2);
    v->setSizeConstraint(QLayout::SetFixedSize); // the window takes the size of what it shows
    RzEdit1->setMinimumWidth(260);
    mcu_file_edit->setMinimumWidth(260);

    // Polls the DSP update on the link's clock every kDspProgressMs; it is enabled only by
    // dsp_update_btnClick and disabled when the update reaches an end state.
    wait_timer = new platform::ClockTimer(this, kDspProgressMs, false, &link_.clock());
    wait_timer->setObjectName(QStringLiteral("wait_timer"));
    wait_timer->set_handler([this] { wait_timerTimer(); });

    dsp_update_ = std::make_unique<DspCodeUpdate>(link_);
    // The loader line is made before the MCU update, which is handed a reference to it.
    loader_port_ = std::make_unique<SerialLoaderLine>();
    mcu_update_ = std::make_unique<McuUpdate>(link_, link.access(), ports_, *loader_port_);
    // Firmware words the link receives go straight to the MCU update.
    connect(&link_, &LinkSession::firmware_words_received, mcu_update_.get(), &McuUpdate::on_firmware_words);
    connect(mcu_update_.get(), &McuUpdate::ended, this, &FirmwareUpdateWindow::mcu_update_ended);
    connect(&mcu_update_->transfer(), &McuTransfer::status_text, RzLabel1, &QLabel::setText);
    // The maximum is held at 1 or more and the position capped at it: progress(150, 100) shows 100
    // of 100, progress(0, 0) shows 0 of 1.
    connect(&mcu_update_->transfer(), &McuTransfer::progress, this, [this](int position, int maximum) {
        ProgressBar1->setRange(0, std::max(1, maximum));
        ProgressBar1->setValue(std::min(position, std::max(1, maximum)));
    });

    // An empty path from the dialog (cancelled) leaves the edit fields unchanged in both load
    // handlers.
    OpenDialog1 = [this] { return platform::choose_file(platform::FileChoice::open, this); };
    connect(dsp_load_btn, &QPushButton::clicked, this, [this] { dsp_load_btnClick(); });
    connect(dsp_update_btn, &QPushButton::clicked, this, [this] { dsp_update_btnClick(); });
    connect(mcu_load_btn, &QPushButton::clicked, this, [this] { mcu_load_btnClick(); });
    connect(mcu_update_btn, &QPushButton::clicked, this, [this] { mcu_update_btnClick(); });
    // No Cancel or Close button: Escape closes the window while no update runs.
    (new DialogKeys(*this, nullptr, nullptr))->set_escape_closes_when([use = &link.port_use()] {
        return !use->runs(PortOperation::DspUpdate) && !use->runs(PortOperation::McuUpdate);
    });

    // FormCreate: the files are read when an update starts.
    firmware_target = variant_.own_target;
    // Both default MCU paths are computed now; the edit shows the normal one, and showEvent checks
    // the one of the current mode.
    mcu_file_path = default_firmware_path(platform::program_dir(), variant_.normal_file);
    mcu_clear_file_path = default_firmware_path(platform::program_dir(), variant_.clear_file);
    mcu_file_edit->setText(mcu_file_path);
    RzEdit1->setText(default_firmware_path(platform::program_dir(), kDspCodeFileName));
}

FirmwareUpdateWindow::~FirmwareUpdateWindow() = default;


// Both steps' files and buttons are switched together, so one update blocks starting the other
// from this window.
void FirmwareUpdateWindow::enable_controls(bool on)
{
    for (QWidget* w : {static_cast<QWidget*>(RzEdit1), static_cast<QWidget*>(dsp_load_btn),
                       static_cast<QWidget*>(dsp_update_btn), static_cast<QWidget*>(mcu_file_edit),
                       static_cast<QWidget*>(mcu_load_btn), static_cast<QWidget*>(mcu_update_btn)})
        w->setEnabled(on);
}

// ---------------------------------------------------------------- Step 1

void FirmwareUpdateWindow::dsp_load_btnClick()
{
    const QString path = OpenDialog1 ? OpenDialog1() : QString();
    if (!path.isEmpty())
        RzEdit1->setText(path);
}

void FirmwareUpdateWindow::dsp_update_btnClick()
{
    // Without permission the window closes (when visible) and nothing starts.
    if (!permitted())
        return;
    const QString path = RzEdit1->text();
    // A path that names nothing is not found; a folder, FIFO or device is named as such below.
    if (!QFileInfo(path).exists()) {
        platform::message_box(QStringLiteral("Error"), QStringLiteral("Can't fine ") + path, platform::MsgIcon::Stop,
                              platform::MsgButtons::OK, this);
        return;
    }
    QByteArray text;
    QString error;
    if (!read_firmware_file(path, &text, &error)) {
        platform::message_box(QStringLiteral("Error"), error, platform::MsgIcon::Stop, platform::MsgButtons::OK, this);
        return;
    }
    // The text is split into lines and turned into an image; a failure carries an error code and
    // the line it was found on.
    const dsp_code_s code = dsp_code_from_lines(split_text_lines(text));
    if (!code.ok()) {
        platform::message_box(QStringLiteral("Error"), firmware_error_text(code.error, code.line), platform::MsgIcon::Stop,
                              platform::MsgButtons::OK, this);
        return;
    }
    // dsp_done is cleared before the run and set by wait_timerTimer on any end state.
    dsp_done = false;
    enable_controls(false);
    ProgressBar2->setValue(0);
    dsp_update_->start_update(code.image);
    wait_timer->set_enabled(true);
}

void FirmwareUpdateWindow::wait_timerTimer()
{
    const DspUpdateState state = dsp_update_->state();
    switch (state) {
    case DspUpdateState::Running:
        // The bar creeps one step per tick, only while the device is on line, and stops at 96;
        // e.g. from 0 it takes 96 ticks to get there, and only Done sets 100.
        if (ProgressBar2->value() < 96 && link_.device_on_line())
            ProgressBar2->setValue(ProgressBar2->value() + 1);
        break;
    case DspUpdateState::Done:
        ProgressBar2->setValue(100);
        wait_timer->set_enabled(false);
        // Done shows its message without an icon; the failures below use the Stop icon.
        platform::message_box(QString(), dsp_update_end_text(state), platform::MsgIcon::None, platform::MsgButtons::OK,
                              this);
        dsp_done = true;
        break;
    case DspUpdateState::Failed:
    case DspUpdateState::Refused:
    case DspUpdateState::NoConnection:
        wait_timer->set_enabled(false);
        dsp_done = true;
        platform::message_box(QStringLiteral("Error"), dsp_update_end_text(state), platform::MsgIcon::Stop,
                              platform::MsgButtons::OK, this);
        break;
    case DspUpdateState::PortInUse:
        // Not started: what holds the port, as the MCU update's refusal says it.
        wait_timer->set_enabled(false);
        dsp_done = true;
        show_port_refusal(dsp_update_->refusal(), this);
        break;
    // Any other state leaves the timer running and the controls disabled.
    default:
        break;
    }
    // After any end the controls come back and the bar returns to 0, so the 100 set on Done lasts
    // only until its message returns.
    if (dsp_done) {
        enable_controls(true);
        ProgressBar2->setValue(0);
    }
}

// ---------------------------------------------------------------- Step 2

void FirmwareUpdateWindow::mcu_load_btnClick()
{
    const QString path = OpenDialog1 ? OpenDialog1() : QString();
    if (path.isEmpty())
        return;
    // The target follows the chosen file; current_file() is the path of the current mode, and
    // clearing file_parsed forces a new parse on the next Update.
    firmware_target = firmware_target_for_file(variant_, path);
    mcu_file_edit->setText(path);
    current_file() = path;
    file_parsed = false;
    segments.clear();
}

void FirmwareUpdateWindow::mcu_update_btnClick()
{
    if (!permitted())
        return;
    // Controls go off before parsing; each failure path below turns them back on.
    enable_controls(false);
    ProgressBar1->setValue(0); // a bar left full by the last update starts again
    // A file is parsed once; pressing Update again sends the kept segments without reading the
    // file.
    if (!file_parsed) {
        QByteArray text;
        QString error;
        if (!read_firmware_file(current_file(), &text, &error)) {
            platform::message_box(QStringLiteral("Error"), error, platform::MsgIcon::Stop, platform::MsgButtons::OK, this);
            enable_controls(true);
            return;
        }
        RzLabel1->setText(QStringLiteral("Loading file"));
        const mcu_file_s file = parse_mcu_lines(split_text_lines(text));
        RzLabel1->clear();
        if (!file.ok()) {
            platform::message_box(QStringLiteral("Error"), firmware_error_text(file.error, file.line), platform::MsgIcon::Stop,
                                  platform::MsgButtons::OK, this);
            if (file.line == 1) // a file that is no MCU file: back to the mode's default file
                use_default_file(clear_mode);
            enable_controls(true);
            return;
        }
        segments = file.segments;
        file_parsed = true;
    }
    // Only starts the run; the outcome arrives through mcu_update_ended.
    mcu_update_->request_version(segments, firmware_target);
}

void FirmwareUpdateWindow::mcu_update_ended(McuUpdateEnd end, const QString& text, bool error)
{
    using platform::MsgIcon;
    switch (end) {
    case McuUpdateEnd::Transfer: {
        const McuTransferEnd t = mcu_update_->transfer_end();
        // A successful transfer keeps the mode and the shown file; update_refused false lets the
        // next reset_update restore the defaults.
        if (t == McuTransferEnd::Success) {
            // The whole file is written and verified: the bar shows it full with the message.
            ProgressBar1->setValue(ProgressBar1->maximum());
            platform::message_box(QString(), text, MsgIcon::None, platform::MsgButtons::OK, this);
            update_refused = false;
            enable_controls(true);
            return;
        }
        platform::message_box(QStringLiteral("Error"), text, MsgIcon::Stop, platform::MsgButtons::OK, this);
        enable_controls(true);
        // After no answer the window closes with closing_for_failure_ set, so closeEvent asks no
        // stop question; the flag is cleared once close returns.
        if (t == McuTransferEnd::NoAnswer) {
            closing_for_failure_ = true;
            close();
            closing_for_failure_ = false;
        }
        return;
    }
    case McuUpdateEnd::VersionRequest:
        // No message here; update_refused true makes reset_update re-apply the current mode rather
        // than the defaults.
        update_refused = true;
        reset_update();
        return;
    case McuUpdateEnd::WrongDevice:
        platform::message_box(QStringLiteral("Error"), text, MsgIcon::Warning, platform::MsgButtons::OK, this);
        update_refused = true;
        reset_update();
        return;
    case McuUpdateEnd::LinkInUse:
        show_port_refusal(mcu_update_->refusal(), this);
        enable_controls(true);
        return;
    case McuUpdateEnd::NoKindAnswer:
    case McuUpdateEnd::StillOnLine:
        // The error flag picks the warning icon; otherwise the box shows none.
        platform::message_box(QStringLiteral("Error"), text, error ? MsgIcon::Warning : MsgIcon::None,
                              platform::MsgButtons::OK, this);
        enable_controls(true);
        return;
    }
}

// ---------------------------------------------------------------- modes

void FirmwareUpdateWindow::use_default_file(bool clear)
{
    // Only the path of the requested mode is replaced; the other mode's path stays as it was.
    const QString path =
        default_firmware_path(platform::program_dir(), clear ? variant_.clear_file : variant_.normal_file);
    (clear ? mcu_clear_file_path : mcu_file_path) = path;
    mcu_file_edit->setText(path);
    // The target follows the file shown.
    firmware_target = firmware_target_for_file(variant_, path);
    file_parsed = false;
    segments.clear();
}

void FirmwareUpdateWindow::set_clear_mode()
{
    // clear_mode is set before use_default_file(true), so current_file() then refers to the clear
    // path.
    setWindowTitle(QStringLiteral("MCU firmware reset"));
    Label4->setText(QString::fromLatin1(kCautionClear));
    RzGroupBox3->hide();
    RzGroupBox4->setTitle(QString());
    clear_mode = true;
    use_default_file(true);
}

void FirmwareUpdateWindow::set_normal_mode()
{
    // clear_mode is left as it is; reset_update clears it after switching back.
    setWindowTitle(QStringLiteral("Firmware update"));
    use_default_file(false);
    Label4->setText(QString::fromLatin1(kCautionNormal));
    RzGroupBox3->show();
    RzGroupBox4->setTitle(QStringLiteral("Step 2"));
}

void FirmwareUpdateWindow::reset_update()
{
    // The update is stopped and probing resumed before the controls come back, so they never
    // enable while the MCU update still runs.
    mcu_update_->stop();
    ports_.resume_probing();
    ProgressBar1->setValue(0);
    RzLabel1->clear();
    enable_controls(true);
    // Traces: refused in clear mode re-applies clear mode and its file; refused in normal mode
    // re-applies normal mode; not refused in clear mode returns to normal mode and clears
    // clear_mode.
    if (update_refused) {
        if (clear_mode)
            set_clear_mode();
        else
            set_normal_mode();
    } else if (clear_mode) {
        set_normal_mode();
        clear_mode = false;
    }
    firmware_target = variant_.own_target;
    // Not refused: the MCU and DSP edits go back to their default files as well.
    if (!update_refused) {
        use_default_file(false);
        RzEdit1->setText(default_firmware_path(platform::program_dir(), kDspCodeFileName));
    }
}

bool FirmwareUpdateWindow::permitted()
{
    // No permission check set means every update is allowed.
    if (!update_permitted || update_permitted())
        return true;
    // close is called only when the window shows; a hidden window simply refuses.
    if (isVisible())
        close();
    return false;
}

void FirmwareUpdateWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // However it is reached, the window does not stay open for a user without the right.
    if (update_permitted && !update_permitted()) {
        // Queued so the close runs after the show event has finished.
        QMetaObject::invokeMethod(this, [this] { permitted(); }, Qt::QueuedConnection);
        return;
    }
    // A missing default file is named once, when the window opens.
    const QString path = clear_mode ? mcu_clear_file_path : mcu_file_path;
    QString error;
    if (!QFileInfo(path).exists())
        error = QStringLiteral("Can't open %1: no such file.").arg(path);
    else
        platform::check_regular_file(path, kMaxFirmwareFileBytes, &error);
    if (!error.isEmpty())
        platform::message_box(QStringLiteral("Error"), error, platform::MsgIcon::Warning, platform::MsgButtons::OK, this);
}

void FirmwareUpdateWindow::closeEvent(QCloseEvent* e)
{
    // The question is asked only when this window's own MCU update holds the port and the close is
    // not the no-answer close.
    if (!closing_for_failure_ && link_.port_use().runs(PortOperation::McuUpdate, mcu_update_.get())) {
        // An update that ends by itself while the question shows takes the question back: the
        // window closes as it closes without an update.
        platform::MsgBoxWithdrawal question;
        // A receiver bound to this scope: the connection to stopped ends when the function
        // returns, so a later stop cannot reach the finished question.
        QObject question_shows;
        connect(mcu_update_.get(), &McuUpdate::stopped, &question_shows, [&question] { question.withdraw(); });
        const auto answer = platform::message_box(
            QStringLiteral("Confirm"), QStringLiteral("The firmware update is running. Stop it and close the window?"),
            platform::MsgIcon::Question, platform::MsgButtons::YesNo, this, &question);
        // Yes or a withdrawn question lets the close go on; any other answer keeps the window and
        // the update running.
        if (answer != platform::MsgAnswer::Yes && answer != platform::MsgAnswer::Withdrawn) {
            e->ignore();
            return;
        }
    }
    // Every accepted close stops the MCU update and restores mode, target and files.
    reset_update();
    QWidget::closeEvent(e);
}
