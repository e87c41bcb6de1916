#pragma once
// The shell's link on the manual clock, so that a test puts the program on line or off line
// without a port.
#include "app/shell.h"
#include "comm/link_session.h"

class AttachedTestLink {
public:
    explicit AttachedTestLink(ProgramShell& shell) : link(shell.link) { link.clock().set_manual(true); }
    AttachedTestLink(const AttachedTestLink&) = delete;
    AttachedTestLink& operator=(const AttachedTestLink&) = delete;

    // The processor acknowledged (true) or the link is off line (false).
    void set_on_line(bool on)
    {
        if (on)
            link.resume_on_line();
        else if (link.device_on_line())
            link.reset_off_line();
    }

    LinkSession& link;
};
