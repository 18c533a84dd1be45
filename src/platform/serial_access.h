#pragma once

#include <QString>
#include <optional>

// Whether the system refuses this user a device for lack of permission (as
// opposed to the device being busy or locked): then the group that owns the
// device, by name, or by number where the group has none. Nothing when the
// device opens, is missing, or fails for another reason.
std::optional<QString> deniedDeviceGroup(const QString &device);
