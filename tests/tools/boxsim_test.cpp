/*
 * Runs the boxsim tool as a child process and checks how it behaves as a box on a serial line.
 * Most tests take one path: start a box with options, open the terminal it offers, send request
 * digits or output letters, and compare the two-byte replies and the box's log with the expected
 * bytes. Replies are read against a deadline, while log checks repeat until they match, because
 * the log may lag behind the replies. The last tests cover signals, hang-up and the command line.
 */
#include "support/boxsim_process.h"
#include "support/test_registry.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSet>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// A code travels as two bytes, high byte first: 515 is 0x0203 and gives 02 03. Nothing is cut to
// ten bits, so 0xFFFF gives FF FF.
QByteArray codeBytes(int code)
{
    QByteArray bytes;
    bytes.append(char((code >> 8) & 0xff)).append(char(code & 0xff));
    return bytes;
}

// A client that opens the device as a plain file and leaves the terminal
// settings as the box made them.
class PosixPort
{
public:
    // O_NOCTTY keeps the device from becoming the test's controlling terminal. O_NONBLOCK makes a
    // read with nothing to fetch return at once, which leaves the waiting to poll.
    explicit PosixPort(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK))
    {
    }
    ~PosixPort() { close(); }
    // A copy would close the same descriptor a second time.
    PosixPort(const PosixPort &) = delete;
    PosixPort &operator=(const PosixPort &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    // One write per call, as the program sends each message.
    bool send(const QByteArray &bytes) const
    {
        // A partial write counts as a failure and is not continued; so does a write after the box
        // has gone.
        return ::write(m_fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }

    // Waits for data and returns what one read gives; empty on time-out.
    QByteArray readOnce(int timeoutMs) const
    {
        pollfd p{m_fd, POLLIN, 0};
        // A hang-up can wake poll without POLLIN, and then gives the same empty result as a
        // time-out. There is no loop here, because callers use a single read to see how the bytes
        // were grouped or that none came.
        if (::poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN))
            return {};
        char buffer[256];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        return n > 0 ? QByteArray(buffer, n) : QByteArray();
    }

    // Reads until n bytes have come or the time is up.
    QByteArray readExactly(qsizetype n, int timeoutMs = 5000) const
    {
        QDeadlineTimer deadline(timeoutMs);
        QByteArray bytes;
        while (bytes.size() < n && !deadline.hasExpired()) {
            pollfd p{m_fd, POLLIN, 0};
            // A signal can end poll early, so a failed wait goes back to the loop condition and
            // the deadline decides there.
            if (::poll(&p, 1, int(deadline.remainingTime())) <= 0)
                continue;
            char buffer[256];
            // Takes no more than is missing, so a surplus byte stays queued and a later read can
            // find it.
            const ssize_t got = ::read(m_fd, buffer, size_t(n - bytes.size()));
            // Nothing read and no POLLIN means poll woke for a hang-up or an error. That state
            // would wake it again at once on the next turn, so the loop ends with what it has.
            if (got <= 0 && !(p.revents & POLLIN))
                break;
            if (got > 0)
                bytes.append(buffer, got);
        }
        return bytes;
    }

    int fd() const { return m_fd; }

private:
    int m_fd;
};

// The position in the list gives the input number: {17, 300} becomes --input 1=fixed:17 --input
// 2=fixed:300.
QStringList fixedInputs(const QList<int> &codes)
{
    QStringList options;
    for (int i = 0; i < codes.size(); ++i)
        options << "--input" << QString("%1=fixed:%2").arg(i + 1).arg(codes[i]);
    return options;
}

// All five differ, so a reply meant for another input shows up as a wrong code.
const QList<int> sampleCodes{17, 300, 512, 768, 1023};

// Builds the byte stream a faultless box would send back. Bytes other than 1 to 5 add nothing:
// with sampleCodes, "1A2" gives 00 11 for 17 and then 01 2C for 300. The list must have a code for
// each input requested.
QByteArray repliesTo(const QByteArray &requests, const QList<int> &codes)
{
    QByteArray replies;
    for (char c : requests)
        if (c >= '1' && c <= '5')
            replies += codeBytes(codes[c - '1']);
    return replies;
}

} // namespace

// A macro, because QVERIFY2 leaves the function it stands in and the path must be declared in the
// test's own scope.
#define START_BOX(box, path)                                                                       \
    const QString path = (box).start();                                                            \
    QVERIFY2(!path.isEmpty(), qPrintable((box).failure()))

// The port is a local object and closes at the end of its scope, so inside a loop each turn opens
// the device anew.
#define OPEN_PORT(port, path)                                                                      \
    PosixPort port(path);                                                                          \
    QVERIFY2(port.isOpen(), qPrintable(QString("cannot open %1: %2").arg(path, strerror(errno))))

// Each test run starts a box of its own, so request counts, wave positions and output states begin
// afresh.
class BoxSimTest : public QObject
{
    Q_OBJECT
private slots:
    void fixedCodes_data()
    {
        QTest::addColumn<QList<int>>("codes");
        // clang-format off
        QTest::newRow("spread") << QList<int>{0, 1, 512, 1000, 1023};
        // A terminal left cooked would turn these into signals, line edits or
        // flow control, or hold them until a line end.
        QTest::newRow("terminal control bytes")
            << QList<int>{0x0003, 0x030D, 0x020A, 0x0311, 0x0313};
        QTest::newRow("more control bytes") << QList<int>{0x007F, 0x0004, 0x001A, 0x0015, 0x0017};
        // A fixed code may use the full two bytes, so values past 1023 must come through uncut.
        QTest::newRow("beyond ten bits") << QList<int>{0xFFFF, 0x0A0D, 0x1100, 1024, 0x8000};
        // clang-format on
    }
    void fixedCodes()
    {
        QFETCH(QList<int>, codes);
        BoxSimProcess box(fixedInputs(codes));
        START_BOX(box, path);
        OPEN_PORT(port, path);
        for (int input = 1; input <= 5; ++input) {
            QVERIFY(port.send(QByteArray::number(input)));
            // Compared as hex so that a failure prints readable bytes.
            QCOMPARE(port.readExactly(2).toHex(), codeBytes(codes[input - 1]).toHex());
        }
    }

    void burstIsAnsweredInOrder()
    {
        BoxSimProcess box(fixedInputs(sampleCodes));
        START_BOX(box, path);
        OPEN_PORT(port, path);
        // Seven requests in one write must bring 14 bytes. Inputs 1 and 3 are asked twice, so a
        // box that merged equal requests would fall short.
        const QByteArray burst = "5142331";
        QVERIFY(port.send(burst));
        const QByteArray expected = repliesTo(burst, sampleCodes);
        QCOMPARE(port.readExactly(expected.size()).toHex(), expected.toHex());
    }

    void otherBytesGetNoAnswer_data()
    {
        QTest::addColumn<QByteArray>("noise");
        // clang-format off
        QTest::newRow("digits outside 1..5") << QByteArray("0679");
        QTest::newRow("letters past F") << QByteArray("GgzZ");
        QTest::newRow("output letters") << QByteArray("AaFf");
        QTest::newRow("line ends") << QByteArray("\r\n");
        // The length is given because the text starts with a zero byte and would otherwise be
        // taken as empty.
        QTest::newRow("zero and high bytes") << QByteArray("\x00\xff\x80", 3);
        // clang-format on
    }
    void otherBytesGetNoAnswer()
    {
        QFETCH(QByteArray, noise);
        BoxSimProcess box(fixedInputs(sampleCodes));
        START_BOX(box, path);
        OPEN_PORT(port, path);
        // Replies keep the order of requests, so an answer to the noise would
        // come before the answer to "2".
        QVERIFY(port.send(noise));
        QVERIFY(port.send("2"));
        QCOMPARE(port.readExactly(2).toHex(), codeBytes(sampleCodes[1]).toHex());
        // The log must hold the noise as well, which shows that those bytes arrived and were
        // ignored, not lost on the way.
        QTRY_COMPARE(box.received().toHex(), (noise + "2").toHex());
    }

    void waveSequences_data()
    {
        QTest::addColumn<QString>("wave");
        QTest::addColumn<QList<int>>("codes");
        // clang-format off
        QTest::newRow("fixed") << "fixed:300" << QList<int>{300, 300, 300};
        // The step is added after each request and the sum wraps at 1024: 900 + 300 is 1200, which
        // comes back as 176.
        QTest::newRow("ramp") << "ramp:300" << QList<int>{0, 300, 600, 900, 176, 476};
        QTest::newRow("ramp wraps from its start") << "ramp:5,1020" << QList<int>{1020, 1, 6, 11};
        // Wraps below zero too: 100 - 400 is -300, and adding 1024 gives 724.
        QTest::newRow("ramp down") << "ramp:-400,100" << QList<int>{100, 724, 324, 948};
        // Four requests make one turn, so each moves the wave by a quarter: centre 500, then 600,
        // 500 and 400.
        QTest::newRow("sine in requests") << "sine:4,100,500" << QList<int>{500, 600, 500, 400, 500};
        // 512 + 600 and 512 - 600 leave the scale and are held at 1023 and 0, without the wrap a
        // ramp has.
        QTest::newRow("sine clipped") << "sine:4,600,512" << QList<int>{512, 1023, 512, 0, 512};
        // The swing is 400 around 512 when neither is given. An eighth of a turn adds 400 x 0.707,
        // about 283, which makes 795.
        QTest::newRow("sine default swing")
            << "sine:8" << QList<int>{512, 795, 912, 795, 512, 229, 112, 229, 512};
        // One request is 0.4 of a turn, or 144 degrees, whose sine of 0.588 gives 559. Five
        // requests make two whole turns and bring the wave back to 500.
        QTest::newRow("sine fractional period")
            << "sine:2.5,100,500" << QList<int>{500, 559, 405, 595, 441, 500};
        // clang-format on
    }
    void waveSequences()
    {
        QFETCH(QString, wave);
        QFETCH(QList<int>, codes);
        BoxSimProcess box({"--input", "1=" + wave, "--input", "2=fixed:7"});
        START_BOX(box, path);
        OPEN_PORT(port, path);
        QList<int> got;
        for (qsizetype i = 0; i < codes.size(); ++i) {
            QVERIFY(port.send("1"));
            const QByteArray reply = port.readExactly(2);
            QCOMPARE(reply.size(), 2);
            // Without uchar a byte of 0x80 or more could turn negative: 912 is 0x0390, and its low
            // byte would spoil the sum.
            got << (uchar(reply[0]) << 8 | uchar(reply[1]));
            // Requests to another input do not move this input's wave.
            QVERIFY(port.send("2"));
            QCOMPARE(port.readExactly(2).toHex(), codeBytes(7).toHex());
        }
        QCOMPARE(got, codes);
    }

    void sineInSecondsSwingsAroundItsCentre()
    {
        // The latency spaces the requests well apart within the 200 ms period.
        BoxSimProcess box({"--input", "3=sine:0.2s,100,300", "--latency-ms", "20"});
        START_BOX(box, path);
        OPEN_PORT(port, path);
        QSet<int> seen;
        // With at least 20 ms to a reply, twenty requests span 400 ms or more, which is two full
        // periods.
        for (int i = 0; i < 20; ++i) {
            QVERIFY(port.send("3"));
            const QByteArray reply = port.readExactly(2);
            QCOMPARE(reply.size(), 2);
            const int code = uchar(reply[0]) << 8 | uchar(reply[1]);
            // An amplitude of 100 around 300 allows 200 to 400. The exact codes depend on when the
            // requests arrive, so the test asks for the range and for more than three different
            // values.
            QVERIFY2(code >= 200 && code <= 400, qPrintable(QString::number(code)));
            seen.insert(code);
        }
        QVERIFY2(seen.size() > 3, "the wave did not move with time");
    }

    void defaultWavesDiffer()
    {
        BoxSimProcess box;
        START_BOX(box, path);
        OPEN_PORT(port, path);
        QVERIFY(port.send("12345"));
        const QByteArray replies = port.readExactly(10);
        QCOMPARE(replies.size(), 10);
        QSet<int> codes;
        for (int i = 0; i < 10; i += 2) {
            const int code = uchar(replies[i]) << 8 | uchar(replies[i + 1]);
            QVERIFY(code >= 0 && code <= 1023);
            codes.insert(code);
        }
        // Equal codes fall together in the set, so five entries mean that all five inputs gave
        // different first values.
        QCOMPARE(codes.size(), 5);
    }

    void splitReplyArrivesAsTwoBytes()
    {
        BoxSimProcess box(
            {"--input", "1=fixed:515", "--input", "2=fixed:1022", "--split-gap-ms", "400"});
        START_BOX(box, path);
        OPEN_PORT(port, path);
        QVERIFY(port.send("1"));
        // 515 is 0x0203. The 400 ms gap keeps its two bytes apart, so a single read finds just the
        // first.
        QCOMPARE(port.readOnce(5000).toHex(), QByteArray("02"));
        QCOMPARE(port.readOnce(5000).toHex(), QByteArray("03"));
        // Two requests at once must not mix their halves: 03 FE for 1022 comes complete before 02
        // 03 for 515.
        QVERIFY(port.send("21"));
        QCOMPARE(port.readExactly(4).toHex(), (codeBytes(1022) + codeBytes(515)).toHex());
    }

    void latencyDelaysEachReply()
    {
        BoxSimProcess box({"--input", "4=fixed:44", "--latency-ms=300"});
        START_BOX(box, path);
        OPEN_PORT(port, path);
        for (int i = 0; i < 2; ++i) {
            QElapsedTimer clock;
            clock.start();
            QVERIFY(port.send("4"));
            QCOMPARE(port.readExactly(2).toHex(), codeBytes(44).toHex());
            // The clock starts before the request is sent, so it covers the whole latency. There
            // is no tight upper limit, as a busy machine may add to the time.
            QVERIFY2(clock.elapsed() >= 300, qPrintable(QString::number(clock.elapsed())));
        }
    }

    void silentAfterStopsAnswering()
    {
        BoxSimProcess box(fixedInputs(sampleCodes) << "--silent-after"
                                                   << "3");
        START_BOX(box, path);
        OPEN_PORT(port, path);
        // The limit is counted in requests, and the third is still answered.
        for (const QByteArray request : {"1", "2", "3"}) {
            QVERIFY(port.send(request));
            QCOMPARE(port.readExactly(2).toHex(), repliesTo(request, sampleCodes).toHex());
        }
        // The box writes a reply before it reads the next byte, so once the
        // letter is logged any answer to "4" is already on its way.
        QVERIFY(port.send("4"));
        QTRY_COMPARE(box.received(), QByteArray("1234"));
        QVERIFY(port.send("a"));
        QTRY_COMPARE(box.received(), QByteArray("1234a"));
        QCOMPARE(port.readOnce(100).toHex(), QByteArray());
        // Silence stops the replies but not the reading: later requests still reach the log.
        QVERIFY(port.send("5"));
        QTRY_COMPARE(box.received(), QByteArray("1234a5"));
    }

    // Requests "1", "2", "3" one at a time; what comes back for each.
    void faults_data()
    {
        QTest::addColumn<QStringList>("fault");
        QTest::addColumn<QList<QByteArray>>("replies");
        // What the log must hold. A lost request leaves no trace there, hence "13", while a
        // request whose reply is lost or halved is logged as usual.
        QTest::addColumn<QByteArray>("logged");
        const QByteArray r1 = codeBytes(sampleCodes[0]), r2 = codeBytes(sampleCodes[1]),
                         r3 = codeBytes(sampleCodes[2]);
        // clang-format off
        QTest::newRow("request 2 lost") << QStringList{"--drop-request", "2"}
                                        << QList<QByteArray>{r1, {}, r3} << QByteArray("13");
        QTest::newRow("reply 2 lost") << QStringList{"--drop-reply=2"}
                                      << QList<QByteArray>{r1, {}, r3} << QByteArray("123");
        // Reply 2 is 01 2C for code 300, and its first byte, 01, is the half that arrives.
        QTest::newRow("half of reply 2") << QStringList{"--half-reply", "2"}
                                         << QList<QByteArray>{r1, r2.left(1), r3}
                                         << QByteArray("123");
        QTest::newRow("several faults") << QStringList{"--drop-reply", "1", "--half-reply", "3"}
                                        << QList<QByteArray>{{}, r2, r3.left(1)}
                                        << QByteArray("123");
        // clang-format on
    }
    void faults()
    {
        QFETCH(QStringList, fault);
        QFETCH(QList<QByteArray>, replies);
        QFETCH(QByteArray, logged);
        BoxSimProcess box(fixedInputs(sampleCodes) << fault);
        START_BOX(box, path);
        OPEN_PORT(port, path);
        for (int i = 0; i < 3; ++i) {
            // The digit sent equals the request's number, so a fault set for request 2 strikes the
            // reply of input 2.
            QVERIFY(port.send(QByteArray::number(i + 1)));
            // For a lost reply the expected size is 0 and this returns at once; the silence
            // checked on the next line is then the real test.
            QCOMPARE(port.readExactly(replies[i].size()).toHex(), replies[i].toHex());
            QCOMPARE(port.readOnce(300).toHex(), QByteArray()); // nothing more
        }
        QTRY_COMPARE(box.received(), logged);
    }

    void delayedReplyHoldsBackTheNext()
    {
        BoxSimProcess box(fixedInputs(sampleCodes) << "--delay-once"
                                                   << "2:800");
        START_BOX(box, path);
        OPEN_PORT(port, path);
        QVERIFY(port.send("1"));
        QCOMPARE(port.readExactly(2).toHex(), codeBytes(sampleCodes[0]).toHex());
        QVERIFY(port.send("23"));
        // 300 ms of silence lies well within the 800 ms delay. Request 3 has no delay of its own,
        // yet its reply must not overtake that of request 2.
        QCOMPARE(port.readOnce(300).toHex(), QByteArray()); // late, not lost
        QCOMPARE(port.readExactly(4).toHex(),
                 (codeBytes(sampleCodes[1]) + codeBytes(sampleCodes[2])).toHex());
    }

    // A freeze holds request 2 and every request that comes meanwhile, then
    // answers them in order, each the latency after the one before.
    void freezeAnswersTheBacklogInOrder()
    {
        BoxSimProcess box(fixedInputs(sampleCodes) << "--freeze"
                                                   << "2:600"
                                                   << "--latency-ms"
                                                   << "150");
        START_BOX(box, path);
        OPEN_PORT(port, path);
        QVERIFY(port.send("1"));
        QCOMPARE(port.readExactly(2).toHex(), codeBytes(sampleCodes[0]).toHex());
        QVERIFY(port.send("2"));
        QVERIFY(port.send("3"));
        // The wait ends inside the 600 ms freeze, so neither of the two queued requests may have
        // been answered yet.
        QCOMPARE(port.readOnce(400).toHex(), QByteArray()); // frozen
        QCOMPARE(port.readExactly(2).toHex(), codeBytes(sampleCodes[1]).toHex());
        // Request 3 still has its 150 ms latency to wait out, so this one arrives while the queue
        // is not yet empty.
        QVERIFY(port.send("4")); // joins the backlog
        QCOMPARE(port.readExactly(2).toHex(), codeBytes(sampleCodes[2]).toHex());
        QCOMPARE(port.readExactly(2).toHex(), codeBytes(sampleCodes[3]).toHex());
        QVERIFY(port.send("5")); // the backlog is answered: as fast as before
        QCOMPARE(port.readExactly(2).toHex(), codeBytes(sampleCodes[4]).toHex());
        QTRY_COMPARE(box.received(), QByteArray("12345"));
    }

    void outputLetters_data()
    {
        QTest::addColumn<QByteArray>("sent");
        // One character for each output, A's first, with 1 for on: a capital letter switches on
        // and a small one off.
        QTest::addColumn<QString>("outputs");
        // clang-format off
        QTest::newRow("all on") << QByteArray("ABCDEF") << "111111";
        QTest::newRow("all on, then off") << QByteArray("ABCDEFabcdef") << "000000";
        // A, C and E go on and the closing a takes the first off again, which leaves 001010.
        QTest::newRow("mixed") << QByteArray("AbCdEfa") << "001010";
        QTest::newRow("repeated") << QByteArray("FFF") << "000001";
        QTest::newRow("among requests") << QByteArray("1A2b3F") << "100001";
        // clang-format on
    }
    void outputLetters()
    {
        QFETCH(QByteArray, sent);
        QFETCH(QString, outputs);
        BoxSimProcess box(fixedInputs(sampleCodes));
        START_BOX(box, path);
        OPEN_PORT(port, path);
        QCOMPARE(box.outputs(), QString("000000"));
        for (char c : sent)
            QVERIFY(port.send(QByteArray(1, c)));
        // The closing request gives even a row of letters alone a reply to wait for. The expected
        // bytes also include the answers to digits among the letters.
        QVERIFY(port.send("4"));
        const QByteArray expected = repliesTo(sent + "4", sampleCodes);
        QCOMPARE(port.readExactly(expected.size()).toHex(), expected.toHex());
        QTRY_COMPARE(box.received(), sent + "4");
        // Read after the log has shown the last byte, so the state includes all the letters sent.
        QCOMPARE(box.outputs(), outputs);
    }

    void logLinesAreTimeAndHexByte()
    {
        BoxSimProcess box(fixedInputs(sampleCodes));
        START_BOX(box, path);
        OPEN_PORT(port, path);
        for (const QByteArray bytes : {"1", "A", "b", "9"})
            QVERIFY(port.send(bytes));
        QTRY_COMPARE(box.received(), QByteArray("1Ab9"));
        QFile log(box.logPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = log.readAll().split('\n');
        // Four lines, each closed by a line end, split into five pieces of which the last is
        // empty.
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.last(), QByteArray());
        // Only the lines of output letters carry the output states. The b, 62 in hex, switches off
        // an output that was never on, so the states stay at 100000.
        const QStringList shapes{R"(^(\d+) 31$)", R"(^(\d+) 41 outputs=100000$)",
                                 R"(^(\d+) 62 outputs=100000$)", R"(^(\d+) 39$)"};
        qlonglong previous = 0;
        for (int i = 0; i < 4; ++i) {
            const auto match = QRegularExpression(shapes[i]).match(QString::fromLatin1(lines[i]));
            QVERIFY2(match.hasMatch(), lines[i].constData());
            const qlonglong ms = match.captured(1).toLongLong();
            // Equal times are allowed, since two bytes can arrive within the same millisecond.
            QVERIFY(ms >= previous);
            previous = ms;
        }
    }

    void reopenedPosixPortStillAnswers()
    {
        BoxSimProcess box(fixedInputs(sampleCodes));
        START_BOX(box, path);
        // The port closes at the end of each turn, so the box has to outlive its client's leaving
        // and serve the next one.
        for (const QByteArray request : {"1", "5", "3"}) {
            OPEN_PORT(port, path);
            QVERIFY(port.send(request));
            QCOMPARE(port.readExactly(2).toHex(), repliesTo(request, sampleCodes).toHex());
        }
    }

    void reopenedSerialPortStillAnswers()
    {
        BoxSimProcess box(fixedInputs(sampleCodes));
        START_BOX(box, path);
        QSerialPort port;
        port.setPortName(path);
        for (const QByteArray request : {"2", "4", "1"}) {
            QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
            // Unlike PosixPort, QSerialPort changes the terminal settings itself, so this also
            // checks that the box still answers after that.
            QVERIFY(port.setBaudRate(9600));
            QCOMPARE(port.write(request), 1);
            // Repeats while events are handled, which QSerialPort needs to take in the bytes.
            QTRY_COMPARE(port.bytesAvailable(), 2);
            QCOMPARE(port.readAll().toHex(), repliesTo(request, sampleCodes).toHex());
            port.close();
        }
    }

    void stopSignalEndsTheBoxCleanly_data()
    {
        QTest::addColumn<int>("signal");
        // clang-format off
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
        // clang-format on
    }
    void stopSignalEndsTheBoxCleanly()
    {
        QFETCH(int, signal);
        BoxSimProcess box;
        START_BOX(box, path);
        QCOMPARE(::kill(pid_t(box.processId()), signal), 0);
        // Waits for the signal alone to end the box before stop() is asked for the exit code,
        // which must be 0 and not a death by signal.
        QTRY_VERIFY(!box.isRunning());
        QCOMPARE(box.stop(), 0);
    }

    void killedBoxHangsUpTheClient()
    {
        BoxSimProcess box;
        START_BOX(box, path);
        OPEN_PORT(port, path);
        box.kill();
        QVERIFY(!box.isRunning());
        pollfd p{port.fd(), POLLIN, 0};
        // poll reports a hang-up or an error even though POLLIN is the one event asked for.
        QCOMPARE(::poll(&p, 1, 5000), 1);
        QVERIFY2(p.revents & (POLLHUP | POLLERR), qPrintable(QString::number(p.revents)));
        // With the far side gone the write itself must fail, so the client notices even without
        // polling.
        QVERIFY(!port.send("1"));
    }

    void mistakenOptionsAreRefused_data()
    {
        QTest::addColumn<QStringList>("options");
        // clang-format off
        QTest::newRow("unknown option") << QStringList{"--bogus"};
        QTest::newRow("input 6") << QStringList{"--input", "6=fixed:1"};
        QTest::newRow("input without wave") << QStringList{"--input", "1"};
        // The first value that no longer fits in two bytes; 65535 is accepted, as the fixedCodes
        // rows show with 0xFFFF.
        QTest::newRow("fixed past two bytes") << QStringList{"--input", "1=fixed:65536"};
        QTest::newRow("fixed negative") << QStringList{"--input", "1=fixed:-1"};
        QTest::newRow("wave without kind") << QStringList{"--input", "1=512"};
        QTest::newRow("unknown wave") << QStringList{"--input", "1=square:4"};
        QTest::newRow("sine of zero period") << QStringList{"--input", "1=sine:0"};
        // The centre of a sine must lie on the ten-bit scale, so 1024 is one too many, though a
        // fixed code may go beyond it.
        QTest::newRow("sine centre off scale") << QStringList{"--input", "1=sine:4,10,1024"};
        QTest::newRow("sine negative amplitude") << QStringList{"--input", "1=sine:4,-10"};
        QTest::newRow("sine with extra field") << QStringList{"--input", "1=sine:4,1,2,3"};
        QTest::newRow("ramp without step") << QStringList{"--input", "1=ramp:"};
        QTest::newRow("ramp start off scale") << QStringList{"--input", "1=ramp:1,1024"};
        QTest::newRow("negative latency") << QStringList{"--latency-ms", "-1"};
        QTest::newRow("latency with unit") << QStringList{"--latency-ms", "10ms"};
        QTest::newRow("gap not a number") << QStringList{"--split-gap-ms", "x"};
        QTest::newRow("silent-after without value") << QStringList{"--silent-after"};
        QTest::newRow("empty log name") << QStringList{"--log="};
        QTest::newRow("delay without ms") << QStringList{"--delay-once", "3"};
        // Requests are counted from 1, so number 0 could not be reached and is refused.
        QTest::newRow("delay of request 0") << QStringList{"--delay-once", "0:100"};
        QTest::newRow("drop request 0") << QStringList{"--drop-request", "0"};
        QTest::newRow("drop reply not a number") << QStringList{"--drop-reply", "x"};
        QTest::newRow("half reply without value") << QStringList{"--half-reply"};
        QTest::newRow("freeze without ms") << QStringList{"--freeze", "3"};
        // clang-format on
    }
    void mistakenOptionsAreRefused()
    {
        QFETCH(QStringList, options);
        QProcess process;
        process.start(ORTAVIX_BOXSIM_PATH, options);
        // No signal is sent: the tool must end by itself, with code 2, nothing on standard output
        // and its complaint on standard error. A box that accepted the option would keep running
        // and fail here.
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 2);
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
        QVERIFY(process.readAllStandardError().startsWith("boxsim: "));
    }

    void helpNamesEveryOption()
    {
        QProcess process;
        process.start(ORTAVIX_BOXSIM_PATH, {"--help"});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 0);
        const QByteArray help = process.readAllStandardOutput();
        // The list is kept by hand, so a new option of the tool is checked here once its name is
        // added.
        for (const char *option :
             {"--input", "--latency-ms", "--split-gap-ms", "--silent-after", "--delay-once",
              "--drop-request", "--drop-reply", "--half-reply", "--freeze", "--log", "--help"})
            QVERIFY2(help.contains(option), option);
    }
};

// The class name given here is also the word that selects these tests on the command line.
ORTAVIX_TEST(BoxSimTest)
#include "boxsim_test.moc"
