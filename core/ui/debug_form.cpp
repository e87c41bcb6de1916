/*
 * Keeps debug-channel lines in a bounded deque model and shows them in a list view only while the
 * window is visible. While not live the model stores lines silently and reports zero rows, so a
 * hidden window costs no view updates. Showing makes the model live with one reset, scrolls to the
 * end and marks the channel as read; hiding undoes both. Each view becomes its channel's sink when
 * constructed and removes that sink when destroyed.
 */
#include "core/ui/debug_form.h"

#include <QListView>
#include <QVBoxLayout>

DebugLineModel::DebugLineModel(int limit, QObject* parent) : QAbstractListModel(parent), limit_(limit) {}

void DebugLineModel::append(const QString& line)
{
    // Not live: append, then trim to the limit; no row signals are sent, because views see zero
    // rows.
    if (!live_) {
        lines_.push_back(line);
        if (static_cast<int>(lines_.size()) > limit_)
            lines_.pop_front();
        return;
    }
    // Live: the oldest row is removed under its own signals before the insert, so the views follow
    // both changes.
    if (static_cast<int>(lines_.size()) >= limit_) {
        beginRemoveRows({}, 0, 0);
        lines_.pop_front();
        endRemoveRows();
    }
    const int row = static_cast<int>(lines_.size());
    beginInsertRows({}, row, row);
    lines_.push_back(line);
    endInsertRows();
}

void DebugLineModel::clear_lines()
{
    // Reset signals only while live; otherwise the views already show no rows.
    if (live_)
        beginResetModel();
    lines_.clear();
    if (live_)
        endResetModel();
}

void DebugLineModel::set_live(bool live)
{
    if (live == live_)
        return;
    beginResetModel();
    live_ = live;
    endResetModel();
}

int DebugLineModel::rowCount(const QModelIndex& parent) const
{
    // Reporting zero rows while not live makes the reset in set_live the only point where views
    // learn of the whole list.
    return parent.isValid() || !live_ ? 0 : static_cast<int>(lines_.size());
}

QVariant DebugLineModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= static_cast<int>(lines_.size()))
        return {};
    return lines_[static_cast<size_t>(index.row())];
}

DebugLogView::DebugLogView(const QString& name, const QString& caption, platform::DebugChannel channel,
                           QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), channel_(channel)
{
    setObjectName(name);
    setWindowTitle(caption);
    lines_ = new DebugLineModel(kMaxLines, this);
    lines_->append(QStringLiteral("Me_Debug"));
    Me_Debug = new QListView(this);
    Me_Debug->setObjectName(QStringLiteral("Me_Debug"));
    Me_Debug->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Me_Debug->setUniformItemSizes(true);
    Me_Debug->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Me_Debug->setModel(lines_);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(Me_Debug);
    platform::set_debug_sink(channel_, [this](const QString& line) { lines_->append(line); }, false);
}

DebugLogView::~DebugLogView()
{
    platform::set_debug_sink(channel_, {});
}

QString DebugLogView::text() const
{
    QStringList all;
    for (int i = 0; i < line_count(); ++i)
        all << line(i);
    return all.join(QLatin1Char('\n'));
}

void DebugLogView::showEvent(QShowEvent* e)
{
    lines_->set_live(true);
    Me_Debug->scrollToBottom();
    // The channel counts as read only while the window shows, so the long dumps reach the memo
    // then.
    platform::set_debug_sink_reads(channel_, true);
    QWidget::showEvent(e);
}

void DebugLogView::hideEvent(QHideEvent* e)
{
    platform::set_debug_sink_reads(channel_, false);
    lines_->set_live(false);
    QWidget::hideEvent(e);
}

TDebugForm::TDebugForm(QWidget* parent)
    : DebugLogView(QStringLiteral("DebugForm"), QStringLiteral("Debug View"), platform::DebugChannel::DebugView, parent)
{
}

TDebugForm1::TDebugForm1(QWidget* parent)
    : DebugLogView(QStringLiteral("DebugForm1"), QStringLiteral("DebugForm1"), platform::DebugChannel::DebugView1,
                   parent)
{
}
