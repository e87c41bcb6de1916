// The hidden link window (TCOM_Form).
#include "comm/ui/com_form.h"

#include "comm/link_session.h"
#include "platform/native_files.h"
#include "platform/paths.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Text in a frame log row starts 4 pixels to the right of the marker column, so the marker drawn
// in log_line never overlaps the text.
constexpr int kFrameLogTextLeft = kFrameLogMarkerWidth + 4;

// The part of the window the frame log bitmap is painted on.
class FrameLogPane : public QWidget {
public:
    // The pane is a child of the window, so Qt deletes it with the window and the stored pointer
    // cannot outlive its target. Its height is fixed to the bitmap's height, so the bitmap fills
    // it vertically.
    explicit FrameLogPane(TCOM_Form* window) : QWidget(window), window_(window)
    {
        setObjectName(QStringLiteral("frame_log_pane"));
        setFixedHeight(kFrameLogHeight);
    }

protected:
    // The white fill covers any part of the pane wider than the bitmap, for example before
    // fit_frame_log_width has widened it. The first paint also makes the bitmap, through
    // frame_log_bitmap().
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.drawImage(0, 0, window_->frame_log_bitmap());
    }

private:
    const TCOM_Form* window_;
};

// Base 0 lets the edits take hex with a "0x" prefix as well as decimal. "0x1012" gives 4114 and "
// 50 " gives 50. Any text that does not parse gives 0, so a bad address becomes address 0 rather
// than an error.
int to_int(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 0);
    return ok ? v : 0;
}
} // namespace

// ---------------------------------------------------------------- lamp

TLinkLed::TLinkLed(const QString& caption, QWidget* parent) : QLabel(caption, parent) { repaint_lamp(); }

// An unchanged state returns early, so the style sheet is only rebuilt when something visible
// changes.
void TLinkLed::set_lit(bool on)
{
    if (lit_ == on)
        return;
    lit_ = on;
    repaint_lamp();
}

void TLinkLed::set_type(int type)
{
    if (type_ == type)
        return;
    type_ = type;
    repaint_lamp();
}

// The lamp is the label's 12-pixel left border. It is dark grey when off, red when lit with type
// 2, and green when lit with any other type.
void TLinkLed::repaint_lamp()
{
    const char* colour = !lit_ ? "#404040" : (type_ == 2 ? "#e02020" : "#20c020");
    setStyleSheet(QStringLiteral("QLabel { border-left: 12px solid %1; padding-left: 4px; }").arg(QLatin1String(colour)));
}

// ---------------------------------------------------------------- window

TCOM_Form::TCOM_Form(LinkSession& link, QWidget* parent)
    : QWidget(parent, Qt::Window), link_(link), diagnostics_(link.diagnostics()), access_(link.access()),
      sync_(link.sync()), scanner_(link.scanner()), engine_(link.engine())
{
    // build_controls has to come first. prepare_frame_log calls update on frame_log_pane, and
    // follow_link connects signals of the check boxes, so both need the widgets to exist.
    setObjectName(QStringLiteral("COM_Form"));
    setWindowTitle(QStringLiteral("Communication"));
    build_controls();
    prepare_frame_log();
    follow_link();
    // Each lamp starts from the state the diagnostics already hold, because led_changed only
    // reports later changes.
    for (int i = 0; i < kLinkLedCount; ++i) {
        const auto which = LinkLed(i);
        led(which)->set_type(diagnostics_.led(which).type);
        led(which)->set_lit(diagnostics_.led(which).lit);
    }
    // The toggled connections from follow_link are already in place. A setChecked that changes the
    // box therefore writes the same value back to diagnostics or access.
    CheckBox1->setChecked(diagnostics_.connection_messages());
    CheckBox2->setChecked(diagnostics_.upload_table_show());
    RzCheckBox2->setChecked(access_.access_check());
}

// An enum value outside the five listed falls back to the on-line lamp, so callers never get a
// null lamp.
TLinkLed* TCOM_Form::led(LinkLed which) const
{
    switch (which) {
    case LinkLed::OnLine: return On_LineLed;
    case LinkLed::DspCfg: return DSP_CFGLed;
    case LinkLed::McuCfg: return MCU_CFGLed;
    case LinkLed::DspUpload: return DSP_UPLed;
    case LinkLed::McuUpload: return MCU_UPLed;
    }
    return On_LineLed;
}

void TCOM_Form::follow_link()
{
    LinkSession* l = &link_;
    connect(&diagnostics_, &LinkDiagnostics::led_changed, this, [this](LinkLed which, bool lit, int type) {
        TLinkLed* lamp = led(which);
        if (lamp->type() != type)
            lamp->set_type(type);
        if (lamp->lit() != lit)
            lamp->set_lit(lit);
    });
    // Connection messages go through add_connect_line, so lines that arrive while the window is
    // hidden are buffered rather than lost.
    connect(l, &LinkSession::connect_memo, this, &TCOM_Form::add_connect_line);
    connect(&diagnostics_, &LinkDiagnostics::frame_logged, this, &TCOM_Form::log_line);
    connect(&diagnostics_, &LinkDiagnostics::frame_log_reset, this, &TCOM_Form::prepare_frame_log);
    // Each receive event appends only its count, as one line in the RX memo.
    connect(l, &LinkSession::receive_event, this,
            [this](int count) { RX_Even_Memo->appendPlainText(QString::number(count)); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) { diagnostics_.set_connection_messages(on); });
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) { diagnostics_.set_upload_table_show(on); });
    connect(RzCheckBox2, &QCheckBox::toggled, this, [this](bool on) { access_.set_access_check(on); });
}

void TCOM_Form::build_controls()
{
    auto* layout = new QGridLayout(this);
    // Each helper creates the widget owned by the window, gives it the object name of its member,
    // and stores it into that member through the reference.
    auto button = [this](QPushButton*& b, const char* name, const char* caption) {
        b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    auto memo = [this](QPlainTextEdit*& m, const char* name) {
        m = new QPlainTextEdit(this);
        m->setObjectName(QLatin1String(name));
        m->setReadOnly(true);
        // The window is never shown and the link writes to it all the time (a port that
        // cannot be opened adds a line per probe): the oldest lines give way.
        m->setMaximumBlockCount(kMemoLineLimit);
        return m;
    };
    auto check = [this](QCheckBox*& c, const char* name, const char* caption) {
        c = new QCheckBox(QLatin1String(caption), this);
        c->setObjectName(QLatin1String(name));
        return c;
    };

    auto* flags = new QGroupBox(QStringLiteral("System State Flag"), this);
    auto* fl = new QVBoxLayout(flags);
    // Lamps are parented to the group box and stacked in its vertical layout. The group itself
    // spans grid rows 0 to 2 in column 0.
    auto led = [&](TLinkLed*& l, const char* name, const char* caption) {
        l = new TLinkLed(QLatin1String(caption), flags);
        l->setObjectName(QLatin1String(name));
        fl->addWidget(l);
    };
    led(On_LineLed, "On_LineLed", "On line");
    led(DSP_CFGLed, "DSP_CFGLed", "DSP CFG");
    led(MCU_CFGLed, "MCU_CFGLed", "MCU CFG");
    led(DSP_UPLed, "DSP_UPLed", "DSP UPL");
    led(MCU_UPLed, "MCU_UPLed", "MCU UPL");
    layout->addWidget(flags, 0, 0, 3, 1);

    // Buttons and check boxes fill columns 1 to 3, three per grid row. The post-increment on each
    // line's last widget moves on to the next row.
    int row = 0;
    layout->addWidget(button(Button3, "Button3", "TX + RX Buffer Show"), row, 1);
    layout->addWidget(button(Button2, "Button2", "CONFIG"), row, 2);
    layout->addWidget(button(Button1, "Button1", "UPLOAD-D"), row++, 3);
    layout->addWidget(button(Button6, "Button6", "Q Info"), row, 1);
    layout->addWidget(button(RzButton4, "RzButton4", "on Top"), row, 2);
    layout->addWidget(button(Button8, "Button8", "Show Swich"), row++, 3);
    layout->addWidget(button(RzButton2, "RzButton2", "Power ON"), row, 1);
    layout->addWidget(button(RzButton3, "RzButton3", "Power OFF"), row, 2);
    layout->addWidget(button(RzButton8, "RzButton8", "ON Line"), row++, 3);
    layout->addWidget(button(RzButton9, "RzButton9", "OFF Line"), row, 1);
    layout->addWidget(button(Save_CMD_RzBtn, "Save_CMD_RzBtn", "SAVE CMD"), row, 2);
    layout->addWidget(button(RzButton1, "RzButton1", "CMD CLEAR"), row++, 3);
    layout->addWidget(button(RzButton5, "RzButton5", "Save"), row, 1);
    layout->addWidget(button(RzButton6, "RzButton6", "Clear"), row, 2);
    layout->addWidget(check(CheckBox1, "CheckBox1", "Connection messages"), row++, 3);
    layout->addWidget(check(CheckBox2, "CheckBox2", "Upload table show"), row, 1);
    layout->addWidget(check(RzCheckBox2, "RzCheckBox2", "Access check"), row, 2);
    layout->addWidget(check(RzCheckBox1, "RzCheckBox1", "Count on"), row++, 3);
    // The "on Top" button is checkable, so its toggled signal carries the on/off state used below.
    RzButton4->setCheckable(true);

    auto* vr = new QGroupBox(QStringLiteral("VR Adjust"), this);
    auto* vl = new QGridLayout(vr);
    RzSpinEdit1 = new QSpinBox(vr);
    RzSpinEdit1->setObjectName(QStringLiteral("RzSpinEdit1"));
    // The spin value becomes the first payload byte of the VR request, limited to 0 to 7.
    RzSpinEdit1->setRange(0, 7);
    vl->addWidget(RzSpinEdit1, 0, 0);
    RzBitBtn1 = new QPushButton(QStringLiteral("Minimum"), vr);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn2 = new QPushButton(QStringLiteral("Maximum"), vr);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    RzBitBtn3 = new QPushButton(QStringLiteral("Save"), vr);
    RzBitBtn3->setObjectName(QStringLiteral("RzBitBtn3"));
    vl->addWidget(RzBitBtn1, 0, 1);
    vl->addWidget(RzBitBtn2, 0, 2);
    vl->addWidget(RzBitBtn3, 0, 3);
    layout->addWidget(vr, row++, 1, 1, 3);

    auto edit = [this](QLineEdit*& e, const char* name, const char* text) {
        e = new QLineEdit(QLatin1String(text), this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    layout->addWidget(edit(Edit_mcuread, "Edit_mcuread", "0x1012"), row, 1);
    layout->addWidget(button(Button20, "Button20", "go"), row++, 2);
    layout->addWidget(edit(Edit_mcuwrite, "Edit_mcuwrite", "0x1012"), row, 1);
    layout->addWidget(edit(Edit_mcuwrite_data, "Edit_mcuwrite_data", "0"), row, 2);
    layout->addWidget(button(Button21, "Button21", "go"), row++, 3);
    layout->addWidget(edit(RzEdit1, "RzEdit1", "50"), row, 1);
    layout->addWidget(button(RzButton10, "RzButton10", "Range SET"), row, 2);
    Label14 = new QLabel(QStringLiteral("0032"), this);
    Label14->setObjectName(QStringLiteral("Label14"));
    layout->addWidget(Label14, row++, 3);
    layout->addWidget(button(RzButton11, "RzButton11", "Conut reset"), row, 2);
    Label16 = new QLabel(QStringLiteral("0000"), this);
    Label16->setObjectName(QStringLiteral("Label16"));
    layout->addWidget(Label16, row++, 3);

    // The two memo rows each put two memos side by side, each spanning two columns. The frame log
    // pane then spans all four columns.
    layout->addWidget(memo(Connect_Memo, "Connect_Memo"), row, 0, 1, 2);
    layout->addWidget(memo(RX_Even_Memo, "RX_Even_Memo"), row++, 2, 1, 2);
    layout->addWidget(memo(Memo2, "Memo2"), row, 0, 1, 2);
    layout->addWidget(memo(Memo3, "Memo3"), row++, 2, 1, 2);
    frame_log_pane = new FrameLogPane(this);
    layout->addWidget(frame_log_pane, row++, 0, 1, 4);

    connect(Button3, &QPushButton::clicked, this, [this] { show_buffers(); });
    connect(Button2, &QPushButton::clicked, this, [this] { link_.send_configuration(); });
    connect(Button1, &QPushButton::clicked, this, [this] { sync_.request_dsp_table_upload(); });
    connect(Button6, &QPushButton::clicked, this, [this] {
        emit status_dialog_requested(QStringLiteral("Warning"),
                                     QStringLiteral("Audio structure in machine \n is different to PC software"), 1);
    });
    connect(RzButton4, &QPushButton::toggled, this, [this](bool on) {
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
    });
    // The button flips the diagnostics' frame logging on or off. It has no state of its own.
    connect(Button8, &QPushButton::clicked, this, [this] { diagnostics_.set_frame_log_on(!diagnostics_.frame_log_on()); });
    connect(RzButton2, &QPushButton::clicked, this, [this] { scanner_.write_power_frame(true); });
    connect(RzButton3, &QPushButton::clicked, this, [this] { link_.queue_power_off(); });
    connect(Save_CMD_RzBtn, &QPushButton::clicked, this, [this] { diagnostics_.save_frame_log(); });
    connect(RzButton1, &QPushButton::clicked, this, [this] { diagnostics_.clear_frame_log(); });
    connect(RzButton5, &QPushButton::clicked, this, [this] { save_connect_memo(); });
    // Clear drops the lines buffered while hidden as well as those shown, so a later show does not
    // bring them back.
    connect(RzButton6, &QPushButton::clicked, this, [this] {
        pending_connect_lines_.clear();
        Connect_Memo->clear();
    });
    // Only results 0, 1 and 2 of rs232_acquire_link produce a line. Any other result is silent.
    connect(RzButton8, &QPushButton::clicked, this, [this] {
        const uint8_t r = access_.rs232_acquire_link();
        if (r == 0)
            add_connect_line(QStringLiteral("ON-Line OK"));
        else if (r == 1)
            add_connect_line(QStringLiteral("Connect open the COM port"));
        else if (r == 2)
            add_connect_line(QStringLiteral("ON-Line ignare action"));
    });
    connect(RzButton9, &QPushButton::clicked, this, [this] {
        access_.rs232_release_link();
        add_connect_line(QStringLiteral("OFF-Line action"));
    });
    // Minimum sends payload (channel, 1) and Maximum sends (channel, 0). Maximum has an empty
    // label, so its line is just the returned number.
    connect(RzBitBtn1, &QPushButton::clicked, this, [this] { vr_request(uint8_t(RzSpinEdit1->value()), 1, "Min Act : "); });
    connect(RzBitBtn2, &QPushButton::clicked, this, [this] { vr_request(uint8_t(RzSpinEdit1->value()), 0, ""); });
    // Save sends request 0xC4 with the fixed two-byte payload and logs "Save Act : " plus the
    // returned value.
    connect(RzBitBtn3, &QPushButton::clicked, this, [this] {
        const uint8_t payload[2] = {0x20, 0x00};
        add_connect_line(QStringLiteral("Save Act : ")
                                      + QString::number(access_.rs232_send_request(0xC4, payload, 2)));
    });
    // This is a one-word read at the typed address. Only the function's return code is logged.
    connect(Button20, &QPushButton::clicked, this, [this] {
        const uint16_t a = uint16_t(to_int(Edit_mcuread->text()));
        const uint16_t v = 0;
        const uint8_t r = access_.rs232_address_access(&a, &v, 1, 0);
        add_connect_line(QStringLiteral("function return:") + QString::number(r));
    });
    // With "Count on" checked, the data edit is overwritten with test_counter before it is parsed,
    // so the counter is what gets written. The counter is not advanced here.
    connect(Button21, &QPushButton::clicked, this, [this] {
        if (RzCheckBox1->isChecked())
            Edit_mcuwrite_data->setText(QString::number(test_counter));
        const uint16_t a = uint16_t(to_int(Edit_mcuwrite->text()));
        const uint16_t v = uint16_t(to_int(Edit_mcuwrite_data->text()));
        const uint8_t r = access_.rs232_address_access(&a, &v, 1, 1);
        add_connect_line(QStringLiteral("function return:") + QString::number(r) + QStringLiteral(", NO:")
                                      + Edit_mcuwrite_data->text());
    });
    // The label shows the low 16 bits as four upper-case hex digits. The default "50" gives
    // "0032", which matches the label's initial text.
    connect(RzButton10, &QPushButton::clicked, this, [this] {
        test_range = to_int(RzEdit1->text());
        Label14->setText(QStringLiteral("%1").arg(test_range & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper());
    });
    connect(RzButton11, &QPushButton::clicked, this, [this] {
        test_counter = 0;
        Label16->setText(QStringLiteral("0000"));
    });
}

// Sends request 0xA0 with the two bytes (a, b) and logs the label followed by the request's return
// value.
void TCOM_Form::vr_request(uint8_t a, uint8_t b, const char* label)
{
    const uint8_t payload[2] = {a, b};
    add_connect_line(QLatin1String(label) + QString::number(access_.rs232_send_request(0xA0, payload, 2)));
}

// Each queued TX frame is listed under its index, as two-digit upper-case hex bytes each followed
// by a comma. The bytes 0x0A and 0xFF show as "0A,FF,".
void TCOM_Form::show_buffers()
{
    Memo2->clear();
    Memo3->clear();
    Memo2->appendPlainText(QStringLiteral("---- TX Node ----"));
    int i = 0;
    for (const frame_node_s& n : engine_.tx_queue()) {
        Memo2->appendPlainText(QStringLiteral("---- %1 ----").arg(i++));
        QString line;
        for (char c : n.payload)
            line += QStringLiteral("%1,").arg(uint8_t(c), 2, 16, QLatin1Char('0')).toUpper();
        Memo2->appendPlainText(line);
    }
    Memo2->appendPlainText(QStringLiteral("----Total: %1 ----").arg(i));
    // Received frames are handled within the receive step, so none wait here.
    Memo3->appendPlainText(QStringLiteral("---- RX Node ----"));
    Memo3->appendPlainText(QStringLiteral("----Total: 0 ----"));
}

// Dropping the bitmap makes the next frame_log_bitmap() call build a fresh white one at the
// current width. Logging restarts at row 0.
void TCOM_Form::prepare_frame_log()
{
    frame_log_bitmap_ = QImage();
    frame_log_row = 0;
    frame_log_pane->update();
}

const QImage& TCOM_Form::frame_log_bitmap() const
{
    if (frame_log_bitmap_.isNull()) {
        // The width is at least 1 because width() can be 0 before the first layout, and a
        // zero-width image would be null and rebuilt on every call.
        frame_log_bitmap_ = QImage(std::max(1, width()), kFrameLogHeight, QImage::Format_RGB32);
        frame_log_bitmap_.fill(Qt::white);
    }
    return frame_log_bitmap_;
}

void TCOM_Form::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    fit_frame_log_width();
}

// The old content is copied to the top-left of a new white image of the current width. A narrower
// window cuts off the right part of every row, and widening again does not bring it back.
void TCOM_Form::fit_frame_log_width()
{
    // A bitmap not made yet is made at the width of its time.
    if (frame_log_bitmap_.isNull() || frame_log_bitmap_.width() == width())
        return;
    QImage wider(std::max(1, width()), kFrameLogHeight, QImage::Format_RGB32);
    wider.fill(Qt::white);
    QPainter(&wider).drawImage(0, 0, frame_log_bitmap_);
    frame_log_bitmap_ = wider;
}

// The log is a ring of kFrameLogRows rows. Row r is drawn at y = r * kFrameLogRowHeight and
// overwrites whatever line it held. The width is fitted first so the cleared row and its text span
// the whole current width.
void TCOM_Form::log_line(const QString& text)
{
    fit_frame_log_width();
    const int y = frame_log_row * kFrameLogRowHeight;
    {
        QImage& bitmap = frame_log_image();
        QPainter p(&bitmap);
        // The marker leaves the row before; the row's old line goes.
        p.fillRect(0, 0, kFrameLogMarkerWidth, kFrameLogRows * kFrameLogRowHeight, Qt::white);
        p.fillRect(0, y, bitmap.width(), kFrameLogRowHeight, Qt::white);
        // The black marker is inset 2 pixels left and right and 3 pixels top and bottom within the
        // marker column. It shows which row was written last.
        p.fillRect(2, y + 3, kFrameLogMarkerWidth - 4, kFrameLogRowHeight - 6, Qt::black);
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRect(kFrameLogTextLeft, y, bitmap.width() - kFrameLogTextLeft, kFrameLogRowHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    frame_log_pane->update();
    // After the last row the index wraps to 0, so the oldest line is overwritten next.
    frame_log_row = (frame_log_row + 1) % kFrameLogRows;
}

// While visible, lines go straight to the memo. While hidden, they are queued, capped at the same
// kMemoLineLimit as the memo, and the oldest queued line is dropped first.
void TCOM_Form::add_connect_line(const QString& line)
{
    if (isVisible()) {
        Connect_Memo->appendPlainText(line);
        return;
    }
    pending_connect_lines_.push_back(line);
    if (pending_connect_lines_.size() > size_t(kMemoLineLimit))
        pending_connect_lines_.pop_front();
}

// Queued lines are appended in arrival order, then the queue is emptied so a later flush does not
// repeat them.
void TCOM_Form::flush_connect_lines()
{
    for (const QString& line : pending_connect_lines_)
        Connect_Memo->appendPlainText(line);
    pending_connect_lines_.clear();
}

// Flushing before the base handler means the buffered connection lines are already in the memo
// when the window first appears.
void TCOM_Form::showEvent(QShowEvent* e)
{
    flush_connect_lines();
    QWidget::showEvent(e);
}

// Flushing first includes the lines buffered while hidden. The memo is written as Latin-1 with a
// trailing newline to Table_MSG.TXT, and the result is whatever write_file_atomically returns.
bool TCOM_Form::save_connect_memo()
{
    flush_connect_lines();
    return platform::write_file_atomically(platform::program_file(QStringLiteral("Table_MSG.TXT")),
                                           Connect_Memo->toPlainText().toLatin1() + '\n', nullptr);
}
