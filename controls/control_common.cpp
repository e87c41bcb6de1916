#include "controls/control_common.h"

#include "controls/vcl_canvas.h"
#include "core/design_context.h"
#include "core/value_text.h"

#include <QAction>
#include <QKeyEvent>
#include <QActionGroup>
#include <QMenu>
#include <QPainter>

QImage draw_channel_badge(const QColor& colour, int channel)
{
    QImage badge(11, 8, QImage::Format_RGB32);
    badge.fill(colour);
    QPainter p(&badge);
    vcl::rectangle(p, 0, 0, 11, 8, colour, colour);
    const QString text = QString::number(channel);
    const QFont font = vcl::badge_font();
    vcl::text_out(p, 5 - vcl::text_width(font, text) / 2, -1, text, font, vcl::clBlack);
    return badge;
}

ValueEditBox::ValueEditBox(QWidget* parent, control_s control) : QLineEdit(parent), control_(std::move(control))
{
    setObjectName(QStringLiteral("Edit"));
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
    setTextMargins(0, 0, 0, 0);
    connect(this, &QLineEdit::textEdited, this, [this] { typed_ = true; });
}

void ValueEditBox::show_value(const QString& text)
{
    setText(text);
    typed_ = false;
}

void ValueEditBox::apply_text()
{
    const QString typed = text();
    if (typed.isEmpty())
        return;
    float v = text_to_value(typed);
    if (v > control_.max())
        v = control_.max();
    if (v < control_.min())
        v = control_.min();
    control_.apply(v);
}

void ValueEditBox::enter()
{
    if (!control_.operable() || text().isEmpty())
        return;
    apply_text();
    clearFocus();
}

void ValueEditBox::leave()
{
    if (!control_.operable() || !typed_)
        return;
    apply_text();
}

void ValueEditBox::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        enter();
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void ValueEditBox::focusOutEvent(QFocusEvent* e)
{
    leave();
    QLineEdit::focusOutEvent(e);
}

PanelControl::~PanelControl() = default;

const parameterlist* PanelControl::bound_row() const
{
    return rows_ ? rows_->row(para_idx_) : nullptr;
}

void PanelControl::build_popup(QWidget* owner, std::initializer_list<popup_item_s> items)
{
    popup_ = new QMenu(owner);
    popup_->setObjectName(QStringLiteral("PopupMenu1"));
    for (const popup_item_s& item : items) {
        const QString caption = QString::fromLatin1(item.caption);
        if (item.channel_kind == 0) {
            popup_->addAction(caption);
            continue;
        }
        QMenu* sub = popup_->addMenu(caption);
        auto* group = new QActionGroup(sub);
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        QAction* none = sub->addAction(QStringLiteral("None"));
        none->setCheckable(true);
        group->addAction(none);
        for (int n = 1; n <= item.count; ++n) {
            QAction* a = sub->addAction(QString::fromLatin1(item.prefix) + QString::number(n));
            a->setCheckable(true);
            group->addAction(a);
        }
        if (item.channel_kind > 0 && item.channel_kind < int(channel_menus_.size()))
            channel_menus_[size_t(item.channel_kind)] = sub;
    }
}

QAction* PanelControl::popup_item(const QString& caption) const
{
    if (!popup_) return nullptr;
    for (QAction* a : popup_->actions())
        if (a->text() == caption) return a;
    return nullptr;
}

QMenu* PanelControl::channel_menu(channel_kind kind) const
{
    const int k = int(kind);
    return (k > 0 && k < int(channel_menus_.size())) ? channel_menus_[size_t(k)] : nullptr;
}

void PanelControl::set_channel_item(channel_kind kind, int channel)
{
    QMenu* sub = channel_menu(kind);
    if (!sub) return;
    const QList<QAction*> items = sub->actions();
    if (channel < 0 || channel >= items.size()) return;
    for (int i = 0; i < items.size(); ++i) items[i]->setChecked(i == channel);
}

int PanelControl::checked_channel_item(channel_kind kind) const
{
    QMenu* sub = channel_menu(kind);
    if (!sub) return -1;
    const QList<QAction*> items = sub->actions();
    for (int i = 0; i < items.size(); ++i)
        if (items[i]->isChecked()) return i;
    return -1;
}

void PanelControl::set_popup_item_visible(const QString& caption, bool visible)
{
    if (QAction* a = popup_item(caption)) a->setVisible(visible);
}

int PanelControl::row_channel(channel_kind kind) const
{
    const parameterlist* r = bound_row();
    if (!r) return 0;
    switch (kind) {
    case channel_ttl_in: return r->ttl_in_channel;
    case channel_ttl_out: return r->ttl_out_channel;
    case channel_analog: return r->analog_channel;
    }
    return 0;
}

void PanelControl::draw_badge(QPainter& p, channel_kind kind, const QColor& colour, int x,
                               int y) const
{
    const int n = row_channel(kind);
    if (n != 0) p.drawImage(x, y, draw_channel_badge(colour, n));
}

void PanelControl::open_popup(const QPoint& global_pos)
{
    if (popup_) popup_->popup(global_pos);
}
