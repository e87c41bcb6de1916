/*
 * Shared parts of panel controls: the channel badge, a numeric edit box that applies typed values
 * through its control, and one popup menu for each popup layout, used by every control of that
 * layout. Each control keeps its own item state (presence, visibility, enabled, checks, channel
 * counts and handlers) in popup_state_. fill_shared copies that state into the shared menu and
 * makes the control the target before the menu is returned or opened. read_back copies later
 * changes made on the menu's actions back to the target, and handlers reach the control only
 * through target, which a dying control clears. A post routine deletes the menus before the
 * application object goes.
 */
#include "controls/control_common.h"

#include "controls/canvas_rules.h"
#include "core/design_context.h"
#include "core/value_text.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <map>
#include <memory>

QImage draw_channel_badge(const QColor& colour, int channel)
{
    // An 11 x 8 badge; the number is centred about x 5 and lifted one pixel by y -1. An 8-pixel
    // text starts at x 1.
    QImage badge(11, 8, QImage::Format_RGB32);
    badge.fill(colour);
    QPainter p(&badge);
    canvas::rectangle(p, 0, 0, 11, 8, colour, colour);
    const QString text = QString::number(channel);
    const QFont font = canvas::badge_font();
    canvas::text_out(p, 5 - canvas::text_width(font, text) / 2, -1, text, font, canvas::clBlack);
    return badge;
}

ValueEditBox::ValueEditBox(QWidget* parent, control_s control) : QLineEdit(parent), control_(std::move(control))
{
    setObjectName(QStringLiteral("Edit"));
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
    setTextMargins(0, 0, 0, 0);
    // textEdited fires only for user edits, not for setText, so typed_ marks real typing.
    connect(this, &QLineEdit::textEdited, this, [this] { typed_ = true; });
}

void ValueEditBox::show_value(const QString& text)
{
    shown_ = text;
    setText(text);
    // Shown text counts as untyped, so leaving the box does not apply it.
    typed_ = false;
}

void ValueEditBox::apply_text()
{
    const QString typed = text();
    // An empty box is not applied; it gets the last shown value back.
    if (typed.isEmpty()) {
        show_value(shown_);
        return;
    }
    float v = text_to_value(typed);
    // Clamped to max first and then min, so a value beyond either bound is applied as that bound.
    if (v > control_.max())
        v = control_.max();
    if (v < control_.min())
        v = control_.min();
    control_.apply(v);
}

void ValueEditBox::enter()
{
    // An inert control ignores Enter and keeps the text.
    if (!control_.operable())
        return;
    if (text().isEmpty()) {
        show_value(shown_);
        return;
    }
    apply_text();
    clearFocus();
}

void ValueEditBox::leave()
{
    // Leaving applies only text the user typed since the last show_value.
    if (!control_.operable() || !typed_)
        return;
    apply_text();
}

void ValueEditBox::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        enter();
        // Accepted so that Enter is not passed on to the parent widget.
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void ValueEditBox::focusOutEvent(QFocusEvent* e)
{
    // Applied before the base class handles the focus loss.
    leave();
    QLineEdit::focusOutEvent(e);
}

namespace {

// The menu that every control of one kind shares, with the control it is filled for.
struct shared_popup_s {
    QMenu* menu = nullptr;
    std::vector<QAction*> top;                    // per item: the action, a submenu's menu action
    std::vector<QMenu*> subs;                     // per item: the submenu, or null
    std::vector<std::vector<QAction*>> sub_items; // per submenu: "None" and every channel item
    // The control the menu is filled for; every handler reaches a control only through this.
    PanelControl* target = nullptr;
    // Set while fill_shared writes the actions, so the changed signals this causes are not read
    // back.
    bool filling = false;
};

std::map<const popup_layout_s*, std::unique_ptr<shared_popup_s>>& shared_popups()
{
    // Keyed by the layout's address, so a layout must stay at its place while its menu exists.
    static std::map<const popup_layout_s*, std::unique_ptr<shared_popup_s>> menus;
    return menus;
}

// The shared menus go before the application object that their widgets need.
void free_shared_popups()
{
    for (auto& [layout, sp] : shared_popups())
        delete sp->menu;
    shared_popups().clear();
}

// What a change of the shared menu's items (made through the menu while it is filled for a
// control) means for that control's items.
void read_back(shared_popup_s& sp, size_t i)
{
    // Changes made during a fill come from the control's own state, and without a target there is
    // nothing to update.
    if (sp.filling || !sp.target)
        return;
    popup_item_state_s& st = sp.target->popup_state()[i];
    const QAction* a = sp.top[i];
    st.visible = a->isVisible();
    st.enabled = a->isEnabled();
    if (!sp.subs[i]) {
        st.checkable = a->isCheckable();
        st.checked = a->isChecked();
        return;
    }
    // The checked position is taken from the submenu's current action list; fill_shared keeps that
    // list a leading part of sub_items, so position k is item k, with 0 meaning "None".
    st.checked_item = -1;
    const QList<QAction*> shown = sp.subs[i]->actions();
    for (qsizetype k = 0; k < shown.size(); ++k)
        if (shown[k]->isChecked()) {
            st.checked_item = static_cast<int>(k);
            break;
        }
}

shared_popup_s& build_shared(const popup_layout_s& layout)
{
    // operator[] inserts an empty slot on the first request, so the size is 1 only when the first
    // layout is added, and the post routine is registered once.
    auto& slot = shared_popups()[&layout];
    if (slot)
        return *slot;
    if (shared_popups().size() == 1)
        qAddPostRoutine(free_shared_popups);
    slot = std::make_unique<shared_popup_s>();
    shared_popup_s& sp = *slot;
    // Handlers capture this pointer, which stays valid because the struct is held by unique_ptr
    // and never moved.
    shared_popup_s* self = &sp;
    sp.menu = new QMenu;
    sp.menu->setObjectName(QStringLiteral("PopupMenu1"));
    // The handlers' context: a menu cuts every connection of an action to itself when the
    // action is taken out, which a fill for a control that lacks the item does.
    QObject* const hub = new QObject(sp.menu);
    QObject::connect(sp.menu, &QMenu::aboutToShow, hub, [self] {
        if (self->target)
            self->target->popup_opening();
    });
    for (size_t i = 0; i < layout.items.size(); ++i) {
        const popup_item_s& item = layout.items[i];
        const QString caption = QString::fromLatin1(item.caption);
        std::vector<QAction*> items;
        QMenu* sub = nullptr;
        QAction* top = nullptr;
        // Channel kind 0 is a plain item, reported as item -1.
        if (item.channel_kind == 0) {
            top = new QAction(caption, sp.menu);
            QObject::connect(top, &QAction::triggered, hub, [self, i] {
                if (self->target)
                    self->target->popup_clicked(static_cast<int>(i), -1);
            });
        } else {
            sub = new QMenu(caption, sp.menu);
            top = sub->menuAction();
            auto* group = new QActionGroup(sub);
            // At most one channel is checked, and none may be.
            group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
            // count + 1 actions: "None", then the prefix with 1..count, for example "None",
            // "Ch1".."Ch4" for count 4 and prefix "Ch".
            for (int n = 0; n <= item.count; ++n) {
                auto* a = new QAction(n == 0 ? QStringLiteral("None")
                                             : QString::fromLatin1(item.prefix) + QString::number(n),
                                      sub);
                a->setCheckable(true);
                group->addAction(a);
                QObject::connect(a, &QAction::changed, hub, [self, i] { read_back(*self, i); });
                QObject::connect(a, &QAction::triggered, hub, [self, i, n] {
                    if (self->target)
                        self->target->popup_clicked(static_cast<int>(i), n);
                });
                items.push_back(a);
            }
        }
        // Also connected for a submenu's menu action, so changes to its visibility and enabled
        // state are read back.
        QObject::connect(top, &QAction::changed, hub, [self, i] { read_back(*self, i); });
        sp.top.push_back(top);
        sp.subs.push_back(sub);
        sp.sub_items.push_back(std::move(items));
    }
    return sp;
}

// Makes a widget's action list `want` (nothing changes when it already is).
void set_actions(QWidget* w, const QList<QAction*>& want)
{
    // Equal lists are left alone, so refilling for the same control does not rebuild the menu.
    if (w->actions() == want)
        return;
    // Removing does not delete the actions; they stay children of the shared menu for controls
    // that have them.
    for (QAction* a : w->actions())
        w->removeAction(a);
    w->addActions(want);
}

// The shared menu of a control's kind, filled with the control's items.
shared_popup_s* fill_shared(PanelControl* pc)
{
    const popup_layout_s* layout = pc->popup_layout();
    if (!layout)
        return nullptr;
    shared_popup_s& sp = build_shared(*layout);
    sp.filling = true;
    sp.target = pc;
    const std::vector<popup_item_state_s>& state = pc->popup_state();
    QList<QAction*> top;
    for (size_t i = 0; i < state.size(); ++i)
        if (state[i].present)
            top << sp.top[i];
    set_actions(sp.menu, top);
    for (size_t i = 0; i < state.size(); ++i) {
        const popup_item_state_s& st = state[i];
        QAction* a = sp.top[i];
        a->setVisible(st.visible);
        a->setEnabled(st.enabled);
        if (!sp.subs[i]) {
            a->setCheckable(st.checkable);
            a->setChecked(st.checked);
            continue;
        }
        const std::vector<QAction*>& all = sp.sub_items[i];
        // Example: a layout count of 4 cut to 2 keeps "None", "Ch1" and "Ch2".
        const int kept = std::min(static_cast<int>(all.size()), st.count + 1);
        set_actions(sp.subs[i], QList<QAction*>(all.begin(), all.begin() + kept));
        for (int k = 0; k < static_cast<int>(all.size()); ++k)
            all[static_cast<size_t>(k)]->setChecked(k == st.checked_item && k < kept);
    }
    // The target stays set after the fill, so later clicks and changes go to this control.
    sp.filling = false;
    return &sp;
}

} // namespace

PanelControl::~PanelControl()
{
    // A control without a layout was never a target.
    if (!popup_layout_)
        return;
    auto& menus = shared_popups();
    const auto it = menus.find(popup_layout_);
    // The menu is only let go when this control is its current target, leaving another control's
    // fill in place.
    if (it != menus.end() && it->second->target == this)
        it->second->target = nullptr;
}


const parameterlist* PanelControl::bound_row() const
{
    // No row list gives no row; the row lookup itself may also give null.
    return rows_ ? rows_->row(para_idx_) : nullptr;
}

void PanelControl::build_popup(const popup_layout_s& layout)
{
    popup_layout_ = &layout;
    // Every item's channel count is reset to the layout's count; earlier cuts are undone.
    popup_state_.resize(layout.items.size());
    for (size_t i = 0; i < layout.items.size(); ++i)
        popup_state_[i].count = layout.items[i].count;
}

int PanelControl::popup_index(const QString& caption) const
{
    if (!popup_layout_)
        return -1;
    for (size_t i = 0; i < popup_layout_->items.size(); ++i)
        if (caption == QLatin1String(popup_layout_->items[i].caption))
            return static_cast<int>(i);
    return -1;
}

int PanelControl::channel_index(channel_kind kind) const
{
    // Kind 0 stands for plain items, so it never names a channel menu.
    if (!popup_layout_ || int(kind) == 0)
        return -1;
    for (size_t i = 0; i < popup_layout_->items.size(); ++i)
        if (popup_layout_->items[i].channel_kind == int(kind))
            return static_cast<int>(i);
    return -1;
}

void PanelControl::popup_clicked(int index, int item)
{
    if (index < 0 || index >= static_cast<int>(popup_state_.size()))
        return;
    // A copy: the handler may change the control's items.
    const popup_item_state_s st = popup_state_[static_cast<size_t>(index)];
    // A negative item means the plain item itself; otherwise the item's channel handler gets the
    // item number.
    if (item < 0) {
        if (st.clicked)
            st.clicked();
    } else if (st.item_clicked) {
        st.item_clicked(item);
    }
}

QMenu* PanelControl::popup_menu() const
{
    // const_cast because filling makes this control the menu's target.
    shared_popup_s* sp = fill_shared(const_cast<PanelControl*>(this));
    return sp ? sp->menu : nullptr;
}

QAction* PanelControl::popup_item(const QString& caption) const
{
    const int i = popup_index(caption);
    // An item the control lacks gives null, without filling the menu.
    if (i < 0 || !popup_state_[static_cast<size_t>(i)].present)
        return nullptr;
    shared_popup_s* sp = fill_shared(const_cast<PanelControl*>(this));
    return sp ? sp->top[static_cast<size_t>(i)] : nullptr;
}

QMenu* PanelControl::channel_menu(channel_kind kind) const
{
    const int i = channel_index(kind);
    if (i < 0)
        return nullptr;
    shared_popup_s* sp = fill_shared(const_cast<PanelControl*>(this));
    return sp ? sp->subs[static_cast<size_t>(i)] : nullptr;
}

void PanelControl::set_channel_item(channel_kind kind, int channel)
{
    const int i = channel_index(kind);
    // 0 checks "None"; a channel beyond the current count is ignored and the old check stays.
    if (i < 0 || channel < 0 || channel > popup_state_[static_cast<size_t>(i)].count)
        return;
    popup_state_[static_cast<size_t>(i)].checked_item = channel;
}

void PanelControl::set_channel_checked_item(channel_kind kind, int item)
{
    const int i = channel_index(kind);
    if (i < 0)
        return;
    popup_item_state_s& st = popup_state_[static_cast<size_t>(i)];
    // Unlike set_channel_item, an item out of range clears the check.
    st.checked_item = item >= 0 && item <= st.count ? item : -1;
}

int PanelControl::checked_channel_item(channel_kind kind) const
{
    const int i = channel_index(kind);
    return i < 0 ? -1 : popup_state_[static_cast<size_t>(i)].checked_item;
}

int PanelControl::channel_item_count(channel_kind kind) const
{
    const int i = channel_index(kind);
    // One more than the count, for "None".
    return i < 0 ? 0 : popup_state_[static_cast<size_t>(i)].count + 1;
}

void PanelControl::cut_channel_items(channel_kind kind, int channels)
{
    const int i = channel_index(kind);
    if (i < 0)
        return;
    popup_item_state_s& st = popup_state_[static_cast<size_t>(i)];
    // The count can only shrink. Example: with count 8, channels 12 keeps 8, and channels 3 gives
    // 3 and unchecks an item 5.
    st.count = std::clamp(channels, 0, st.count);
    if (st.checked_item > st.count)
        st.checked_item = -1;
}

void PanelControl::set_channel_menu_visible(channel_kind kind, bool visible)
{
    const int i = channel_index(kind);
    if (i >= 0)
        popup_state_[static_cast<size_t>(i)].visible = visible;
}

void PanelControl::remove_channel_menu(channel_kind kind)
{
    const int i = channel_index(kind);
    if (i >= 0)
        popup_state_[static_cast<size_t>(i)].present = false;
}

bool PanelControl::channel_menu_visible(channel_kind kind) const
{
    const int i = channel_index(kind);
    return i >= 0 && popup_state_[static_cast<size_t>(i)].present && popup_state_[static_cast<size_t>(i)].visible;
}

void PanelControl::on_channel_item(channel_kind kind, std::function<void(int item)> clicked)
{
    const int i = channel_index(kind);
    if (i >= 0)
        popup_state_[static_cast<size_t>(i)].item_clicked = std::move(clicked);
}

void PanelControl::set_popup_item_visible(const QString& caption, bool visible)
{
    const int i = popup_index(caption);
    if (i >= 0 && popup_state_[static_cast<size_t>(i)].present)
        popup_state_[static_cast<size_t>(i)].visible = visible;
}

bool PanelControl::popup_item_visible(const QString& caption) const
{
    const int i = popup_index(caption);
    return i >= 0 && popup_state_[static_cast<size_t>(i)].present && popup_state_[static_cast<size_t>(i)].visible;
}

void PanelControl::set_popup_item_check(const QString& caption, bool checkable, bool checked)
{
    const int i = popup_index(caption);
    if (i < 0)
        return;
    popup_item_state_s& st = popup_state_[static_cast<size_t>(i)];
    st.checkable = checkable;
    // A non-checkable item is stored unchecked whatever was asked.
    st.checked = checkable && checked;
}

void PanelControl::set_popup_item_checked(const QString& caption, bool checked)
{
    const int i = popup_index(caption);
    // Only checkable items take a new check.
    if (i >= 0 && popup_state_[static_cast<size_t>(i)].checkable)
        popup_state_[static_cast<size_t>(i)].checked = checked;
}

bool PanelControl::popup_item_checked(const QString& caption) const
{
    const int i = popup_index(caption);
    return i >= 0 && popup_state_[static_cast<size_t>(i)].checked;
}

void PanelControl::on_popup_item(const QString& caption, std::function<void()> clicked)
{
    const int i = popup_index(caption);
    if (i >= 0)
        popup_state_[static_cast<size_t>(i)].clicked = std::move(clicked);
}

int PanelControl::row_channel(channel_kind kind) const
{
    const parameterlist* r = bound_row();
    // No bound row counts as channel 0.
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
    // Channel 0 draws no badge.
    if (n != 0) p.drawImage(x, y, draw_channel_badge(colour, n));
}

void PanelControl::open_popup(const QPoint& global_pos)
{
    // Filled for this control first, so the menu shows its items and clicks come back to it.
    if (shared_popup_s* sp = fill_shared(this))
        sp->menu->popup(global_pos);
}
