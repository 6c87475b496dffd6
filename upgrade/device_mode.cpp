/*
 * Puts a device mode into words for a reader and into a stable key for comparison, through two
 * switches of the same shape. Neither has a default label: Unknown breaks out to the return after
 * the switch, where a value outside the enumeration ends as well.
 */
#include "upgrade/device_mode.h"

namespace hexlift {

const char* DeviceModeName(DeviceMode mode) {
    switch (mode) {
        case DeviceMode::Bootloader:
            return "in bootloader mode";
        case DeviceMode::Agent:
            return "running the bootloader agent: an unfinished bootloader upgrade";
        case DeviceMode::Application:
            return "starting its firmware";
        case DeviceMode::Gone:
            return "gone from the USB connection";
        case DeviceMode::Unknown:
            break;
    }
    return "not seen";
}

const char* DeviceModeKey(DeviceMode mode) {
    switch (mode) {
        case DeviceMode::Bootloader:
            return "bootloader";
        case DeviceMode::Agent:
            return "agent";
        case DeviceMode::Application:
            return "application";
        case DeviceMode::Gone:
            return "gone";
        case DeviceMode::Unknown:
            break;
    }
    return "unknown";
}

}  // namespace hexlift
