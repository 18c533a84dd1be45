/*
 * Reports the service's state to systemd, or to nobody, depending on whether the program was built
 * with libsystemd. The caller gets either kind through the ServiceManager interface.
 */
#include "platform/service_manager.h"

#ifdef ORTAVIX_HAVE_LIBSYSTEMD
#include <systemd/sd-daemon.h>
#endif

namespace {

#ifdef ORTAVIX_HAVE_LIBSYSTEMD
// sd_notify itself does nothing when NOTIFY_SOCKET is not set.
class SystemdManager final : public ServiceManager
{
public:
    SystemdManager()
    {
        // Systemd gives the time-out in microseconds: 30000000 becomes 30000 ms. When no watchdog
        // is set for this process, m_watchdog keeps its zero.
        uint64_t usec = 0;
        // Also checks WATCHDOG_PID, so a child that inherited it stays quiet.
        if (sd_watchdog_enabled(0, &usec) > 0)
            m_watchdog = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::microseconds(usec));
    }
    void ready(const QString &status) override
    {
        // The newline separates two assignments, so readiness and status travel in one message.
        const QByteArray message = "READY=1\nSTATUS=" + status.toUtf8();
        // The first argument, 0, keeps NOTIFY_SOCKET in the environment, which the later alive()
        // and stopping() calls need.
        sd_notify(0, message.constData());
    }
    void alive() override { sd_notify(0, "WATCHDOG=1"); }
    void stopping() override { sd_notify(0, "STOPPING=1"); }
    std::chrono::milliseconds watchdogTimeout() const override { return m_watchdog; }

private:
    std::chrono::milliseconds m_watchdog{0};
};
#endif

class NoServiceManager final : public ServiceManager
{
public:
    void ready(const QString &) override {}
    void alive() override {}
    void stopping() override {}
    std::chrono::milliseconds watchdogTimeout() const override { return {}; }
};

} // namespace

std::unique_ptr<ServiceManager> makeSystemServiceManager()
{
#ifdef ORTAVIX_HAVE_LIBSYSTEMD
    return std::make_unique<SystemdManager>();
#else
    return std::make_unique<NoServiceManager>();
#endif
}
