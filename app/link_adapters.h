#pragma once
// The shell's side of the interfaces through which the model reaches the link: whether the
// program is on line (with the off-line check and its warning), the parameter writes and the
// display-list frames. They forward to the link object once the shell has made it; without
// one the program is off line and nothing is written.
#include "core/online_state.h"
#include "core/parameter_writer.h"

class LinkSession;
class StatusDialogHost;

class LinkOnlineState : public OnlineState {
public:
    LinkSession* link = nullptr;
    // Where the off-line check's warning opens (none: no warning).
    StatusDialogHost* dialogs = nullptr;

    bool device_on_line() const override;
    // On line with `warn`: the status dialog "Warning" / "You must first disconnect from the
    // device." (buttons Cancel and Disconnect).
    bool check_offline(bool warn) override;
};

class LinkParameterWriter : public ParameterWriter {
public:
    LinkSession* link = nullptr;

    int write_dsp_values(int dsp, const uint16_t* addresses, int count, const uint16_t* values) override;
    int write_mcu_values(int unit, const uint16_t* addresses, int count, const uint16_t* values) override;
};

class LinkDisplaySync : public DisplayListSync {
public:
    LinkSession* link = nullptr;

    bool may_register_meters() const override;
    void send_display_add(int start_index, int word_count, const uint16_t* addresses) override;
    void send_display_delete(int pair_count, const uint8_t* pairs) override;
};
