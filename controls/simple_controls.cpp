/*
 * Implements the thin wrapper controls. Most only set an object name. TPanLabel sizes itself from
 * an inner label and hands mouse events to its callbacks. TNewBar reports mouse events to its
 * callbacks before the scroll bar's own handling and opens a one-item popup on a context-menu
 * request.
 */
#include "controls/simple_controls.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

// ---- TPanLabel -----------------------------------------------------------------------------

TPanLabel::TPanLabel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanLabel"));
    label_ = new QLabel(QStringLiteral("Label"), this);
    label_->setObjectName(QStringLiteral("Label"));
    // Mouse events pass through the inner label so that the outer widget's handlers, and its
    // callbacks, receive them.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label_->adjustSize();
    label_->move(0, 0);
    // The first size always follows the inner label, whatever AutoSize is.
    resize(label_->size());
}

void TPanLabel::follow_label()
{
    label_->adjustSize();
    // Without AutoSize, the outer widget keeps its size while the inner label still resizes, so a
    // longer caption can be clipped.
    if (auto_size_) resize(label_->size());
}

void TPanLabel::SetCaption(const QString& text)
{
    if (text != caption_) caption_ = text;
    label_->setText(text);
    follow_label();
}

void TPanLabel::SetAutoSize(bool on)
{
    auto_size_ = on;
    follow_label();
}

void TPanLabel::SetFont(const QFont& f)
{
    setFont(f);
    label_->setFont(f);
    follow_label();
}

void TPanLabel::SetColor(const QColor& c)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, c);
    setPalette(pal);
    // Without auto-fill the palette's Window colour would not be painted behind the label.
    setAutoFillBackground(true);
}

void TPanLabel::mousePressEvent(QMouseEvent* e)
{
    // Only the callback runs; with none set, a press does nothing here.
    if (OnMouseDown) OnMouseDown(this, e);
}

void TPanLabel::mouseMoveEvent(QMouseEvent* e)
{
    if (OnMouseMove) OnMouseMove(this, e);
}

void TPanLabel::mouseReleaseEvent(QMouseEvent* e)
{
    if (OnMouseUp) OnMouseUp(this, e);
}

// ---- buttons, check box, edit, combo -------------------------------------------------------

TBRIX_Button::TBRIX_Button(QWidget* parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("BRIX_Button"));
}

TBrixCheckBox::TBrixCheckBox(QWidget* parent) : QCheckBox(parent)
{
    setObjectName(QStringLiteral("BrixCheckBox"));
}

Tleve_button::Tleve_button(QWidget* parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("leve_button"));
}

TBrixEdit::TBrixEdit(QWidget* parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("BrixEdit"));
}

TBrixComboBox::TBrixComboBox(QWidget* parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("BrixComboBox"));
}

// ---- TNewBar -------------------------------------------------------------------------------

TNewBar::TNewBar(QWidget* parent) : QScrollBar(parent)
{
    setObjectName(QStringLiteral("NewBar"));
    popup_ = new QMenu(this);
    // The menu is a child of the bar, so it is deleted with the bar.
    popup_->addAction(QStringLiteral("&Copy"));
}

void TNewBar::mousePressEvent(QMouseEvent* e)
{
    if (OnMouseDown) OnMouseDown(this, e);
    // The callback sees the press before the scroll bar moves, so it reads the value as it was
    // before the press.
    QScrollBar::mousePressEvent(e);
}

void TNewBar::mouseMoveEvent(QMouseEvent* e)
{
    if (OnMouseMove) OnMouseMove(this, e);
    QScrollBar::mouseMoveEvent(e);
}

void TNewBar::mouseReleaseEvent(QMouseEvent* e)
{
    if (OnMouseUp) OnMouseUp(this, e);
    QScrollBar::mouseReleaseEvent(e);
}

void TNewBar::contextMenuEvent(QContextMenuEvent* e)
{
    // The menu opens at the click's screen position, and the event is not passed on to the base
    // class.
    popup_->popup(e->globalPos());
}
