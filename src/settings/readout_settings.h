#pragma once

#include <QString>
#include <optional>

struct SettingsRecord;

// The main window's readout column as a settings record gives it: the texts
// its boxes show, and the detail log's switch. Without a record, what the
// window starts with.
struct ReadoutSettings {
    QString stepPixels = QStringLiteral("1");
    QString pollInterval = QStringLiteral("10");
    QString gridLines = QStringLiteral("10");
    QString fullScale = QStringLiteral("10");
    bool recording = false; // "Детализация"
};

ReadoutSettings readoutSettingsFrom(const std::optional<SettingsRecord> &record);
