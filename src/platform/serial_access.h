#pragma once

#include <QString>
#include <optional>

// Whether the system refuses this user a device for lack of permission (as
// opposed to the device being busy or locked): then the group that owns the
// device, by name, or by number where the group has none. Nothing when the
// device opens, is missing, or fails for another reason.
std::optional<QString> deniedDeviceGroup(const QString &device);

// Takes the device itself for this descriptor alone (an exclusive flock,
// without waiting), so that another program reaching the same device by
// another name (a link under /dev/serial/by-id) is refused too: Qt's lock
// file goes by the name, and root passes TIOCEXCL. False when someone else
// holds it; a system that has no such locks does not refuse.
bool lockOpenDevice(int descriptor);
