#pragma once
// What went wrong on the link, as the link and its clients report it: a code, and for some codes
// a detail (the time-out's reason, the text that was not a number). The windows turn a code into
// its message box (comm/ui/link_error_box.*); the models hold no message texts for boxes.
#include <QString>

enum class LinkError {
    // The port could not be opened, or the processor did not answer.
    PortCantOpen,           // a request found no port to open
    CantConnect,            // a request or the version check found no processor
    DeviceNotFound,         // a store or a retrieve found no processor
    NoDeviceOrUnstable,     // "Detect" found nothing
    // The synchronisation.
    SyncTimedOut,           // detail: what did not come
    ChangePresetFail,       // the processor refused the preset change
    PresetChangeSetToTtlIn, // the preset change is wired to the TTL input
    PresetDiffers,          // the user may not overwrite a preset that differs
    FirmwareMismatch,
    NoWorkingEditWindow,    // values arrived with no design window open
    // Store and retrieve.
    StoreNoEditWindow,
    BrixNotStored,
    // Reads.
    ReadFunctionValues,
    UpdateNotSuccessful,    // the firmware window's read of the hardware kind
    PortHeldByUpdate,       // an MCU firmware update holds the port
    ReadAddressError,
    // The options window.
    OptionsSetPortCantOpen,
    OptionsReadPortCantOpen,
    OptionsNotAnInteger,    // detail: the text that was keyed in
    OptionsHiPinIsLowPin,
};
