#pragma once
// Message boxes of the program. Every box is also written to the debug log as
// "msgbox [caption] text". Tests install a responder that records and answers boxes; when
// the environment variable TESSALY_AUTO_ANSWER is set (and no responder is installed) every
// box is answered with its default button without showing, and the answer is logged.
#include <QString>
#include <functional>

class QWidget;

namespace platform {

enum class MsgIcon { None, Stop, Warning, Information, Question };
enum class MsgButtons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel };
enum class MsgAnswer { OK, Cancel, Yes, No, Retry };

struct MsgBoxCall {
    QString caption;
    QString text;
    MsgIcon icon;
    MsgButtons buttons;
};

using MsgResponder = std::function<MsgAnswer(const MsgBoxCall&)>;

// The answer of a box's default (first) button: OK, Yes or Retry.
MsgAnswer default_answer(MsgButtons buttons);
QString answer_name(MsgAnswer answer);

// Shows a modal box (or asks the installed responder) and returns the answer. The box opens
// centred on `parent`, else on the active window, else on the screen; the window that was
// active is made active again when the box is answered.
MsgAnswer message_box(const QString& caption, const QString& text,
                      MsgIcon icon = MsgIcon::None, MsgButtons buttons = MsgButtons::OK,
                      QWidget* parent = nullptr);

// Installs a responder in place of real boxes; an empty function restores real boxes.
void set_message_box_responder(MsgResponder responder);
bool has_message_box_responder();

} // namespace platform
