/*
 * Checks the serial port code at two levels. The first class feeds tables of values to the
 * functions that map names, sort ports, word open failures and compare modem lines, so it needs no
 * device. The second opens the real service on pseudo-terminals, writes or hangs up at the far
 * end, and watches the service through its signals and its reads. Signals that depend on incoming
 * data need a turning event loop, hence the waiting checks. One test starts this same program
 * again as another user to see an open refused.
 */
#include "core/app_error.h"
#include "platform/modem_lines.h"
#include "platform/qt_serial_service.h"
#include "platform/serial_baud_rates.h"
#include "platform/serial_errors.h"
#include "platform/serial_port_names.h"
#include "support/pseudo_terminal.h"
#include "support/test_registry.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {
// Gives the text of a raised AppError, or a marker when the call returns normally, so that both
// outcomes can be compared as strings. Other exceptions are not caught and fail the test.
template <class Call> QString raisedText(Call &&call)
{
    try {
        call();
    } catch (const AppError &e) {
        return e.text();
    }
    return QStringLiteral("<nothing raised>");
}

// All 256 values in order, among them zero, CR, LF and the flow control characters 0x11 and 0x13.
// A terminal left in its usual line mode would change or swallow some of these, so they show
// whether the port passes raw bytes.
QByteArray everyByteValue()
{
    QByteArray bytes;
    for (int v = 0; v < 256; ++v)
        bytes.append(char(v));
    return bytes;
}

using Pins = QSerialPort::PinoutSignals;
} // namespace

class SerialPortNamesTest : public QObject
{
    Q_OBJECT
private slots:
    void devicePath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("device");
        // clang-format off
        QTest::newRow("default COM2") << "COM2" << "/dev/ttyS1";
        // COM numbers start at 1 and ttyS numbers at 0, so COMn becomes ttyS(n-1): COM1 gives
        // ttyS0 and Com10 gives ttyS9.
        QTest::newRow("COM1") << "COM1" << "/dev/ttyS0";
        QTest::newRow("lower case") << "com3" << "/dev/ttyS2";
        QTest::newRow("mixed case, two digits") << "Com10" << "/dev/ttyS9";
        // Subtracting one would give the number -1, so the name is kept as an ordinary one under
        // /dev.
        QTest::newRow("COM0 is no alias") << "COM0" << "/dev/COM0";
        QTest::newRow("leading zero is no alias") << "COM01" << "/dev/COM01";
        QTest::newRow("bare COM") << "COM" << "/dev/COM";
        QTest::newRow("trailing letters") << "COM2a" << "/dev/COM2a";
        // The digits exceed a 32-bit integer. The name must fall back to a plain device name
        // rather than wrap round to some other port.
        QTest::newRow("too large for a number") << "COM99999999999" << "/dev/COM99999999999";
        QTest::newRow("listed name") << "ttyS0" << "/dev/ttyS0";
        QTest::newRow("USB adapter") << "ttyUSB0" << "/dev/ttyUSB0";
        QTest::newRow("ttyS10") << "ttyS10" << "/dev/ttyS10";
        // A name that contains a slash is a path already and gets no /dev/ in front, even when it
        // ends in a COM name as in the next row.
        QTest::newRow("pseudo-terminal path") << "/dev/pts/5" << "/dev/pts/5";
        QTest::newRow("path ending in COM2") << "/tmp/COM2" << "/tmp/COM2";
        QTest::newRow("relative path") << "./port" << "./port";
        QTest::newRow("parent path") << "../port" << "../port";
        // clang-format on
    }
    void devicePath()
    {
        QFETCH(QString, name);
        QFETCH(QString, device);
        QCOMPARE(serialDevicePath(name), device);
    }

    void sorting_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("sorted");
        // clang-format off
        QTest::newRow("10 before 2") << QStringList{"ttyS2", "ttyS10", "ttyS1"}
                                     << QStringList{"ttyS1", "ttyS10", "ttyS2"};
        // Plain alphabetical order puts ttyACM before ttyS before ttyUSB; the kinds of device have
        // no ranking of their own.
        QTest::newRow("kinds of device") << QStringList{"ttyUSB0", "ttyS0", "ttyACM0"}
                                         << QStringList{"ttyACM0", "ttyS0", "ttyUSB0"};
        // By character code 'B' (66) would come before 'a' (97), so this row fails if case counts.
        QTest::newRow("case ignored") << QStringList{"ttyB", "ttya"} << QStringList{"ttya", "ttyB"};
        QTest::newRow("COM names") << QStringList{"COM2", "COM10", "COM1"}
                                   << QStringList{"COM1", "COM10", "COM2"};
        // A name that occurs twice is kept once, so the sorted list can be shorter than the input.
        QTest::newRow("listed once") << QStringList{"ttyS0", "ttyUSB0", "ttyS0"}
                                     << QStringList{"ttyS0", "ttyUSB0"};
        QTest::newRow("none") << QStringList{} << QStringList{};
        // clang-format on
    }
    void sorting()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, sorted);
        // Each description must stay with its name.
        auto entries = [](const QStringList &names) {
            // The description is derived from the name, so comparing whole entries also catches a
            // description that ended up beside another name.
            QList<SerialPortEntry> ports;
            for (const QString &name : names)
                ports.append({name, "about " + name});
            return ports;
        };
        QCOMPARE(sortPorts(entries(names)), entries(sorted));
    }

    void openFailure_data()
    {
        QTest::addColumn<QSerialPort::SerialPortError>("error");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("systemText");
        QTest::addColumn<QString>("denied"); // "owner group mode"; empty: not refused
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("missing") << QSerialPort::DeviceNotFoundError << "/dev/ttyS7"
                                 << "No such file or directory" << ""
                                 << "Попытка открыть несуществующий COM-порт";
        // This row, the next one and the three refusals after them share one error code. They
        // differ in the system's text and in whether the node's ownership is given, and the
        // message has to follow from those.
        QTest::newRow("locked") << QSerialPort::PermissionError << "/dev/ttyUSB0"
                                << "Permission error while locking the device" << ""
                                << "Порт занят другой программой";
        QTest::newRow("busy") << QSerialPort::PermissionError << "/dev/ttyS0"
                              << "Device or resource busy" << ""
                              << "Порт занят другой программой";
        // In mode 660 the group may read and write, so joining it would help and the message names
        // it.
        QTest::newRow("no access") << QSerialPort::PermissionError << "/dev/ttyS1"
                                   << "Permission denied" << "root dialout 660"
                                   << "Нет доступа к порту /dev/ttyS1: пользователь должен "
                                      "входить в группу dialout";
        // In mode 640 the group digit is 4, read without write. A port needs both, so advice to
        // join dialout would be of no use and the message gives the rights instead.
        QTest::newRow("group may only read") << QSerialPort::PermissionError << "/dev/ttyUSB0"
                                             << "Permission denied" << "root dialout 640"
                                             << "Нет доступа к порту /dev/ttyUSB0: права 640, "
                                                "владелец root, группа dialout; открыть его "
                                                "может только владелец";
        QTest::newRow("owner only") << QSerialPort::PermissionError << "/dev/ttyS1"
                                    << "Permission denied" << "root root 600"
                                    << "Нет доступа к порту /dev/ttyS1: права 600, владелец root, "
                                       "группа root; открыть его может только владелец";
        // The node exists and opens, yet takes no serial settings. The fixed first sentence is
        // then followed by the path and the system's reason.
        QTest::newRow("not a terminal")
            << QSerialPort::UnsupportedOperationError << "/dev/null"
            << "Inappropriate ioctl for device" << ""
            << "Попытка открыть несуществующий COM-порт: /dev/null не принимает настройки "
               "последовательного порта (Inappropriate ioctl for device)";
        QTest::newRow("no UART behind the node")
            << QSerialPort::ResourceError << "/dev/ttyS3" << "Input/output error" << ""
            << "Попытка открыть несуществующий COM-порт: не удалось открыть /dev/ttyS3 "
               "(Input/output error)";
        // With no system text the message ends after the path, without an empty pair of brackets.
        QTest::newRow("unknown, no system text")
            << QSerialPort::UnknownError << "/dev/ttyS3" << "" << ""
            << "Попытка открыть несуществующий COM-порт: не удалось открыть /dev/ttyS3";
        // clang-format on
    }
    void openFailure()
    {
        QFETCH(QSerialPort::SerialPortError, error);
        QFETCH(QString, device);
        QFETCH(QString, systemText);
        QFETCH(QString, denied);
        QFETCH(QString, text);
        std::optional<DeviceOwnership> ownership;
        // An empty string splits into one empty part, so the ownership stays unset. "root dialout
        // 660" splits into three, and the mode is read as octal: 660 becomes 432 in decimal.
        if (const QStringList who = denied.split(' '); who.size() == 3)
            ownership = DeviceOwnership{who[0], who[1], who[2].toUInt(nullptr, 8)};
        QCOMPARE(serialerror::openFailureText(error, device, systemText, ownership), text);
    }

    void lineChanges_data()
    {
        QTest::addColumn<Pins>("before");
        QTest::addColumn<Pins>("after");
        QTest::addColumn<QList<ModemLineChange>>("changes");
        const Pins none = QSerialPort::NoSignal;
        const Pins cts = QSerialPort::ClearToSendSignal;
        const Pins dsr = QSerialPort::DataSetReadySignal;
        const Pins dcd = QSerialPort::DataCarrierDetectSignal;
        // Two outputs of the computer and the ring signal. They are not reported, so turning all
        // three on must give an empty list.
        const Pins others = QSerialPort::DataTerminalReadySignal |
                            QSerialPort::RequestToSendSignal | QSerialPort::RingIndicatorSignal;
        // clang-format off
        QTest::newRow("nothing changes") << (cts | dcd) << (cts | dcd) << QList<ModemLineChange>{};
        QTest::newRow("carrier off") << (cts | dsr | dcd) << (cts | dsr)
                                     << QList<ModemLineChange>{{ModemLine::Rlsd, false}};
        QTest::newRow("CTS on") << none << cts << QList<ModemLineChange>{{ModemLine::Cts, true}};
        // Two lines change in one step and each gets its own entry. The order is CTS, DSR, RLSD
        // whichever way the lines went, as the next row shows too.
        QTest::newRow("DSR on, CTS off") << cts << dsr
                                         << QList<ModemLineChange>{{ModemLine::Cts, false},
                                                                   {ModemLine::Dsr, true}};
        QTest::newRow("all three on")
            << none << (cts | dsr | dcd)
            << QList<ModemLineChange>{{ModemLine::Cts, true}, {ModemLine::Dsr, true},
                                      {ModemLine::Rlsd, true}};
        QTest::newRow("unwatched lines ignored") << none << others << QList<ModemLineChange>{};
        // clang-format on
    }
    void lineChanges()
    {
        QFETCH(Pins, before);
        QFETCH(Pins, after);
        QFETCH(QList<ModemLineChange>, changes);
        QCOMPARE(modemLineChanges(before, after), changes);
    }
};

// The real service on a pseudo-terminal that the test drives from the far end.
class QtSerialServiceTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Set for the unprivileged run of refusedDeviceSaysWhoMayOpenIt.
    static constexpr char kRefusedNode[] = "ORTAVIX_TEST_REFUSED_NODE";
    // The message the child must get. The parent builds it, since it knows the owner, the group
    // and the mode it gave the node.
    static constexpr char kRefusedText[] = "ORTAVIX_TEST_REFUSED_TEXT";

private slots:
    // Runs before each row, but the directory belongs to the whole test object. Files and links
    // made in it therefore remain for later rows and tests.
    void init() { QVERIFY(m_dir.isValid()); }

    void openFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // False where the message goes on with the system's own wording; then just its beginning
        // is compared.
        QTest::addColumn<bool>("exact");
        const QString missing = QStringLiteral("Попытка открыть несуществующий COM-порт");
        // clang-format off
        QTest::newRow("missing device") << "/dev/ortavix-absent" << missing << true;
        QTest::newRow("missing name under /dev") << "ttyORTAVIX9" << missing << true;
        QTest::newRow("empty name") << "" << missing << true;
        // COM200 stands for /dev/ttyS199. The row is left out on a machine that has such a node,
        // where the open would not fail as missing.
        if (!QFile::exists("/dev/ttyS199"))
            QTest::newRow("COMn of a port not present") << "COM200" << missing << true;
        // Made here, while the rows are built, because its path goes into both the name and the
        // expected text. The file is still there when the row runs, since the directory outlives
        // it.
        QFile plain(m_dir.filePath("plain-file"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QTest::newRow("a plain file")
            << plain.fileName() << missing + ": " + plain.fileName() + " не принимает" << false;
        // clang-format on
    }
    void openFailures()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(bool, exact);
        QtSerialService port;
        const QString raised = raisedText([&] { port.open(name, 9600); });
        if (exact)
            QCOMPARE(raised, text);
        else
            QVERIFY2(raised.startsWith(text), qPrintable(raised));
        // A failed open must leave the service closed, not half open with a device it could not
        // set up.
        QVERIFY(!port.isOpen());
    }

    // A name the user typed that is no listed port: a pseudo-terminal, or the
    // stable link udev makes for an adapter (/dev/serial/by-id/...).
    void typedPathsOpen_data()
    {
        QTest::addColumn<bool>("throughLink");
        // clang-format off
        QTest::newRow("pseudo-terminal") << false;
        QTest::newRow("link to the device") << true;
        // clang-format on
    }
    void typedPathsOpen()
    {
        QFETCH(bool, throughLink);
        PseudoTerminal pty;
        QVERIFY(pty.isValid());
        QString name = pty.slavePath();
        if (throughLink) {
            // Nothing in this name tells which terminal is behind it, so the open has to follow
            // the link.
            name = m_dir.filePath("usb-FTDI_FT232R_USB_UART_A10K1BX4-if00-port0");
            QVERIFY(QFile::link(pty.slavePath(), name));
        }
        QtSerialService port;
        port.open(name, 9600);
        // Reading the byte at the far end shows that the open reached this very terminal and not
        // just some device.
        port.write("1");
        QCOMPARE(pty.read(1), QByteArray("1"));
    }

    // A device the user may not open says so and names the group to join,
    // the group the device really has, or, where the group may not use it
    // either, that only its owner may. Making the node and handing it to
    // someone else needs root; the open runs again as an unprivileged user.
    void refusedDeviceSaysWhoMayOpenIt_data()
    {
        QTest::addColumn<unsigned>("mode");
        QTest::newRow("group may use it") << 0660u;
        QTest::newRow("owner only") << 0600u;
    }
    // Runs in two roles. The parent, as root, makes a node owned by daemon:uucp, puts its path and
    // the expected message into the environment, and starts this program again for the same row as
    // nobody. The child finds the path set, tries the open and returns before any of the set-up.
    // The child's printed result then decides the parent's.
    void refusedDeviceSaysWhoMayOpenIt()
    {
        QFETCH(unsigned, mode);
        // Set only in the child's environment, so an empty value means this is the parent.
        const QString childNode = qEnvironmentVariable(kRefusedNode);
        if (!childNode.isEmpty()) {
            QtSerialService port;
            QCOMPARE(raisedText([&] { port.open(childNode, 9600); }),
                     qEnvironmentVariable(kRefusedText));
            QVERIFY(!port.isOpen());
            return;
        }
        if (::geteuid() != 0)
            QSKIP("making a device node owned by another user needs root");
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty())
            QSKIP("no setpriv to run the open as another user");
        // Owned by one user and group, opened by another user outside that group.
        const struct passwd *found = ::getpwnam("daemon");
        const struct group *group = ::getgrnam("uucp");
        if (!found || !group)
            QSKIP("the user daemon and the group uucp are needed");
        // Copied out now, because getpwnam returns a pointer to storage that the next call may
        // overwrite, and "nobody" is looked up below.
        const uid_t ownerUid = found->pw_uid;
        const gid_t groupGid = group->gr_gid;
        const QString groupName = QString::fromLocal8Bit(group->gr_name);
        found = ::getpwnam("nobody");
        if (!found)
            QSKIP("the user nobody is needed");
        const uid_t userUid = found->pw_uid;
        const gid_t userGid = found->pw_gid;

        // The node is /dev/null's, so nothing happens should it open after all.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A temporary directory is open to its owner alone. Others need search permission to reach
        // the node; without it the open would fail at the directory and say nothing about the
        // node's own rights.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ExeOwner | QFile::ReadOther |
                                                      QFile::ExeOther));
        const QString node = dir.filePath("ttyUSB7");
        const QByteArray nodePath = QFile::encodeName(node);
        // Even root may be refused this, for example in a container without the needed capability,
        // so a failure skips the test.
        if (::mknod(nodePath.constData(), S_IFCHR | mode, makedev(1, 3)) != 0)
            QSKIP(qPrintable("cannot make a device node here: " + qt_error_string(errno)));
        QCOMPARE(::chown(nodePath.constData(), ownerUid, groupGid), 0);
        // With a umask of 022, mknod turns 0660 into 0640. The group could then no longer write,
        // and another message would be due.
        QCOMPARE(::chmod(nodePath.constData(), mode), 0); // whatever the umask

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kRefusedNode, node);
        // Mode 0660 lets the group in, so the text names the group to join. Mode 0600 shuts it
        // out, so the text gives the rights and the owner instead. The group's name comes from the
        // system's entry.
        env.insert(kRefusedText,
                   "Нет доступа к порту " + node +
                       (mode == 0660 ? ": пользователь должен входить в группу " + groupName
                                     : ": права 600, владелец daemon, группа " + groupName +
                                           "; открыть его может только владелец"));
        child.setProcessEnvironment(env);
        // One stream for both kinds of output, so that the checks below can show the child's whole
        // report when they fail.
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Changing the user and group is not enough: without --clear-groups the child would keep
        // root's supplementary groups, and one of them might open the node. The last argument,
        // function:row, limits the child to the row now running.
        child.start(setpriv,
                    {"--reuid=" + QString::number(userUid), "--regid=" + QString::number(userGid),
                     "--clear-groups", "--", QCoreApplication::applicationFilePath(),
                     "QtSerialServiceTest",
                     QStringLiteral("refusedDeviceSaysWhoMayOpenIt:") + QTest::currentDataTag()});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 output.constData());
        // The child really ran the check rather than skipping it.
        QVERIFY2(output.contains("PASS   : QtSerialServiceTest::refusedDeviceSaysWhoMayOpenIt"),
                 output.constData());
    }

    // The same device under its own name, or reached through a link (which
    // Qt's lock by name misses, and root passes TIOCEXCL).
    void portHeldElsewhereIsInUse_data()
    {
        QTest::addColumn<bool>("throughLink");
        // clang-format off
        QTest::newRow("same name") << false;
        QTest::newRow("second name is a link") << true;
        // clang-format on
    }
    void portHeldElsewhereIsInUse()
    {
        QFETCH(bool, throughLink);
        PseudoTerminal pty;
        QVERIFY(pty.isValid());
        QString secondName = pty.slavePath();
        if (throughLink) {
            secondName = m_dir.filePath("ttyBOX");
            // QFile::link fails when the name exists, and the directory is shared by the whole
            // class, so an older link has to go first.
            QFile::remove(secondName);
            QVERIFY(QFile::link(pty.slavePath(), secondName));
        }
        QtSerialService first, second;
        first.open(pty.slavePath(), 9600);
        // The holder used the terminal's own name. In the link row the second name differs as a
        // string, so the device itself must be found in use, not its name.
        QCOMPARE(raisedText([&] { second.open(secondName, 9600); }),
                 QStringLiteral("Порт занят другой программой"));
        QVERIFY(!second.isOpen());
        // The refused attempt may not disturb the holder, which must stay open and still reach the
        // far end.
        QVERIFY(first.isOpen());
        first.write("1");
        QCOMPARE(pty.read(1), QByteArray("1"));
    }

    void closeReleasesThePort()
    {
        PseudoTerminal pty;
        QVERIFY(pty.isValid());
        QtSerialService first, second;
        first.close(); // never opened: nothing happens
        first.open(pty.slavePath(), 9600);
        first.close();
        // Closing twice must be harmless, just like closing a port that was not opened.
        first.close();
        QVERIFY(!first.isOpen());
        // A second service can take the terminal only if the first really gave up its hold;
        // otherwise this open raises and the test fails.
        second.open(pty.slavePath(), 9600);
        QVERIFY(second.isOpen());
    }

    void openingAnotherPortReleasesTheFirst()
    {
        PseudoTerminal a, b;
        QVERIFY(a.isValid() && b.isValid());
        QtSerialService port, other;
        port.open(a.slavePath(), 9600);
        port.open(b.slavePath(), 19200);
        QVERIFY(port.isOpen());
        // Succeeds only if opening b made the service let go of a. The write below then shows that
        // the service now talks to b.
        other.open(a.slavePath(), 9600);
        port.write("2");
        QCOMPARE(b.read(1), QByteArray("2"));
    }

    void everyListedSpeedOpens_data()
    {
        QTest::addColumn<int>("rate");
        // The rows come from the list itself, so a speed added there is tested without a change
        // here.
        for (int rate : kSerialBaudRates)
            QTest::addRow("%d", rate) << rate;
    }
    void everyListedSpeedOpens()
    {
        QFETCH(int, rate);
        PseudoTerminal pty;
        QVERIFY(pty.isValid());
        QtSerialService port;
        QCOMPARE(raisedText([&] { port.open(pty.slavePath(), rate); }),
                 QStringLiteral("<nothing raised>"));
        QVERIFY(port.isOpen());
        // Read back from the terminal, because an open that raises nothing could still have left
        // another speed set.
        QCOMPARE(pty.lineSpeed(), rate);
    }

    void writesReachTheFarEnd_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // clang-format off
        QTest::newRow("request") << QByteArray("1");
        QTest::newRow("outputs off") << QByteArray("abcdef");
        // Would come out changed if output processing were on, for example LF sent as CR LF.
        QTest::newRow("every byte value, untranslated") << everyByteValue();
        // clang-format on
    }
    void writesReachTheFarEnd()
    {
        QFETCH(QByteArray, bytes);
        PseudoTerminal pty;
        QVERIFY(pty.isValid());
        QtSerialService port;
        port.open(pty.slavePath(), 9600);
        port.write(bytes);
        QCOMPARE(pty.read(bytes.size()), bytes);
    }

    void farEndBytesAreAnnouncedAndRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // clang-format off
        QTest::newRow("reply") << QByteArray("\x02\x9A", 2);
        QTest::newRow("every byte value, untranslated") << everyByteValue();
        // 256 × 12 = 3072 bytes, enough that they may arrive in several pieces and be announced
        // several times.
        QTest::newRow("long burst") << everyByteValue().repeated(12);
        // clang-format on
    }
    void farEndBytesAreAnnouncedAndRead()
    {
        QFETCH(QByteArray, bytes);
        PseudoTerminal pty;
        QVERIFY(pty.isValid());
        QtSerialService port;
        port.open(pty.slavePath(), 9600);
        QSignalSpy received(&port, &SerialService::bytesReceived);
        QVERIFY(pty.write(bytes));
        // Waits for the total, as the number of signals on the way depends on how the bytes were
        // split up.
        QTRY_COMPARE(port.bytesWaiting(), qint64(bytes.size()));
        QVERIFY(!received.isEmpty());
        QCOMPARE(received.last().at(0).toLongLong(), qint64(bytes.size()));
        // Asks for 10 more than there are: the read returns what is waiting, without blocking or
        // raising.
        QCOMPARE(port.read(bytes.size() + 10), bytes);
        QCOMPARE(port.bytesWaiting(), 0);
    }

    void splitReplyAccumulatesUntilRead()
    {
        PseudoTerminal pty;
        QVERIFY(pty.isValid());
        QtSerialService port;
        port.open(pty.slavePath(), 9600);
        QSignalSpy received(&port, &SerialService::bytesReceived);
        QVERIFY(pty.write("\x01"));
        // The first byte must be announced before the others are sent, or all three could arrive
        // as one piece and nothing would be split.
        QVERIFY(received.wait());
        QCOMPARE(received.last().at(0).toLongLong(), 1);
        QVERIFY(pty.write("\x02\x03"));
        // Announced with everything unread, not only the newest bytes.
        QTRY_COMPARE(received.last().at(0).toLongLong(), 3);
        QCOMPARE(port.read(2), QByteArray("\x01\x02"));
        QCOMPARE(port.bytesWaiting(), 1);
        QCOMPARE(port.read(5), QByteArray("\x03"));
        // On an open port with nothing waiting, a read gives an empty array. It is on a closed
        // port that reading raises.
        QCOMPARE(port.read(5), QByteArray());
    }

    void inputFromBeforeOpenIsDiscarded()
    {
        PseudoTerminal pty;
        QVERIFY(pty.isValid());
        QVERIFY(pty.write("stale"));
        // The 5 bytes must have reached the terminal's input queue before the open. If they were
        // still on their way, they would count as new input.
        QVERIFY(pty.waitUntilSlaveHolds(5));
        QtSerialService port;
        port.open(pty.slavePath(), 9600);
        QSignalSpy received(&port, &SerialService::bytesReceived);
        QVERIFY(pty.write("\x02\x9A"));
        // Had the stale bytes survived, 7 would be waiting instead of 2. The read then asks for
        // 100 to show that nothing else is left.
        QTRY_COMPARE(port.bytesWaiting(), 2);
        QCOMPARE(port.read(100), QByteArray("\x02\x9A"));
    }

    void discardInputDropsUnreadBytes()
    {
        PseudoTerminal pty;
        QVERIFY(pty.isValid());
        QtSerialService port;
        port.open(pty.slavePath(), 9600);
        QVERIFY(pty.write("old"));
        // The bytes must be in the service before they are discarded, or they could turn up
        // afterwards and mix with "new".
        QTRY_COMPARE(port.bytesWaiting(), 3);
        port.discardInput();
        QCOMPARE(port.bytesWaiting(), 0);
        // Discarding empties the buffer but leaves the port open and listening.
        QVERIFY(pty.write("new"));
        QTRY_COMPARE(port.bytesWaiting(), 3);
        QCOMPARE(port.read(3), QByteArray("new"));
    }

    // Qt reads the port while it waits for a write; the link must not see a
    // reply arrive from inside its own request.
    void bytesArrivingDuringWriteAreAnnouncedAfterIt()
    {
        PseudoTerminal pty;
        QVERIFY(pty.isValid());
        QtSerialService port;
        port.open(pty.slavePath(), 9600);
        bool writing = false;
        int announcedWhileWriting = 0;
        // Adds 1 for each signal that comes while the flag is set and 0 otherwise. Connected
        // directly, the lambda runs at the moment of the signal, which a count taken afterwards
        // could not show.
        connect(&port, &SerialService::bytesReceived, this,
                [&] { announcedWhileWriting += writing; });
        QSignalSpy received(&port, &SerialService::bytesReceived);
        QVERIFY(pty.write("\x02\x9A"));
        // The reply has to be in the queue before the write starts. Otherwise it might arrive
        // later by chance, and the test would pass without meeting the case.
        QVERIFY(pty.waitUntilSlaveHolds(2));
        writing = true;
        port.write("1");
        writing = false;
        QCOMPARE(pty.read(1), QByteArray("1"));
        // Held back does not mean lost: once the event loop turns, the two bytes are announced,
        // and in one signal.
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(announcedWhileWriting, 0);
        QCOMPARE(received.last().at(0).toLongLong(), 2);
        QCOMPARE(port.read(2), QByteArray("\x02\x9A"));
    }

    void closedPortRefusesReadAndWrite()
    {
        QtSerialService port;
        QCOMPARE(raisedText([&] { port.write("1"); }), QStringLiteral("Ошибка записи в порт"));
        QCOMPARE(raisedText([&] { port.read(2); }), QStringLiteral("Ошибка чтения из порта"));
        // Unlike read and write, asking for the count and discarding do not raise on a closed
        // port: the count is 0 and the discard does nothing.
        QCOMPARE(port.bytesWaiting(), 0);
        port.discardInput();
    }

    void vanishedDeviceClosesAndIsReportedOnce()
    {
        PseudoTerminal pty;
        QVERIFY(pty.isValid());
        QtSerialService port;
        port.open(pty.slavePath(), 9600);
        QSignalSpy failed(&port, &SerialService::failed);
        // Closing the far end hangs up the terminal, which to the service looks like an adapter
        // being pulled out.
        pty.closeMaster();
        QVERIFY(failed.wait());
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().at(0).toString(), QStringLiteral("Ошибка чтения из порта"));
        QVERIFY(!port.isOpen());

        // The event loop goes on turning, and the failure is not repeated.
        int turns = 0;
        // A timer of interval 0 fires on each turn of the event loop. Counting 500 turns gives a
        // repeated report ample chance to appear, without relying on a fixed time.
        QTimer ticker;
        ticker.setInterval(0);
        connect(&ticker, &QTimer::timeout, this, [&] { ++turns; });
        ticker.start();
        QTRY_VERIFY(turns >= 500);
        QCOMPARE(failed.size(), 1);
        QVERIFY(!port.isOpen());
    }

    void writeToVanishedDeviceFails()
    {
        PseudoTerminal pty;
        QVERIFY(pty.isValid());
        QtSerialService port;
        port.open(pty.slavePath(), 9600);
        QSignalSpy failed(&port, &SerialService::failed);
        pty.closeMaster();
        // The event loop has not turned since the far end closed, so the service has had no signal
        // of the loss and the write itself must run into it.
        QCOMPARE(raisedText([&] { port.write("a"); }), QStringLiteral("Ошибка записи в порт"));
        // The loss is still reported by signal besides the raised error, and once, not once for
        // each way it was noticed.
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY(!port.isOpen());
    }

    void portCanBeReopenedAfterItsDeviceVanished()
    {
        PseudoTerminal gone, fresh;
        QVERIFY(gone.isValid() && fresh.isValid());
        QtSerialService port;
        port.open(gone.slavePath(), 9600);
        QSignalSpy failed(&port, &SerialService::failed);
        gone.closeMaster();
        QVERIFY(failed.wait());
        // The same object is used again, so nothing of the lost device may remain in it, neither
        // an error state nor a stopped notification.
        port.open(fresh.slavePath(), 9600);
        QSignalSpy received(&port, &SerialService::bytesReceived);
        QVERIFY(fresh.write("\x03\xFF"));
        QVERIFY(received.wait());
        // The first signal may announce just one of the two bytes, so the full count is waited for
        // before reading.
        QTRY_COMPARE(port.bytesWaiting(), 2);
        QCOMPARE(port.read(2), QByteArray("\x03\xFF"));
        // Still the one failure from the first device; opening and using the second adds none.
        QCOMPARE(failed.size(), 1);
    }

    // A pseudo-terminal has no modem lines: that is neither a change nor a fault.
    // Waits out a few polling periods for signals that must not come.
    void portWithoutModemLinesStaysQuiet()
    {
        PseudoTerminal pty;
        QVERIFY(pty.isValid());
        QtSerialService port;
        port.open(pty.slavePath(), 9600);
        QSignalSpy lines(&port, &SerialService::lineChanged);
        QSignalSpy failed(&port, &SerialService::failed);
        // wait returns false when the time runs out without a signal, and that is the good
        // outcome. Five polling periods give a line poll that takes the missing lines for a fault
        // several chances to report it.
        QVERIFY(!failed.wait(5 * QtSerialService::kLinePollMs));
        QCOMPARE(lines.size(), 0);
        QVERIFY(port.isOpen());
    }

    void listedNamesAreSortedDevicesThatExist()
    {
        QtSerialService port;
        const QList<SerialPortEntry> ports = port.ports();
        // Sorting again changes nothing only if the list is already in order and free of
        // duplicates. A machine without serial ports gives an empty list, which passes here and
        // skips the loop.
        QCOMPARE(sortPorts(ports), ports);
        for (const SerialPortEntry &p : ports)
            QVERIFY2(QFile::exists(serialDevicePath(p.name)), qPrintable(p.name));
    }
};

ORTAVIX_TEST(SerialPortNamesTest)
ORTAVIX_TEST(QtSerialServiceTest)
#include "serial_service_test.moc"
