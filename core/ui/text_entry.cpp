/*
 * Checks typed text before it is stored: an 8-bit field's characters and length, or a path's byte
 * count. On failure each check shows a stop message box owned by `parent` and returns false.
 */
#include "core/ui/text_entry.h"

#include "platform/msgbox.h"
#include "platform/native_files.h"
#include "platform/text8.h"

bool accept_8bit_entry(QWidget* parent, const QString& caption, const QString& what, const QString& text,
                       qsizetype max_chars)
{
    const QString refused = platform::chars_outside_8bit(text);
    QString message;
    if (!refused.isEmpty())
        message = platform::not_storable_message(what, refused);
    else if (const qsizetype chars = platform::to_8bit(text).size(); chars > max_chars)
        message = platform::too_long_message(what, max_chars, chars);
    if (message.isEmpty())
        return true;
    platform::message_box(caption, message, platform::MsgIcon::Stop, platform::MsgButtons::OK, parent);
    return false;
}

bool accept_path_entry(QWidget* parent, const QString& caption, const QString& what, const QString& path,
                       qsizetype max_bytes)
{
    // The limit is on the size of path_bytes' result, not on the path's character count.
    const qsizetype bytes = platform::path_bytes(path).size();
    if (bytes <= max_bytes)
        return true;
    platform::message_box(caption, platform::path_too_long_message(what, max_bytes, bytes), platform::MsgIcon::Stop,
                          platform::MsgButtons::OK, parent);
    return false;
}
