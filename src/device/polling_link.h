#pragma once

#include "platform/serial_service.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

class ErrorReport;
struct MeasurementState;

// The request/reply chain with the box: one digit out, a two-byte code back,
// the next digit out at once. It works on the shared state, the serial service
// and the two tick timers, and reports its status text; no widgets.
class PollingLink final : public QObject
{
    Q_OBJECT
public:
    // acquisition: the tick that accepts replies; emulation: the emulation tick.
    // The port's events are handled here; their errors go to the report.
    PollingLink(MeasurementState &state, SerialService &port, QTimer &acquisition,
                QTimer &emulation, ErrorReport &errors, QObject *parent = nullptr);

    static constexpr int Stopped = 11;

    void Start();
    void Stop();
    // Exit's port step: all outputs off, then the port closes.
    void SwitchOffAndClose();
    void Button1Click();
    void BComPort1RxChar(qint64 waiting);
    void BComPort1CTSChange(bool on) { lineChanged(on); }
    void BComPort1DSRChange(bool on) { lineChanged(on); }
    void BComPort1RLSDChange(bool on) { lineChanged(on); }
    // The six output letters from the output states.
    void klu4i();

    // How long a reply may be overdue before the request goes out again.
    void setReplyTimeout(int ms) { m_watchdog.setInterval(ms); }

    static constexpr const char *Exchanging = "Идёт обмен";
    static constexpr const char *NoReply = "Нет ответа";
    static constexpr const char *BoxOn = "АЦП включен";
    static constexpr const char *NoLink = "Нет связи";

signals:
    void statusChanged(const QString &text);
    // Start found the port closed: the user is to choose and open one.
    void portWindowWanted();
    void stopped();

private:
    void lineChanged(bool on);
    void writeRequest(int input);
    void replyOverdue();

    MeasurementState &m_state;
    SerialService &m_port;
    QTimer &m_acquisition;
    QTimer &m_emulation;
    QTimer m_watchdog;
    QByteArray m_partial;      // a reply's first byte, waiting for its second
    bool m_outstanding = false; // a request is out and its reply has not come
};
