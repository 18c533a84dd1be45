#pragma once

#include <QString>
#include <optional>

// Who may open a device: its owner and group, by name, or by number where
// they have none, and its permission bits.
struct DeviceOwnership {
    QString owner;
    QString group;
    unsigned mode = 0; // 0660 and the like
};

// Whether the system refuses this user a device for lack of permission (as
// opposed to the device being busy or locked): then who may open it. Nothing
// when the device opens, is missing, or fails for another reason.
std::optional<DeviceOwnership> deniedDeviceAccess(const QString &device);

// Takes the device itself for this descriptor alone (an exclusive flock,
// without waiting), so that another program reaching the same device by
// another name (a link under /dev/serial/by-id) is refused too: Qt's lock
// file goes by the name, and root passes TIOCEXCL. False when someone else
// holds it; a system that has no such locks does not refuse.
bool lockOpenDevice(int descriptor);
