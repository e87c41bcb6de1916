#pragma once
// The two hidden debug views: stay-on-top windows whose memo `Me_Debug` collects diagnostic
// lines for the whole run. Each is the sink of one debug-log channel while it lives; neither
// is ever shown by the program. They differ only in object name, caption and channel.
//
// The lines are kept in a bounded list; the memo is a list view over it that lays out only
// the lines in sight, and only while the window shows. While it shows, the channel counts as
// read, so the long dumps are written into it as well.
#include "platform/debug_log.h"

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <deque>

class QListView;

// The lines of a debug view, oldest first, at most `limit` of them. While not live it keeps
// lines without telling any view; going live resets the views that show it.
class DebugLineModel : public QAbstractListModel {
    Q_OBJECT
public:
    DebugLineModel(int limit, QObject* parent);

    void append(const QString& line);
    void clear_lines();
    void set_live(bool live);

    int line_count() const { return static_cast<int>(lines_.size()); }
    const QString& line(int i) const { return lines_[static_cast<size_t>(i)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::deque<QString> lines_;
    int limit_;
    bool live_ = false;
};

class DebugLogView : public QWidget {
    Q_OBJECT
public:
    // Lines kept in the memo; older lines are dropped (the log file keeps everything).
    static constexpr int kMaxLines = 20000;

    // Stops being the channel's sink.
    ~DebugLogView() override;

    // The memo's lines, oldest first (the first is "Me_Debug" until the memo is cleared).
    int line_count() const { return lines_->line_count(); }
    QString line(int i) const { return lines_->line(i); }
    QString last_line() const { return line_count() > 0 ? lines_->line(line_count() - 1) : QString(); }
    // Every line, each ended by a line break but the last.
    QString text() const;
    // Empties the memo.
    void clear_lines() { lines_->clear_lines(); }

    QListView* Me_Debug;

protected:
    DebugLogView(const QString& name, const QString& caption, platform::DebugChannel channel, QWidget* parent);
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    platform::DebugChannel channel_;
    DebugLineModel* lines_;
};

// "Debug View" (the shell's `DebugForm`): the sink of the channel DebugView.
class TDebugForm : public DebugLogView {
    Q_OBJECT
public:
    explicit TDebugForm(QWidget* parent = nullptr);
};

// "DebugForm1" (the shell's `DebugForm1`): the sink of the channel DebugView1; a compile
// empties it first, so it holds that compile's hash dump.
class TDebugForm1 : public DebugLogView {
    Q_OBJECT
public:
    explicit TDebugForm1(QWidget* parent = nullptr);
};
