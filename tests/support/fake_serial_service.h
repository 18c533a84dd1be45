#pragma once

#include "platform/serial_service.h"

#include <QList>
#include <optional>

// A serial port that the test plays the far end of. It keeps the contract of
// the real one: a closed port refuses writes and reads and receives nothing,
// opening discards old input, the port list comes back sorted.
class FakeSerialService final : public SerialService
{
    Q_OBJECT
public:
    using SerialService::SerialService;

    void open(const QString &name, int baudRate) override;
    void close() override;
    bool isOpen() const override { return m_open; }
    void write(const QByteArray &bytes) override;
    qint64 bytesWaiting() const override { return m_input.size(); }
    QByteArray read(qint64 maxBytes) override;
    void discardInput() override { m_input.clear(); }
    QList<SerialPortEntry> ports() const override;

    // The far end sends: the bytes join the unread input and bytesReceived is
    // emitted at once. Bytes sent to a closed port are lost, as on a wire.
    void receive(const QByteArray &bytes);
    // A modem line changes; emitted only while open.
    void changeLine(ModemLine line, bool on);
    // The device goes away: the port closes and failed() is emitted.
    void loseDevice();

    // The next call of that kind raises AppError with the text and has no other
    // effect; later calls behave normally again.
    void failNextOpen(const QString &text) { m_failOpen = text; }
    void failNextWrite(const QString &text) { m_failWrite = text; }
    void failNextRead(const QString &text) { m_failRead = text; }
    void failNextPortList(const QString &text) { m_failPortList = text; }

    // What the program did.
    QString openedName; // name of the last successful open
    int openedBaudRate = 0;
    int openCount = 0;        // successful opens
    int closeCount = 0;       // closes of an open port
    QList<QByteArray> writes; // every successful write, one entry each
    QByteArray written;       // the same bytes run together
    // What ports() lists (it returns them sorted, as the real one does).
    QList<SerialPortEntry> present;

signals:
    // After every successful write, for a test that plays the box's side.
    void wrote(const QByteArray &bytes);

private:
    bool m_open = false;
    QByteArray m_input;
    std::optional<QString> m_failOpen, m_failWrite, m_failRead;
    mutable std::optional<QString> m_failPortList;
};
