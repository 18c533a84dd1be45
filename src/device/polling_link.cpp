#include "device/polling_link.h"

#include "app/measurement_state.h"
#include "platform/error_report.h"

PollingLink::PollingLink(MeasurementState &state, SerialService &port, QTimer &acquisition,
                         QTimer &emulation, ErrorReport &errors, QObject *parent)
    : QObject(parent), m_state(state), m_port(port), m_acquisition(acquisition),
      m_emulation(emulation)
{
    m_watchdog.setInterval(1000);
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, guarded(errors, [this] { replyOverdue(); }));
    connect(&port, &SerialService::bytesReceived, this,
            guarded(errors, [this](qint64 waiting) { BComPort1RxChar(waiting); }));
    connect(&port, &SerialService::lineChanged, this,
            guarded(errors, [this](ModemLine line, bool on) {
                switch (line) {
                case ModemLine::Cts: BComPort1CTSChange(on); break;
                case ModemLine::Dsr: BComPort1DSRChange(on); break;
                case ModemLine::Rlsd: BComPort1RLSDChange(on); break;
                }
            }));
    // A vanished device has already closed the port; say so once.
    connect(&port, &SerialService::failed, this, [this, &errors](const QString &text) {
        m_watchdog.stop();
        m_outstanding = false;
        m_partial.clear();
        errors.report(text);
    });
}

void PollingLink::Start()
{
    const bool awaiting = m_acquisition.isActive() && m_outstanding;
    m_state.PollIndex = 0;
    if (!m_port.isOpen()) {
        emit portWindowWanted();
        return;
    }
    // With a request already out, its reply restarts the chain from input 1
    // (PollIndex 0 stores it nowhere); a second request now would shift every
    // later reply into the wrong input.
    if (!awaiting) {
        m_partial.clear();
        m_port.discardInput(); // replies to requests of an earlier run
        Button1Click();
    }
    m_acquisition.start();
    m_emulation.stop();
}

void PollingLink::Stop()
{
    m_state.PollIndex = Stopped;
    m_acquisition.stop();
    m_emulation.stop();
    m_watchdog.stop();
    emit stopped();
}

void PollingLink::SwitchOffAndClose()
{
    if (m_port.isOpen())
        for (char letter = 'a'; letter <= 'f'; ++letter)
            m_port.write(QByteArray(1, letter));
    m_port.close();
    m_watchdog.stop();
    m_outstanding = false;
    m_partial.clear();
}

void PollingLink::Button1Click()
{
    if (!m_port.isOpen())
        return;
    if (m_state.PollIndex == 5)
        m_state.PollIndex = 0;
    if (m_state.PollIndex >= 0 && m_state.PollIndex <= 4)
        writeRequest(m_state.PollIndex + 1);
    m_state.PollIndex += 1; // also past 11 when stopped: nothing is stored then
}

void PollingLink::writeRequest(int input)
{
    m_port.write(QByteArray(1, char('0' + input)));
    m_outstanding = true;
    m_watchdog.start();
}

void PollingLink::BComPort1RxChar(qint64 waiting)
{
    if (!m_acquisition.isActive())
        return; // the bytes stay queued and join the next chunk
    // A lone byte is half a reply split by the driver: wait for the rest.
    if (m_partial.size() + waiting < 2)
        return;
    QByteArray chunk = m_partial + m_port.read(waiting);
    m_partial.clear();
    if (chunk.size() < 2) {
        m_partial = chunk;
        return;
    }
    const int len = int(chunk.size());
    m_state.ReplyHigh = quint8(chunk.at(len - 2)) * 256;
    m_state.ReplyLow = quint8(chunk.at(len - 1));
    m_state.LastCode = m_state.ReplyHigh + m_state.ReplyLow;
    if (m_state.PollIndex >= 1 && m_state.PollIndex <= 5)
        m_state.RawCode[m_state.PollIndex] = m_state.LastCode;
    m_outstanding = false;
    m_watchdog.stop();
    emit statusChanged(QString::fromUtf8(Exchanging));
    Button1Click();
}

void PollingLink::replyOverdue()
{
    if (!m_acquisition.isActive() || !m_port.isOpen() || !m_outstanding)
        return;
    emit statusChanged(QString::fromUtf8(NoReply));
    m_partial.clear();
    if (m_state.PollIndex >= 1 && m_state.PollIndex <= 5) {
        writeRequest(m_state.PollIndex); // ask the same input again
    } else {
        // Start was waiting for a reply that never came: begin anew.
        m_state.PollIndex = 0;
        Button1Click();
    }
}

void PollingLink::lineChanged(bool on)
{
    emit statusChanged(QString::fromUtf8(on ? BoxOn : NoLink));
}

void PollingLink::klu4i()
{
    if (!m_port.isOpen())
        return;
    for (int k = 1; k <= 6; ++k) {
        const char letter = char((m_state.OutputOn[k] == 1 ? 'A' : 'a') + (k - 1));
        m_port.write(QByteArray(1, letter));
    }
}
