#pragma once

#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/error_report.h"
#include "platform/file_replacer.h"
#include "platform/help_system.h"
#include "platform/serial_service.h"
#include "platform/tone.h"
#include "platform/tray_shell.h"

#include <memory>

// The side effects the program has on the machine, each behind its own small
// interface so that tests can put a fake in its place.
struct PlatformServices {
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Tone> tone;
    std::unique_ptr<ErrorReport> errors;
    std::unique_ptr<SerialService> serial;
    std::unique_ptr<TrayShell> tray;
    std::unique_ptr<HelpSystem> help;
    // Whole-file writes of the day log; the disk when none is given.
    std::unique_ptr<FileReplacer> files;
};
