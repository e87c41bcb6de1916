// The status dialog (TMSGBX_Form) through which the link asks its questions.
#include "app/msgbx_form.h"

#include "core/build_config.h"
#include "core/ui/dialog_keys.h"
#include "platform/style_icons.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {
constexpr int kLabelFontPixels = 13;
// Added to the label's height: a label 30 high gives h = 105, so the buttons (25 high, 20 from the
// bottom) start at 60, 20 below the label that ends at 40.
constexpr int kExtraHeight = 75;
constexpr int kWidthType1 = 305;
constexpr int kWidthOther = 210;
constexpr int kLabelMargin = 40;
constexpr int kButtonBottom = 20;
constexpr int kLabelTop = 10;

// ImageList1: 0 Cancel/Disconnect, 2 Overwrite/Store, 4 Retrieve.
QIcon glyph(QWidget* w, int image)
{
    // Any other image number gives an empty icon.
    switch (image) {
    case 0: return platform::style_icon(w->style(), QStyle::SP_DialogCancelButton);
    case 2: return platform::style_icon(w->style(), QStyle::SP_ArrowUp);
    case 4: return platform::style_icon(w->style(), QStyle::SP_ArrowDown);
    default: return {};
    }
}
} // namespace

TMSGBX_Form::TMSGBX_Form(StatusDialogOwner& host, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      host_(host)
{
    setObjectName(QStringLiteral("MSGBX_Form"));
    // Closing frees the dialog later, which clears the owner's QPointer; the open flag is set
    // here, before build runs.
    setAttribute(Qt::WA_DeleteOnClose);
    host_.status_dialog_open = 1;
    RzLabel1 = new QLabel(this);
    RzLabel1->setObjectName(QStringLiteral("RzLabel1"));
    QFont f = RzLabel1->font();
    f.setPixelSize(kLabelFontPixels);
    RzLabel1->setFont(f);
    // No default button: Enter presses the button that has the focus; Escape closes the
    // dialog (keyPressEvent).
    keys_ = new DialogKeys(*this, nullptr, nullptr);
}

TMSGBX_Form::~TMSGBX_Form()
{
    // A dialog freed after a newer one opened leaves the newer one's state alone.
    if (TMSGBX_Form* open = host_.status_dialog(); open && open != this)
        return;
    // Also reached when the owner deletes a dialog that never went through closeEvent.
    host_.status_dialog_open = 0;
}

QPushButton* TMSGBX_Form::add_button(const QString& caption, int image, int left, void (TMSGBX_Form::*handler)())
{
    auto* b = new QPushButton(caption, this);
    b->setObjectName(caption + QStringLiteral("_Btn"));
    if (image >= 0)
        b->setIcon(glyph(this, image));
    // Uses the dialog's height, so build must fix the size before it adds any button.
    b->setGeometry(left, height() - kButtonHeight - kButtonBottom, kButtonWidth, kButtonHeight);
    connect(b, &QPushButton::clicked, this, handler);
    b->show();
    return b;
}

void TMSGBX_Form::build(const QString& caption, const QString& message, int type)
{
    type_ = type;
    setWindowTitle(caption);
    RzLabel1->setText(message);
    RzLabel1->adjustSize();
    const int lw = RzLabel1->width();
    const int h = RzLabel1->height() + kExtraHeight;
    // The three-button set needs the wider box. For a label 250 wide and type 0, 210 - 40 < 250,
    // so w becomes 290.
    int w = type == kStatusRetrieveOverwrite ? kWidthType1 : kWidthOther;
    if (w - kLabelMargin < lw)
        w = lw + kLabelMargin;
    setFixedSize(w, h);

    const int b = kButtonWidth;
    switch (type) {
    // The focus starts on "Cancel", which changes nothing in the design, where there is one
    // (else on the first button).
    case kStatusCancelDisconnect: {
        QPushButton* d = add_button(QStringLiteral("Disconnect"), 0, w / 2 - b - 10, &TMSGBX_Form::on_disconnect);
        // Disconnect stays greyed while the program is off line.
        d->setEnabled(host_.seams().device_on_line());
        keys_->set_first_field(add_button(QStringLiteral("Cancel"), -1, w / 2 + 10, &TMSGBX_Form::on_cancel));
        break;
    }
    case kStatusRetrieveOverwrite:
        // With w = 305 and b = 90 the buttons sit at 7, 107 and 207, the last ending at 297.
        add_button(QStringLiteral("Retrieve"), 4, (w - b) / 2 - b - 10, &TMSGBX_Form::on_retrieve);
        add_button(QStringLiteral("Overwrite"), 2, (w - b) / 2, &TMSGBX_Form::on_overwrite);
        // This Cancel goes off line, like Disconnect.
        keys_->set_first_field(
            add_button(QStringLiteral("Cancel"), 0, w / 2 + b / 2 + 10, &TMSGBX_Form::on_disconnect));
        break;
    // No first field is set here, so focus starts on the first button.
    case kStatusStoreDisconnect:
        add_button(QStringLiteral("Store"), 2, w / 2 - b - 10, &TMSGBX_Form::on_overwrite);
        add_button(QStringLiteral("Disconnect"), 0, w / 2 + 10, &TMSGBX_Form::on_disconnect);
        break;
    // An unknown type shows the message with no buttons; type_ still keeps it.
    default:
        break;
    }
    RzLabel1->move((w - lw) / 2, kLabelTop);

    // Centred on the screen.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        // Without a primary screen the dialog keeps its default position.
        move(r.center().x() - w / 2, r.center().y() - h / 2);
    }
}

void TMSGBX_Form::on_cancel()
{
    decided_ = true;
    close();
}

void TMSGBX_Form::on_disconnect()
{
    decided_ = true;
    host_.seams().go_off_line();
    close();
}

void TMSGBX_Form::on_overwrite()
{
    decided_ = true;
    emit host_.log_line(QStringLiteral("Store Table to %1.").arg(QLatin1String(build::edition_name())));
    host_.seams().store_open_preset();
    emit host_.preset_selector_released();
    close();
}

void TMSGBX_Form::on_retrieve()
{
    decided_ = true;
    // decided_ is already set, so the close at the end does not go off line a second time. Hiding
    // keeps the box out of view during the rebuild.
    hide();
    emit host_.log_line(QStringLiteral("Reverse DSP Table."));
    StatusDialogHooks& seams = host_.seams();
    seams.set_retrieving(true);
    bool ok = seams.reverse_dsp_table();
    if (ok) {
        emit host_.log_line(QStringLiteral("Reverse MCU Table."));
        // The MCU table is rebuilt only after the DSP table succeeded.
        ok = seams.reverse_mcu_table();
    }
    // Cleared on success and failure alike, before either outcome is logged.
    seams.set_retrieving(false);
    if (ok) {
        emit host_.log_line(QStringLiteral("Reverse success."));
        seams.resume_on_line_after_retrieve();
    } else {
        emit host_.log_line(QStringLiteral("Reverse fail."));
        seams.go_off_line();
    }
    emit host_.preset_selector_released();
    close();
}

void TMSGBX_Form::closeEvent(QCloseEvent* e)
{
    // The offer closed without a choice (Escape, the window manager): Cancel, so the link
    // is not left open with the processor's preset undecided.
    if (type_ == kStatusRetrieveOverwrite && !decided_) {
        decided_ = true;
        host_.seams().go_off_line();
    }
    // Cleared at once, so status_dialog() returns null even before the deferred delete runs.
    host_.status_dialog_open = 0;
    host_.seams().clear_last_ack_status();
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

StatusDialogOwner::~StatusDialogOwner()
{
    delete dialog_.data();
}

void StatusDialogOwner::rs232_status_dialog(const QString& caption, const QString& message, int type)
{
    // A stale flag with its dialog already freed falls through and makes a new dialog.
    if (status_dialog_open && dialog_) {
        dialog_->show();
        dialog_->raise();
        return;
    }
    // Made without a parent, so it is a top-level window that the owner frees.
    auto* d = new TMSGBX_Form(*this, nullptr);
    dialog_ = d;
    // Built before dialog_made, so the shell translates the final caption, message and buttons.
    d->build(caption, message, type);
    emit dialog_made(d);
    d->show();
}

TMSGBX_Form* StatusDialogOwner::status_dialog() const { return status_dialog_open ? dialog_.data() : nullptr; }
