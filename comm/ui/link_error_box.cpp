#include "comm/ui/link_error_box.h"

using platform::MsgIcon;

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
    case LinkError::UpdateNotSuccessful:
        return {error, QStringLiteral("Update not successful. Please try again. "), MsgIcon::None};
    case LinkError::PortHeldByUpdate:
        return {error, port_held_by_update_text(), MsgIcon::Warning};
    case LinkError::PortInUse:
        return {error, detail, MsgIcon::Warning};
    case LinkError::ReadAddressError:
        return {error, QStringLiteral("Read address error. Please try again. "), MsgIcon::None};
    case LinkError::OptionsSetPortCantOpen:
        return {QString(), QStringLiteral("Com port can't opten, please choose right com port"), MsgIcon::Warning};
    case LinkError::OptionsReadPortCantOpen:
        return {QString(), QStringLiteral("Com port can't open, please choose right com port"), MsgIcon::Warning};
    case LinkError::OptionsNotAnInteger:
        return {error, QStringLiteral("'%1' is not a valid integer value").arg(detail), MsgIcon::Stop};
    case LinkError::OptionsHiPinIsLowPin:
        return {QString(), QStringLiteral("Hi pin can't be the same with low pin"), MsgIcon::Warning};
    }
    return {error, detail, MsgIcon::Stop};
}

void show_link_error(LinkError code, const QString& detail, QWidget* parent)
{
    const link_error_text_s box = link_error_text(code, detail);
    platform::message_box(box.caption, box.text, box.icon, platform::MsgButtons::OK, parent);
}
