/*
 * Plays a serial port in memory: what the program writes is recorded, and what the test sends
 * waits in a buffer until it is read. A prepared failure is raised before the call changes or
 * records anything of its own.
 */
#include "support/fake_serial_service.h"

#include "core/app_error.h"
#include "platform/serial_errors.h"
#include "platform/serial_port_names.h"

namespace {
void raiseIfSet(std::optional<QString> &failure)
{
    if (!failure)
        return;
    const QString text = *failure;
    // Cleared before the throw, so that it strikes once only.
    failure.reset();
    throw AppError(text);
}
} // namespace

void FakeSerialService::open(const QString &name, int baudRate)
{
    // An open port is closed and counted as such even if the new open then fails.
    close();
    raiseIfSet(m_failOpen);
    m_open = true;
    m_input.clear();
    openedName = name;
    openedBaudRate = baudRate;
    ++openCount;
}

void FakeSerialService::close()
{
    if (!m_open)
        return;
    m_open = false;
    m_input.clear();
    ++closeCount;
}

void FakeSerialService::write(const QByteArray &bytes)
{
    if (!m_open)
        throw AppError(serialerror::writeFailed());
    raiseIfSet(m_failWrite);
    writes.append(bytes);
    written.append(bytes);
    emit wrote(bytes);
}

QByteArray FakeSerialService::read(qint64 maxBytes)
{
    if (!m_open)
        throw AppError(serialerror::readFailed());
    raiseIfSet(m_failRead);
    // A negative maxBytes reads nothing, and one beyond the waiting bytes reads them all.
    const qsizetype n = qsizetype(qBound<qint64>(0, maxBytes, m_input.size()));
    const QByteArray out = m_input.left(n);
    m_input.remove(0, n);
    return out;
}

QList<SerialPortEntry> FakeSerialService::ports() const
{
    raiseIfSet(m_failPortList);
    return sortPorts(present);
}

void FakeSerialService::receive(const QByteArray &bytes)
{
    if (!m_open || bytes.isEmpty())
        return;
    m_input.append(bytes);
    // Reports all unread bytes, not just the new ones.
    emit bytesReceived(m_input.size());
}

void FakeSerialService::changeLine(ModemLine line, bool on)
{
    if (m_open)
        emit lineChanged(line, on);
}

void FakeSerialService::loseDevice()
{
    if (!m_open)
        return;
    close();
    emit failed(serialerror::readFailed());
}
