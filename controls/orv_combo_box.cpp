// The value combo box (TORVComboBox).
#include "controls/orv_combo_box.h"

#include "platform/debug_log.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {
// The popup items of every control of this kind.
const popup_layout_s kPopupItems{{{"&Copy"}, {"Delete"}, {"&Analog", channel_analog, "VR&", 8}}};
} // namespace

TORVComboBox::TORVComboBox(QWidget* parent) : PanelWidget<QComboBox>(parent)
{
    setObjectName(QStringLiteral("ORVComboBox"));
    setEditable(false);
    build_popup(kPopupItems);
    // activated comes only from user choices, including the entry already shown, so every pick
    // raises the change; setCurrentIndex from code does not emit it.
    connect(this, &QComboBox::activated, this, [this](int) { close_up(); });
}

TORVComboBox::~TORVComboBox() = default;

void TORVComboBox::set_items(const QString& names, const QString& values)
{
    int extra = 0;
    items_ = parse_combo_items(names, values, &extra);
    if (extra > 0)
        platform::debug_log(QStringLiteral("ORVComboBox %1: %2 value(s) beyond the %3 item(s) "
                                           "not used")
                                .arg(control_name)
                                .arg(extra)
                                .arg(items_.size()));
    fill_items();
}

void TORVComboBox::assign_items(const std::vector<combo_s>& items)
{
    // Passing items() itself skips the copy and only refills the list.
    if (&items != &items_) items_ = items;
    fill_items();
}

void TORVComboBox::fill_items()
{
    // Each call appends, so a second call lists every name twice while items_ keeps a single copy.
    for (const combo_s& item : items_) addItem(item.name);
}

void TORVComboBox::select_by_value(float v)
{
    // A value between the entries (a word the processor holds, which the value word's rounding
    // moved by a step; an analogue input) shows the nearest entry, never a stale one.
    int i = find_combo_value(items_, v);
    if (i < 0) i = nearest_combo_value(items_, v);
    // When neither search finds an entry, neither cur_value nor the shown entry changes.
    if (i < 0) return;
    cur_value = v;
    // Blocks the box's own signals, such as currentIndexChanged, while a model value is shown;
    // on_value_changed is not raised here either.
    const QSignalBlocker block(this);
    setCurrentIndex(i);
}

void TORVComboBox::close_up()
{
    const int i = currentIndex();
    // Rows beyond the table, as after a second fill_items, are ignored.
    if (i < 0 || size_t(i) >= items_.size()) return;
    cur_value = items_[size_t(i)].value;
    fire_change();
}

void TORVComboBox::fire_change()
{
    if (on_value_changed) on_value_changed(this);
}

void TORVComboBox::draw_analog_badge()
{
    const int n = row_channel(channel_analog);
    // An unbound row keeps the old badge, and paintEvent hides the badge while the channel is 0.
    if (n == 0) return;
    badge_ = draw_channel_badge(badge_analog_colour, n);
    update();
}

void TORVComboBox::showPopup()
{
    if (drag_auto_) return;
    QComboBox::showPopup();
}

void TORVComboBox::paintEvent(QPaintEvent* e)
{
    QComboBox::paintEvent(e);
    if (badge_.isNull() || row_channel(channel_analog) == 0) return;
    QPainter p(this);
    p.drawImage(1, height() - badge_.height() - 1, badge_);
}

void TORVComboBox::mouse_down(QMouseEvent* e)
{
    if (drag_auto_) return;
    QComboBox::mousePressEvent(e);
}

void TORVComboBox::mouse_move(QMouseEvent* e)
{
    // Moves are forwarded even in automatic drag mode.
    QComboBox::mouseMoveEvent(e);
}

void TORVComboBox::mouse_up(QMouseEvent* e)
{
    if (drag_auto_) return;
    QComboBox::mouseReleaseEvent(e);
}

void TORVComboBox::keyPressEvent(QKeyEvent* e)
{
    if (drag_auto_) return;
    QComboBox::keyPressEvent(e);
}

void TORVComboBox::wheelEvent(QWheelEvent* e)
{
    if (drag_auto_) {
        // The ignored wheel event passes on to the parent widget instead of changing the entry.
        e->ignore();
        return;
    }
    QComboBox::wheelEvent(e);
}
