#include "core/output_queue.h"

#include "dsp/dsp_output.h"

#include <algorithm>

namespace {
OutputQueue* g_program_queue = nullptr;
}

OutputQueue::OutputQueue(Sender send)
    : timer_(std::make_unique<platform::VclTimer>(nullptr, kIntervalMs, false)),
      send_(send ? std::move(send) : Sender(&send_dsp_parameter))
{
    timer_->setObjectName(QStringLiteral("Tm_dsp_output"));
    timer_->set_handler([this] { tick(); });
}

OutputQueue::~OutputQueue()
{
    if (g_program_queue == this)
        g_program_queue = nullptr;
}

void OutputQueue::queue(int row)
{
    if (std::find(rows_.begin(), rows_.end(), row) == rows_.end())
        rows_.push_back(row);
    timer_->set_enabled(true);
}

void OutputQueue::tick()
{
    // Taken out first: a row queued while sending waits for the next period.
    std::vector<int> sending;
    sending.swap(rows_);
    timer_->set_enabled(false);
    for (int row : sending)
        send_(row);
}

void OutputQueue::renumber(const std::function<int(int)>& map)
{
    std::vector<int> kept;
    kept.reserve(rows_.size());
    for (int row : rows_) {
        const int moved = map(row);
        if (moved >= 0 && std::find(kept.begin(), kept.end(), moved) == kept.end())
            kept.push_back(moved);
    }
    rows_.swap(kept);
    if (rows_.empty())
        timer_->set_enabled(false);
}

void OutputQueue::clear()
{
    rows_.clear();
    timer_->set_enabled(false);
}

OutputQueue* program_output_queue() { return g_program_queue; }
void set_program_output_queue(OutputQueue* queue) { g_program_queue = queue; }

void output_queue_renumber(const std::function<int(int)>& map)
{
    if (g_program_queue)
        g_program_queue->renumber(map);
}
