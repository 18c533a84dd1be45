#pragma once

#include <QIcon>

// The program's own icon, drawn from its one vector source (ortavix.svg) at
// the sizes windows, the notification area and menus ask for.
QIcon programIcon();
