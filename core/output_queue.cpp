/*
 * Collects the row numbers of changed DSP parameters and sends them when the 50 ms timer expires.
 * queue adds a row once and enables the timer. tick swaps the list out, stops the timer and calls
 * the sender for each row. renumber and clear keep the list in step with the parameter table when
 * rows move or go.
 */
#include "core/output_queue.h"

#include <algorithm>

OutputQueue::OutputQueue(Sender send)
    : timer_(std::make_unique<platform::ClockTimer>(nullptr, kIntervalMs, false)),
      send_(std::move(send))
{
    timer_->setObjectName(QStringLiteral("Tm_dsp_output"));
    timer_->set_handler([this] { tick(); });
}

OutputQueue::~OutputQueue() = default;

void OutputQueue::queue(int row)
{
    if (std::find(rows_.begin(), rows_.end(), row) == rows_.end())
        rows_.push_back(row);
    timer_->set_enabled(true);
}

bool OutputQueue::holds(int row) const
{
    return std::find(rows_.begin(), rows_.end(), row) != rows_.end();
}

void OutputQueue::tick()
{
    // Taken out first: a row queued while sending waits for the next period.
    std::vector<int> sending;
    sending.swap(rows_);
    timer_->set_enabled(false);
    for (int row : sending)
        if (send_)
            send_(row);
}

void OutputQueue::renumber(const std::function<int(int)>& map)
{
    std::vector<int> kept;
    kept.reserve(rows_.size());
    for (int row : rows_) {
        const int moved = map(row);
        // A row mapped to -1 leaves the queue. Two old rows mapped to one new number stay once, at
        // the place of the first.
        if (moved >= 0 && std::find(kept.begin(), kept.end(), moved) == kept.end())
            kept.push_back(moved);
    }
    rows_.swap(kept);
    // The timer stops only when nothing is left; otherwise it keeps its running count.
    if (rows_.empty())
        timer_->set_enabled(false);
}

void OutputQueue::clear()
{
    rows_.clear();
    timer_->set_enabled(false);
}
