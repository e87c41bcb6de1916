#pragma once
// Message boxes and the file, colour and print dialogs of the program. Every box is also
// written to the debug log as "msgbox [caption] text". Tests install a responder that records
// and answers boxes; when the environment variable TESSALY_AUTO_ANSWER is set (and no
// responder is installed) every box is answered with its default button without showing, and
// the answer is logged.
//
// Where a box or a dialog stands is decided here, never by a caller: above every window of the
// program that shows at that moment, those that stay on top (the log-in dialog, the store
// window, VR Calibration, the tool palette ...) included, so that its buttons take the user's
// clicks. While such a window shows, the box is kept on top itself and belongs, for the window
// system, to that window (above which window managers keep it); a box shown while no window of
// this process shows (a second start's) is kept on top of the windows already there. A window
// that stays on top and shows while a box waits for its answer (a status dialog a link event
// opens) does not cover it: the box then stands above that window in the same way, checked
// again once the window manager has mapped that window. Input meant for a box that the program
// took back (MsgBoxWithdrawal) does not answer the box that follows it: a box that shows within
// two seconds of such a withdrawal takes no click or key until it has shown for a second.
#include <QString>
#include <functional>

class QColor;
class QPrinter;
class QWidget;

namespace platform {

enum class MsgIcon { None, Stop, Warning, Information, Question };
enum class MsgButtons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel };
// Withdrawn: the program took the box back before it was answered (MsgBoxWithdrawal).
enum class MsgAnswer { OK, Cancel, Yes, No, Retry, Withdrawn };

// A box the program may take back while it shows, when what it asks about has ended by itself:
// withdraw() closes it and its message_box returns MsgAnswer::Withdrawn, whatever is pressed
// afterwards. Withdrawn before the box is asked, the box does not show. The box's caller owns it.
class MsgBoxWithdrawal {
public:
    void withdraw();
    bool withdrawn() const { return withdrawn_; }

private:
    friend class MsgBoxShowing;
    bool withdrawn_ = false;
    std::function<void()> close_; // closes the real box while it shows
};

struct MsgBoxCall {
    QString caption;
    QString text;
    MsgIcon icon;
    MsgButtons buttons;
    // The box's withdrawal, if it can be withdrawn; valid while the responder answers it (a
    // responder that waits, as a user does, sees it withdrawn).
    const MsgBoxWithdrawal* withdrawal = nullptr;
};

using MsgResponder = std::function<MsgAnswer(const MsgBoxCall&)>;

// The answer of a box's default (first) button: OK, Yes or Retry.
MsgAnswer default_answer(MsgButtons buttons);
QString answer_name(MsgAnswer answer);

// Shows a modal box (or asks the installed responder) and returns the answer. The box belongs
// to `parent`, else to the active window; it opens where the installed placer puts it, by
// default centred on that window, else on the screen, and stands above every window that
// shows. The window that was active is made active again when the box is answered. With a
// `withdrawal`, the program may take the box back before it is answered (MsgAnswer::Withdrawn).
MsgAnswer message_box(const QString& caption, const QString& text,
                      MsgIcon icon = MsgIcon::None, MsgButtons buttons = MsgButtons::OK,
                      QWidget* parent = nullptr, MsgBoxWithdrawal* withdrawal = nullptr);

// Asks for a file in a modal file dialog (the program's own, on every desktop, no larger than
// the screen) that stands, and is placed, as a box does: one to open (an existing file) or a
// name to save to. `filter` in the form "Name (*.ext);;...";
// `filter_names_only` shows the filters' names without their patterns. The path chosen, or
// empty when the dialog was cancelled.
enum class FileChoice { open, save };
QString choose_file(FileChoice choice, QWidget* parent, const QString& caption = QString(),
                    const QString& filter = QString(), bool filter_names_only = false);

// A colour chosen in a modal colour dialog (the program's own) that stands, and is placed, as a
// box does, starting from `colour`; true with `colour` set when one was chosen.
bool choose_colour(QColor& colour, QWidget* parent);
// The printer's settings in a modal print dialog that stands, and is placed, as a box does;
// true when the user accepted them.
bool choose_printer(QPrinter& printer, QWidget* parent);

// Installs a responder in place of real boxes; an empty function restores real boxes.
void set_message_box_responder(MsgResponder responder);
bool has_message_box_responder();

// Places a real box (or file dialog) once it has taken the size of its text, before it shows:
// `owner` is the window the box belongs to (the one it was given, else the active window; null
// when there is none). Returns false to leave the box to the default placement (centred on its
// owner, else on the screen). The shell installs its window placement here; an empty function
// restores the default.
using MsgBoxPlacer = std::function<bool(QWidget* box, QWidget* owner)>;
void set_message_box_placer(MsgBoxPlacer placer);

} // namespace platform
