/*
 * Sets the document commands' message and question hooks to platform message boxes on a given
 * parent. Each lambda keeps the raw parent pointer, so the parent must outlive the hooks.
 */
#include "app/document_prompts.h"

#include "platform/msgbox.h"

void use_message_boxes(document_hooks_s& hooks, QWidget* parent)
{
    hooks.show_message = [parent](const QString& caption, const QString& text) {
        platform::message_box(caption, text, platform::MsgIcon::Stop, platform::MsgButtons::OK, parent);
    };
    hooks.ask = [parent](const QString& caption, const QString& text, bool with_cancel) {
        const platform::MsgAnswer a =
            platform::message_box(caption, text, platform::MsgIcon::Warning,
                                  with_cancel ? platform::MsgButtons::YesNoCancel : platform::MsgButtons::YesNo,
                                  parent);
        switch (a) {
        case platform::MsgAnswer::Yes: return doc_answer::yes;
        case platform::MsgAnswer::No: return doc_answer::no;
        // Any answer other than Yes or No counts as cancel.
        default: return doc_answer::cancel;
        }
    };
}
