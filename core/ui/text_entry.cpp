#include "core/ui/text_entry.h"

#include "platform/msgbox.h"
#include "platform/text8.h"

bool accept_8bit_entry(QWidget* parent, const QString& caption, const QString& what, const QString& text)
{
    const QString refused = platform::chars_outside_8bit(text);
    if (refused.isEmpty())
        return true;
    platform::message_box(caption, platform::not_storable_message(what, refused), platform::MsgIcon::Stop,
                          platform::MsgButtons::OK, parent);
    return false;
}
