#pragma once

#include "platform/serial_service.h"

#include <QSerialPort>
#include <functional>

class QTimer;

// The serial service on QSerialPort, on the GUI thread.
class QtSerialService final : public SerialService
{
    Q_OBJECT
public:
    // QSerialPort reports no modem-line changes, so they are polled: this
    // often on the desktop, where the status box follows them.
    static constexpr int kLinePollMs = 20;

    explicit QtSerialService(int linePollMs = kLinePollMs, QObject *parent = nullptr);
    ~QtSerialService() override;

    void open(const QString &name, int baudRate) override;
    void close() override;
    bool isOpen() const override;
    void write(const QByteArray &bytes) override;
    qint64 bytesWaiting() const override;
    QByteArray read(qint64 maxBytes) override;
    void discardInput() override;
    QList<SerialPortEntry> ports() const override;

private:
    void onError(QSerialPort::SerialPortError error);
    void onReadyRead();
    void pollLines();
    void runOnceLater(bool &pending, std::function<void()> step);
    void failLater();
    void announceBytesLater();

    QSerialPort *m_port;
    QTimer *m_lineTimer;
    QSerialPort::PinoutSignals m_lines;
    // Bumped by every open and close; queued work of an earlier session is dropped.
    quint64 m_session = 0;
    // Inside calls whose errors are expected (no modem lines on a pty) or
    // handled by the caller (close on a dead device).
    int m_quiet = 0;
    // Inside write(): Qt reads while it waits for the write, and the link must
    // not see bytes arrive in the middle of its own call.
    int m_writing = 0;
    bool m_failurePending = false;
    // Read errors in a row with no data between them.
    int m_emptyReads = 0;
    static constexpr int VanishedAfterEmptyReads = 100;
    bool m_announcePending = false;
};
