#include "platform/qt_serial_service.h"

#include "core/app_error.h"
#include "platform/modem_lines.h"
#include "platform/serial_access.h"
#include "platform/serial_errors.h"
#include "platform/serial_port_names.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QTimer>
#include <climits>

#include <QThread>

#ifdef Q_OS_UNIX
#include <sys/ioctl.h>
#include <termios.h>
#endif

namespace {
struct Scope {
    explicit Scope(int &depth) : depth(depth) { ++depth; }
    ~Scope() { --depth; }
    int &depth;
};

// Bytes the driver still holds for sending (the UART's queue, not Qt's).
int driverOutputQueue(QSerialPort &port)
{
#ifdef Q_OS_UNIX
    int pending = 0;
    if (::ioctl(int(port.handle()), TIOCOUTQ, &pending) == 0)
        return pending;
#else
    Q_UNUSED(port);
#endif
    return 0;
}
} // namespace

QtSerialService::QtSerialService(int linePollMs, QObject *parent)
    : SerialService(parent), m_port(new QSerialPort(this)), m_lineTimer(new QTimer(this))
{
    m_lineTimer->setInterval(linePollMs);
    connect(m_lineTimer, &QTimer::timeout, this, &QtSerialService::pollLines);
    connect(m_port, &QSerialPort::errorOccurred, this, &QtSerialService::onError);
    connect(m_port, &QSerialPort::readyRead, this, &QtSerialService::onReadyRead);
}

QtSerialService::~QtSerialService()
{
    disconnect(m_port, nullptr, this, nullptr);
    close();
}

void QtSerialService::open(const QString &name, int baudRate)
{
    close();
    if (name.isEmpty())
        throw AppError(serialerror::noSuchPort());
    const QString device = serialDevicePath(name);
#ifdef Q_OS_UNIX
    // Qt takes its lock before it looks at the device, so a missing device
    // could otherwise be reported as one in use.
    if (!QFileInfo::exists(device))
        throw AppError(serialerror::noSuchPort());
#endif

    m_port->setPortName(device);
    m_port->setBaudRate(baudRate);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);

    bool opened;
    {
        Scope quiet(m_quiet);
        opened = m_port->open(QIODevice::ReadWrite);
    }
    if (!opened) {
        const QSerialPort::SerialPortError error = m_port->error();
        const QString systemText = m_port->errorString();
        m_port->clearError();
        // Qt reports a lock held elsewhere and a refused device alike.
        const std::optional<DeviceOwnership> denied =
            error == QSerialPort::PermissionError ? deniedDeviceAccess(device) : std::nullopt;
        throw AppError(serialerror::openFailureText(error, device, systemText, denied));
    }
#ifdef Q_OS_UNIX
    if (!lockOpenDevice(int(m_port->handle()))) {
        Scope quiet(m_quiet);
        m_port->close();
        m_port->clearError();
        throw AppError(serialerror::portInUse());
    }
#endif
    ++m_session;

    Scope quiet(m_quiet);
    // A pseudo-terminal has no modem lines: these fail there, harmlessly.
    m_port->setDataTerminalReady(true);
    m_port->setRequestToSend(true);
    // Whatever the box sent before we listened is no reply to us.
    m_port->clear(QSerialPort::Input);
    m_port->clearError();
    m_lines = m_port->pinoutSignals();
    if (m_port->error() == QSerialPort::NoError)
        m_lineTimer->start();
    m_port->clearError();
}

void QtSerialService::close()
{
    if (!m_port->isOpen())
        return;
    m_lineTimer->stop();
    ++m_session;
    m_failurePending = false;
    m_emptyReads = 0;
    m_announcePending = false;

    Scope quiet(m_quiet);
    m_port->setDataTerminalReady(false);
    m_port->setRequestToSend(false);
    // Output still stuck in the driver belongs to a device that stopped taking
    // it: drop it so close() does not wait for it. Output already gone (the
    // switch-off letters) must not be flushed: on a pseudo-terminal that would
    // discard what the far end has not read yet.
    m_port->clear(QSerialPort::Input);
    if (driverOutputQueue(*m_port) > 0)
        m_port->clear(QSerialPort::Output);
    m_port->close();
    m_port->clearError();
}

bool QtSerialService::isOpen() const
{
    return m_port->isOpen();
}

void QtSerialService::write(const QByteArray &bytes)
{
    if (!m_port->isOpen())
        throw AppError(serialerror::writeFailed());
    if (bytes.isEmpty())
        return;

    bool ok;
    {
        Scope writing(m_writing);
        const QDeadlineTimer deadline(100LL * bytes.size() + 1000);
        ok = m_port->write(bytes) == bytes.size();
        while (ok && m_port->bytesToWrite() > 0) {
            const qint64 left = deadline.remainingTime();
            ok = m_port->waitForBytesWritten(int(qMin<qint64>(left, INT_MAX)));
        }
        // Written means sent: wait until the driver has put the bytes on the wire.
        while (ok && driverOutputQueue(*m_port) > 0) {
            if (deadline.hasExpired())
                ok = false;
            else
                QThread::usleep(200);
        }
    }
    if (!ok) {
        // Give the rest up rather than let it trickle out later.
        Scope quiet(m_quiet);
        if (m_port->isOpen())
            m_port->clear(QSerialPort::Output);
        m_port->clearError();
        throw AppError(serialerror::writeFailed());
    }
}

qint64 QtSerialService::bytesWaiting() const
{
    return m_port->isOpen() ? m_port->bytesAvailable() : 0;
}

QByteArray QtSerialService::read(qint64 maxBytes)
{
    if (!m_port->isOpen())
        throw AppError(serialerror::readFailed());
    const qint64 n = qMin(qMax<qint64>(maxBytes, 0), m_port->bytesAvailable());
    QByteArray bytes(n, Qt::Uninitialized);
    const qint64 got = m_port->read(bytes.data(), n);
    if (got < 0)
        throw AppError(serialerror::readFailed());
    bytes.truncate(got);
    return bytes;
}

void QtSerialService::discardInput()
{
    if (!m_port->isOpen())
        return;
    Scope quiet(m_quiet);
    m_port->clear(QSerialPort::Input);
    m_port->clearError();
}

QList<SerialPortEntry> QtSerialService::ports() const
{
    // Qt finds serial ports through udev or sysfs: on-board UARTs that are
    // really there, USB adapters (ttyUSB, ttyACM) with the name the system
    // gives the adapter, where it gives one.
    QList<SerialPortEntry> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ports.append({info.portName(), info.description()});
    return sortPorts(ports);
}

void QtSerialService::onError(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError ||
        error == QSerialPort::NotOpenError)
        return;
    if (m_quiet > 0 || !m_port->isOpen())
        return;
    // A read that finds nothing now and then is no loss of the device (seen on
    // a pseudo-terminal under load); a vanished device repeats it without end.
    if (error == QSerialPort::ReadError && ++m_emptyReads < VanishedAfterEmptyReads) {
        m_port->clearError();
        return;
    }
    // A device that went away keeps the port readable with nothing to read, so
    // Qt repeats the error for as long as the port stays open.
    failLater();
}

// Runs a step on the next turn of the event loop, once however often it is
// asked for before then, and not at all when the port was closed meanwhile.
void QtSerialService::runOnceLater(bool &pending, std::function<void()> step)
{
    if (pending)
        return;
    pending = true;
    const quint64 session = m_session;
    QMetaObject::invokeMethod(
        this,
        [this, &pending, session, step = std::move(step)] {
            if (session != m_session)
                return;
            pending = false;
            step();
        },
        Qt::QueuedConnection);
}

void QtSerialService::failLater()
{
    // Closing from inside Qt's own notification is not safe; the next turn of
    // the event loop is soon enough.
    runOnceLater(m_failurePending, [this] {
        close();
        emit failed(serialerror::readFailed());
    });
}

void QtSerialService::onReadyRead()
{
    m_emptyReads = 0;
    if (m_writing > 0)
        announceBytesLater();
    else
        emit bytesReceived(m_port->bytesAvailable());
}

void QtSerialService::announceBytesLater()
{
    runOnceLater(m_announcePending, [this] {
        if (const qint64 waiting = m_port->bytesAvailable(); waiting > 0)
            emit bytesReceived(waiting);
    });
}

void QtSerialService::pollLines()
{
    if (!m_port->isOpen())
        return;
    if (m_port->error() != QSerialPort::NoError)
        m_port->clearError();
    const QSerialPort::PinoutSignals now = m_port->pinoutSignals();
    if (m_port->error() != QSerialPort::NoError)
        return; // the error handler takes the port down
    const QList<ModemLineChange> changes = modemLineChanges(m_lines, now);
    m_lines = now;
    const quint64 session = m_session;
    for (const ModemLineChange &c : changes) {
        emit lineChanged(c.line, c.on);
        if (session != m_session)
            return; // a handler closed or reopened the port
    }
}
