#pragma once

#include "core/shared_settings.h"
#include "engine/engine_options.h"
#include "platform/platform_services.h"
#include "platform/service_manager.h"
#include "service/old_day_files_removal.h"
#include "settings/settings_record.h"

#include <QDate>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

class AlarmAnnouncer;
class Engine;
class ServiceAlarms;
class ServiceControls;
class ServiceOutputs;
struct ServiceSettings;

// The engine without a screen: polls the box on a serial device (or
// emulates, with no device at all), runs the supervision tick with the
// rules and limits of the settings file, keeps the detail log, and tells
// what changes as lines on the error report. A device that is missing or
// goes away is tried again every two seconds, and polling starts again from
// input 1 once it opens.
class HeadlessService final : public QObject
{
    Q_OBJECT
public:
    struct Options {
        QString device; // empty when emulating
        int baudRate = 9600;
        bool emulate = false;
        // Day files older than this many days (today's counted) are removed;
        // 0 keeps all.
        int keepDays = 0;
        // A board's card is spared: the day file once a minute (the journal
        // keeps each second), ten cycles a second.
        EngineOptions engine{.logEvery = std::chrono::seconds(60), .cycleMs = 100};
    };
    static constexpr int RetryMs = 2000;

    // platform: serial port, clock, tone and error report; no screen. The
    // settings file and the day files are those of the working directory.
    // manager: told when the service is ready, alive and stopping; none
    // outside a service manager.
    HeadlessService(Options options, PlatformServices platform,
                    std::unique_ptr<ServiceManager> manager = nullptr);
    ~HeadlessService() override;

    void start();
    // The settings file again: rules, limits, recording switch. The port
    // stays open; a file that is missing or no whole settings record is
    // refused, with the reason, and the rules in force stay. True when the
    // file was taken.
    bool reloadSettings();
    // The settings record in force: the one last taken, none when the file
    // was refused at start (the windows' defaults are in force then).
    const std::optional<SettingsRecord> &settingsRecord() const { return m_record; }
    // Exit's steps: all outputs off, the port closed, the day file's last
    // lines handed to its writer; the engine's destructor waits for it. A
    // removal of old day files under way is waited for and said.
    void stop();

    Engine &engine() const { return *m_engine; }

private:
    void say(const QString &line);
    void useSettings(const ServiceSettings &settings);
    void tryOpenPort();
    void portLost();
    void afterSupervisionTick();
    void removeOldDayFiles(const QDate &today);
    void sayRemoved(const OldDayFilesRemoval::Result &result);

    Options m_options;
    SharedSettings m_settings;
    PlatformServices m_platform;
    // Where say() writes: every line. The engine's report in m_platform
    // holds back repeats and names the device in port errors.
    std::unique_ptr<ErrorReport> m_lines;
    std::unique_ptr<ServiceManager> m_manager;
    std::unique_ptr<ServiceControls> m_controls;
    std::unique_ptr<ServiceAlarms> m_alarms;
    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<ServiceOutputs> m_outputs;
    std::unique_ptr<AlarmAnnouncer> m_announcer;
    QTimer m_retry;
    QString m_lastStatus;
    bool m_waitingSaid = false;
    QElapsedTimer m_sinceAlive;
    QDate m_prunedOn;
    // At each new day, off the engine's thread; its lines come back to it.
    OldDayFilesRemoval m_removal{this, [this](const auto &result) { sayRemoved(result); }};
    std::optional<SettingsRecord> m_record;
};
