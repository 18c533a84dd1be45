#pragma once

#include <QString>
#include <chrono>
#include <memory>

// What the service tells the system's service manager: that it is ready,
// that it is still alive (for a watchdog that restarts a stuck service), and
// that it is stopping. Outside a service manager every call does nothing.
class ServiceManager
{
public:
    virtual ~ServiceManager() = default;
    virtual void ready(const QString &status) = 0;
    virtual void alive() = 0;
    virtual void stopping() = 0;
    // How long the manager waits for alive() before it restarts the service;
    // zero when it does not watch.
    virtual std::chrono::milliseconds watchdogTimeout() const = 0;
};

// systemd's notification socket (NOTIFY_SOCKET) where the program was built
// with libsystemd; otherwise one that does nothing.
std::unique_ptr<ServiceManager> makeSystemServiceManager();
