#include "app/msgbx_form.h"

#include "core/ui/fm_preset_form.h"
#include "core/globe.h"
#include "app/msg_form.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

uint8_t status_dialog_open = 0;

namespace {
QPointer<TMSGBX_Form> g_dialog;
constexpr int kLabelFontPixels = 13;
constexpr int kExtraHeight = 75;
constexpr int kWidthType1 = 305;
constexpr int kWidthOther = 210;
constexpr int kLabelMargin = 40;
constexpr int kButtonBottom = 20;
constexpr int kLabelTop = 10;

void log_line(const QString& s)
{
    if (MSGForm)
        MSGForm->add_log_line(s);
}

// ImageList1: 0 Cancel/Disconnect, 2 Overwrite/Store, 4 Retrieve.
QIcon glyph(QWidget* w, int image)
{
    switch (image) {
    case 0: return w->style()->standardIcon(QStyle::SP_DialogCancelButton);
    case 2: return w->style()->standardIcon(QStyle::SP_ArrowUp);
    case 4: return w->style()->standardIcon(QStyle::SP_ArrowDown);
    default: return {};
    }
}
} // namespace

StatusDialogSeams& status_dialog_seams()
{
    static StatusDialogSeams seams;
    return seams;
}

TMSGBX_Form::TMSGBX_Form(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("MSGBX_Form"));
    setAttribute(Qt::WA_DeleteOnClose);
    status_dialog_open = 1;
    RzLabel1 = new QLabel(this);
    RzLabel1->setObjectName(QStringLiteral("RzLabel1"));
    QFont f = RzLabel1->font();
    f.setPixelSize(kLabelFontPixels);
    RzLabel1->setFont(f);
}

TMSGBX_Form::~TMSGBX_Form()
{
    status_dialog_open = 0;
}

QPushButton* TMSGBX_Form::add_button(const QString& caption, int image, int left, void (TMSGBX_Form::*handler)())
{
    auto* b = new QPushButton(caption, this);
    b->setObjectName(caption + QStringLiteral("_Btn"));
    if (image >= 0)
        b->setIcon(glyph(this, image));
    b->setGeometry(left, height() - kButtonHeight - kButtonBottom, kButtonWidth, kButtonHeight);
    connect(b, &QPushButton::clicked, this, handler);
    b->show();
    return b;
}

void TMSGBX_Form::build(const QString& caption, const QString& message, int type)
{
    setWindowTitle(caption);
    RzLabel1->setText(message);
    RzLabel1->adjustSize();
    const int lw = RzLabel1->width();
    const int h = RzLabel1->height() + kExtraHeight;
    int w = type == kStatusRetrieveOverwrite ? kWidthType1 : kWidthOther;
    if (w - kLabelMargin < lw)
        w = lw + kLabelMargin;
    setFixedSize(w, h);

    const int b = kButtonWidth;
    switch (type) {
    case kStatusCancelDisconnect: {
        QPushButton* d = add_button(QStringLiteral("Disconnect"), 0, w / 2 - b - 10, &TMSGBX_Form::on_disconnect);
        d->setEnabled(status_dialog_seams().device_on_line && status_dialog_seams().device_on_line());
        add_button(QStringLiteral("Cancel"), -1, w / 2 + 10, &TMSGBX_Form::on_cancel);
        break;
    }
    case kStatusRetrieveOverwrite:
        add_button(QStringLiteral("Retrieve"), 4, (w - b) / 2 - b - 10, &TMSGBX_Form::on_retrieve);
        add_button(QStringLiteral("Overwrite"), 2, (w - b) / 2, &TMSGBX_Form::on_overwrite);
        add_button(QStringLiteral("Cancel"), 0, w / 2 + b / 2 + 10, &TMSGBX_Form::on_disconnect);
        break;
    case kStatusStoreDisconnect:
        add_button(QStringLiteral("Store"), 2, w / 2 - b - 10, &TMSGBX_Form::on_overwrite);
        add_button(QStringLiteral("Disconnect"), 0, w / 2 + 10, &TMSGBX_Form::on_disconnect);
        break;
    default:
        break;
    }
    RzLabel1->move((w - lw) / 2, kLabelTop);

    // Centred on the screen.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        move(r.center().x() - w / 2, r.center().y() - h / 2);
    }
}

void TMSGBX_Form::on_cancel()
{
    close();
}

void TMSGBX_Form::on_disconnect()
{
    if (auto& f = status_dialog_seams().go_off_line)
        f();
    close();
}

void TMSGBX_Form::on_overwrite()
{
    log_line(QStringLiteral("Store Table to ORV."));
    if (auto& f = status_dialog_seams().store_open_preset)
        f();
    if (Fm_preset)
        Fm_preset->RzCB_preset->setEnabled(true);
    close();
}

void TMSGBX_Form::on_retrieve()
{
    hide();
    log_line(QStringLiteral("Reverse DSP Table."));
    auto& seams = status_dialog_seams();
    if (seams.set_retrieving)
        seams.set_retrieving(true);
    bool ok = seams.reverse_dsp_table && seams.reverse_dsp_table();
    if (ok) {
        log_line(QStringLiteral("Reverse MCU Table."));
        ok = seams.reverse_mcu_table && seams.reverse_mcu_table();
    }
    if (seams.set_retrieving)
        seams.set_retrieving(false);
    if (ok) {
        log_line(QStringLiteral("Reverse success."));
        if (seams.resume_on_line_after_retrieve)
            seams.resume_on_line_after_retrieve();
    } else {
        log_line(QStringLiteral("Reverse fail."));
        if (seams.go_off_line)
            seams.go_off_line();
    }
    if (Fm_preset)
        Fm_preset->RzCB_preset->setEnabled(true);
    close();
}

void TMSGBX_Form::closeEvent(QCloseEvent* e)
{
    status_dialog_open = 0;
    if (auto& f = status_dialog_seams().clear_last_ack_status)
        f();
    QWidget::closeEvent(e);
}

void TMSGBX_Form::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void rs232_status_dialog(const QString& caption, const QString& message, int type)
{
    if (status_dialog_open && g_dialog) {
        g_dialog->show();
        g_dialog->raise();
        return;
    }
    auto* d = new TMSGBX_Form(nullptr);
    g_dialog = d;
    d->build(caption, message, type);
    d->show();
}

TMSGBX_Form* status_dialog() { return status_dialog_open ? g_dialog.data() : nullptr; }
