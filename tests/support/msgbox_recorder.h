#pragma once
// Records every message box shown while it lives and answers from a queue
// (default: OK for OK boxes, Yes for questions).
#include "platform/msgbox.h"

#include <deque>
#include <string>
#include <vector>

class MsgBoxRecorder {
public:
    MsgBoxRecorder() { install(); }
    // Makes this recorder the responder again (after another one took its place).
    void install()
    {
        platform::set_message_box_responder([this](const platform::MsgBoxCall& c) {
            calls.push_back(c);
            if (!answers.empty()) {
                auto a = answers.front();
                answers.pop_front();
                return a;
            }
            return c.buttons == platform::MsgButtons::OK || c.buttons == platform::MsgButtons::OKCancel
                       ? platform::MsgAnswer::OK
                       : platform::MsgAnswer::Yes;
        });
    }
    ~MsgBoxRecorder() { platform::set_message_box_responder({}); }
    MsgBoxRecorder(const MsgBoxRecorder&) = delete;
    MsgBoxRecorder& operator=(const MsgBoxRecorder&) = delete;

    bool saw(const QString& text) const
    {
        for (const auto& c : calls)
            if (c.text == text) return true;
        return false;
    }

    // Every box recorded, one "[caption] text" line each (for failure messages).
    std::string describe() const
    {
        std::string out;
        for (const auto& c : calls)
            out += "[" + c.caption.toStdString() + "] " + c.text.toStdString() + "\n";
        return out;
    }

    std::vector<platform::MsgBoxCall> calls;
    std::deque<platform::MsgAnswer> answers;
};
