#pragma once
// What the shared model and the windows ask of the link without knowing it: whether the
// program is on line, and the off-line check that refuses an edit while it is. The shell
// implements it over the link object and shows the warning.
class OnlineState {
public:
    virtual ~OnlineState() = default;

    // True while the processor has acknowledged the open link.
    virtual bool device_on_line() const = 0;

    // True when off line. On line it returns false and, when `warn` is set, first shows the
    // status dialog "Warning" / "You must first disconnect from the device.".
    virtual bool check_offline(bool warn) = 0;
};
