#pragma once
// The 50 ms output queue of changed DSP parameters. Rows are held by their row number;
// a row already queued is not added again. The first queued row starts the 50 ms
// (enabling a running timer keeps its count); the tick sends every queued row once, in
// queue order, and stops the timer. A row is sent with its value at the moment of sending.
#include "platform/clock_timer.h"

#include <functional>
#include <memory>
#include <vector>

class OutputQueue {
public:
    static constexpr int kIntervalMs = 50;
    using Sender = std::function<void(int row)>;

    // `send` sends one row (the shell's: the send path of dsp/dsp_output.h); empty: rows are
    // dropped when their time comes.
    explicit OutputQueue(Sender send = {});
    ~OutputQueue();
    OutputQueue(const OutputQueue&) = delete;
    OutputQueue& operator=(const OutputQueue&) = delete;

    // Appends `row` unless it waits already, and enables the timer.
    void queue(int row);
    // The timer's expiry: sends each waiting row in order, empties the queue, stops the timer.
    void tick();
    // Gives every waiting row its new number; rows mapped to -1 leave the queue.
    void renumber(const std::function<int(int old_row)>& map);
    // Drops every waiting row without sending and stops the timer.
    void clear();

    // Replaces the sender.
    void set_sender(Sender send) { send_ = std::move(send); }

    const std::vector<int>& rows() const { return rows_; }
    bool empty() const { return rows_.empty(); }
    // Whether `row` waits to be sent.
    bool holds(int row) const;
    // The queue's timer (`Tm_dsp_output`).
    platform::ClockTimer& timer() { return *timer_; }

private:
    std::vector<int> rows_;
    std::unique_ptr<platform::ClockTimer> timer_;
    Sender send_;
};
