#pragma once
// The message-box icon of a message from the link or one of its clients: the one mapping the
// windows that show such messages use.
#include "comm/link_state.h"
#include "platform/msgbox.h"

inline platform::MsgIcon link_box_icon(LinkIcon icon)
{
    switch (icon) {
    case LinkIcon::Warning: return platform::MsgIcon::Warning;
    case LinkIcon::Stop: return platform::MsgIcon::Stop;
    case LinkIcon::None: break;
    }
    return platform::MsgIcon::None;
}
