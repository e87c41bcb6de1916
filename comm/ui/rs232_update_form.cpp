// The DSP code update window (TRS232_Update_Form).
#include "comm/ui/rs232_update_form.h"

#include "comm/dsp_code_update.h"
#include "comm/link_session.h"
#include "comm/port_scanner.h"
#include "comm/ui/link_error_box.h"
#include "platform/clock_timer.h"
#include "comm/firmware_files.h"
#include "platform/msgbox.h"

#include <QPushButton>
#include <QVBoxLayout>

// The update model is made here and owned by the window; its ended signal decides whether probing
// resumes and which message box, if any, opens.
TRS232_Update_Form::TRS232_Update_Form(LinkSession& link, QWidget* parent)
    : QWidget(parent, Qt::Window), ports_(link.scanner())
{
    setObjectName(QStringLiteral("RS232_Update_Form"));
    setWindowTitle(QStringLiteral("DSP Update"));
    RzBitBtn1 = new QPushButton(QStringLiteral("DSP UPdate"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(RzBitBtn1);
    update_ = std::make_unique<DspCodeUpdate>(link);
    // Default chooser; RzBitBtn1Click treats an empty function the same as a cancelled choice.
    OpenDialog1 = [this] { return platform::choose_file(platform::FileChoice::open, this); };
    connect(RzBitBtn1, &QPushButton::clicked, this, [this] { RzBitBtn1Click(); });
    connect(update_.get(), &DspCodeUpdate::ended, this, [this](DspUpdateState state) {
        // Refused while another operation holds the port: the port stays as that one has it.
        if (state == DspUpdateState::PortInUse) {
            show_port_refusal(update_->refusal(), this);
            return;
        }
        // Nothing else waits for the port: probing goes on.
        ports_.resume_probing();
        // Only these two end states open a box; any other state ends quietly once probing has
        // resumed.
        if (state == DspUpdateState::Refused || state == DspUpdateState::NoConnection)
            platform::message_box(QStringLiteral("Error"), dsp_update_end_text(state), platform::MsgIcon::Stop,
                                  platform::MsgButtons::OK, this);
    });
}

TRS232_Update_Form::~TRS232_Update_Form() = default;

// Reads the chosen file, converts its lines into a DSP code image and starts the update; a read or
// conversion failure shows one error box and sends nothing.
void TRS232_Update_Form::RzBitBtn1Click()
{
    const QString path = OpenDialog1 ? OpenDialog1() : QString();
    if (path.isEmpty())
        return;
    QByteArray text;
    QString error;
    dsp_code_s code;
    // Conversion runs only when the read succeeds; on a failed read, `error` holds the read's
    // message and `code` stays default.
    if (read_firmware_file(path, &text, &error)) {
        code = dsp_code_from_lines(split_text_lines(text));
        if (!code.ok())
            error = firmware_error_text(code.error, code.line);
    }
    // A non-empty `error` is the one test for both kinds of failure, read or conversion.
    if (!error.isEmpty()) {
        platform::message_box(QStringLiteral("Error"), error, platform::MsgIcon::Stop, platform::MsgButtons::OK, this);
        return;
    }
    update_->start_update(code.image);
}
