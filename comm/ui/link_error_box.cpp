/*
 * Turns each LinkError into the caption, text and icon of a message box, and turns a port refusal
 * into one sentence naming what holds the port plus, in most cases, when to start the refused
 * operation again. link_error_text and the refusal texts only build strings. show_link_error and
 * show_port_refusal pass those strings to platform::message_box as an OK-only box over the given
 * parent.
 */
#include "comm/ui/link_error_box.h"

using platform::MsgIcon;

// PortHeldByUpdate and a refusal by a running McuUpdate both use this function, so the two
// messages always read the same.
QString port_held_by_update_text()
{
    return QStringLiteral("The MCU firmware update is using the port. Wait until it has ended.");
}

// Only SyncTimedOut, OptionsNotAnInteger and the fallback after the switch use `detail`; every
// other code ignores it and shows its fixed text.
link_error_text_s link_error_text(LinkError code, const QString& detail)
{
    const QString error = QStringLiteral("Error");
    const QString warning = QStringLiteral("Warning");
    switch (code) {
    case LinkError::PortCantOpen:
        return {error, QStringLiteral("Com port can't open, please choose right com port"), MsgIcon::Stop};
    case LinkError::CantConnect:
        return {error, QStringLiteral("Can't connect to device"), MsgIcon::Stop};
    case LinkError::DeviceNotFound:
        return {error, QStringLiteral("Device not found.\nCheck port settings and connection cable."), MsgIcon::Stop};
    case LinkError::NoDeviceOrUnstable:
        return {warning, QStringLiteral("No device on com port or communication unstable."), MsgIcon::Warning};
    // The whole text of this box is the caller's detail; only the caption and the icon are fixed
    // here.
    case LinkError::SyncTimedOut:
        return {error, detail, MsgIcon::Stop};
    case LinkError::ChangePresetFail:
        return {warning, QStringLiteral("Change preset fail."), MsgIcon::Warning};
    case LinkError::PresetChangeSetToTtlIn:
        return {error, QStringLiteral("Preset change function already set to TTL IN"), MsgIcon::Stop};
    case LinkError::PresetDiffers:
        return {error,
                QStringLiteral("This preset does not match what is stored in the process.\nYou can't connect this device."),
                MsgIcon::Stop};
    case LinkError::FirmwareMismatch:
        return {error, QStringLiteral("MCU Firmware / Hardware mismatch."), MsgIcon::Stop};
    case LinkError::NoWorkingEditWindow:
        return {error, QStringLiteral("No working edit window."), MsgIcon::Stop};
    case LinkError::StoreNoEditWindow:
        return {error, QStringLiteral("No working edit window"), MsgIcon::Stop};
    case LinkError::BrixNotStored:
        return {error, QStringLiteral("A BRIX system cannot be stored in a processor."), MsgIcon::Stop};
    case LinkError::ReadFunctionValues:
        return {error, QStringLiteral("Read function values error, please try again."), MsgIcon::Stop};
    // UpdateNotSuccessful and ReadAddressError show the "Error" caption with no icon, unlike the
    // other errors, which show the Stop icon.
    case LinkError::UpdateNotSuccessful:
        return {error, QStringLiteral("Update not successful. Please try again. "), MsgIcon::None};
    case LinkError::PortHeldByUpdate:
        return {error, port_held_by_update_text(), MsgIcon::Warning};
    case LinkError::ReadAddressError:
        return {error, QStringLiteral("Read address error. Please try again. "), MsgIcon::None};
    // The Options codes give an empty caption and a warning icon, except OptionsNotAnInteger,
    // which uses "Error" and Stop.
    case LinkError::OptionsSetPortCantOpen:
        return {QString(), QStringLiteral("Com port can't opten, please choose right com port"), MsgIcon::Warning};
    case LinkError::OptionsReadPortCantOpen:
        return {QString(), QStringLiteral("Com port can't open, please choose right com port"), MsgIcon::Warning};
    case LinkError::OptionsNotAnInteger:
        // The detail is quoted in the sentence, e.g. detail "12a" gives "'12a' is not a valid
        // integer value".
        return {error, QStringLiteral("'%1' is not a valid integer value").arg(detail), MsgIcon::Stop};
    case LinkError::OptionsHiPinIsLowPin:
        return {QString(), QStringLiteral("Hi pin can't be the same with low pin"), MsgIcon::Warning};
    }
    // Reached only for a value that matches none of the cases above; the caller's detail then
    // becomes the text under "Error" with the Stop icon.
    return {error, detail, MsgIcon::Stop};
}

void show_link_error(LinkError code, const QString& detail, QWidget* parent)
{
    const link_error_text_s box = link_error_text(code, detail);
    platform::message_box(box.caption, box.text, box.icon, platform::MsgButtons::OK, parent);
}

// Names the operation that holds the port. A value matched by no case gives an empty string.
QString port_running_text(PortOperation op)
{
    switch (op) {
    case PortOperation::McuUpdate: return port_held_by_update_text();
    case PortOperation::DspUpdate: return QStringLiteral("A DSP code update is running.");
    case PortOperation::StoreAll: return QStringLiteral("\"Store all presets\" is running.");
    case PortOperation::RetrieveAll: return QStringLiteral("\"Retrieve all presets\" is running.");
    case PortOperation::Store: return QStringLiteral("A store to the processor is running.");
    case PortOperation::Retrieve: return QStringLiteral("A retrieve from the processor is running.");
    case PortOperation::ThirdPartyStore: return QStringLiteral("The 3rd Party Control table is being stored.");
    case PortOperation::Synchronise: return QStringLiteral("\"Data synchronize\" is connecting to the processor.");
    case PortOperation::VersionCheck: return QStringLiteral("A version check is running.");
    case PortOperation::VrCalibration: return QStringLiteral("A VR calibration request is running.");
    // Both Options operations share one sentence that already tells the user what to do.
    case PortOperation::Options:
    case PortOperation::OptionsLink:
        return QStringLiteral("The Options window is using the connection to the processor. Close it and try again.");
    case PortOperation::MachineSave: return QStringLiteral("\"Save machine parameters\" is running.");
    case PortOperation::PresetRequest: return QStringLiteral("A preset request to the processor is running.");
    case PortOperation::Connection: return QStringLiteral("The connection to the processor is being opened or closed.");
    }
    return QString();
}

// Keyed by the operation that was refused, not by the one running. It returns the sentence that
// tells the user how to start that operation again.
QString port_retry_text(PortOperation op)
{
    switch (op) {
    case PortOperation::McuUpdate:
    case PortOperation::DspUpdate: return QStringLiteral("Press Update again when it has ended.");
    case PortOperation::StoreAll: return QStringLiteral("Choose \"Store all presets\" again when it has ended.");
    case PortOperation::RetrieveAll: return QStringLiteral("Choose \"Retrieve all presets\" again when it has ended.");
    case PortOperation::Store:
    case PortOperation::ThirdPartyStore: return QStringLiteral("Press Store again when it has ended.");
    case PortOperation::Retrieve: return QStringLiteral("Choose \"Retrieve preset\" again when it has ended.");
    case PortOperation::Synchronise: return QStringLiteral("Press \"Data synchronize\" again when it has ended.");
    case PortOperation::VersionCheck: return QStringLiteral("Press Check again when it has ended.");
    case PortOperation::VrCalibration:
    case PortOperation::PresetRequest: return QStringLiteral("Press the button again when it has ended.");
    case PortOperation::MachineSave: return QStringLiteral("Press \"Save machine parameters\" again when it has ended.");
    // These operations have no button of their own to press again, so they get the general
    // sentence below.
    case PortOperation::Options:
    case PortOperation::OptionsLink:
    case PortOperation::Connection: break;
    }
    return QStringLiteral("Try again when it has ended.");
}

// Example: running Store and asked VersionCheck gives "A store to the processor is running. Press
// Check again when it has ended."
QString port_refusal_text(const port_refusal_s& refusal)
{
    // The update's hold and the Options window say themselves when to try again.
    if (refusal.running == PortOperation::McuUpdate || refusal.running == PortOperation::Options
        || refusal.running == PortOperation::OptionsLink)
        return port_running_text(refusal.running);
    // The two sentences are joined by a single space; an empty running text would leave a leading
    // space.
    return port_running_text(refusal.running) + QLatin1Char(' ') + port_retry_text(refusal.asked);
}

void show_port_refusal(const port_refusal_s& refusal, QWidget* parent)
{
    // The caption is always "Error" and the icon always Warning, whatever operation is running or
    // was asked.
    platform::message_box(QStringLiteral("Error"), port_refusal_text(refusal), MsgIcon::Warning, platform::MsgButtons::OK,
                          parent);
}
