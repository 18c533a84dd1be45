#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// A serial port present on the system.
struct SerialPortEntry {
    QString name;        // what open() accepts
    QString description; // what the system calls the device ("FT232R USB UART"), or empty
    bool operator==(const SerialPortEntry &) const = default;
};

// Modem status lines the box's link watches.
enum class ModemLine { Cts, Dsr, Rlsd };

// The serial port as the device link uses it. Everything happens on the GUI
// thread; signals are delivered from the event loop, never from inside a call
// to this interface.
class SerialService : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // 8 data bits, no parity, 1 stop bit, no flow control, DTR and RTS raised.
    // An open port is closed first. Raises AppError with the text the user sees.
    virtual void open(const QString &name, int baudRate) = 0;
    // Drops DTR and RTS, abandons pending transfers, releases the port.
    // Closing a closed port does nothing.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Returns once the bytes are out; raises "Ошибка записи в порт" on failure,
    // on time-out (100 ms per byte + 1000 ms) and on a closed port.
    virtual void write(const QByteArray &bytes) = 0;
    virtual qint64 bytesWaiting() const = 0;
    // What has arrived, up to maxBytes, without waiting; raises
    // "Ошибка чтения из порта" on failure and on a closed port.
    virtual QByteArray read(qint64 maxBytes) = 0;
    virtual void discardInput() = 0;
    // The serial ports present, sorted by name as text.
    // May raise AppError where the system cannot list its ports.
    virtual QList<SerialPortEntry> ports() const = 0;

signals:
    void bytesReceived(qint64 waiting); // new bytes arrived; waiting = all unread bytes
    void lineChanged(ModemLine line, bool on);
    void failed(const QString &text); // an asynchronous failure (device gone), reported once
};
