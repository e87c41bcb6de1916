#pragma once
// A link object attached to a shell's link interfaces, so that a test puts the program on
// line or off line without a port: the shell's on-line state, parameter writer and display
// sync reach this link while it lives.
#include "app/shell.h"
#include "comm/link_session.h"

class AttachedTestLink {
public:
    explicit AttachedTestLink(ProgramShell& shell) : shell_(shell)
    {
        link.clock().set_manual(true);
        shell_.online.link = shell_.writer.link = shell_.display_sync.link = &link;
    }
    ~AttachedTestLink()
    {
        if (shell_.online.link == &link)
            shell_.online.link = shell_.writer.link = shell_.display_sync.link = nullptr;
    }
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

    LinkSession link;

private:
    ProgramShell& shell_;
};
