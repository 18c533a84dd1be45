#pragma once

#include <QIcon>
#include <QPixmap>

// Pictures of the main window's commands, drawn as vector paths so they stay
// sharp at any size.
enum class CommandIcon {
    Start,
    Stop,
    PortSetup,
    Inputs,
    Outputs,
    Colours,
    Emulation,
    ViewFile,
    SaveChart,
    Print,
    Offsets,
    Readings,
    Alarm,
    ToTray,
    Help,
    About,
    Exit,
    Indicator,  // a small floating readout window; drawn with a channel number 1..5
    MainWindow, // settings of the main window (colours and lines of the chart)
    Restore,    // bring the window back from the notification area
    History     // a day's log as a chart
};

// A square picture on a transparent background. From 40 px up the glyph is
// drawn smaller and centred, leaving the margin a toolbar button needs; the
// application icon always fills its square. channel 1..5 puts that digit on
// the indicator, 0 leaves it blank; other icons ignore it.
QPixmap commandPixmap(CommandIcon icon, int size, int channel = 0, qreal devicePixelRatio = 1.0);

// The same picture as an icon, drawn at each size when first shown at it.
QIcon commandIcon(CommandIcon icon, int channel = 0);
