// `ortavix --headless` as a service runs it: no display, a simulated box on a
// pseudo-terminal, the settings file and the day files in its directory,
// signals to stop it and to read the settings again.

#include "daylog/cp1251_lines.h"
#include "daylog/day_file_reader.h"
#include "daylog/day_journal.h"
#include "daylog/detail_log.h"
#include "daylog/detail_log_text.h"
#include "engine/engine.h"
#include "settings/settings_record.h"
#include "support/boxsim_process.h"
#include "support/program_run.h"
#include "support/settings_records.h"
#include "support/stalled_box.h"
#include "support/test_program.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int StartMs = 15000; // generous: the sanitizer build starts slowly

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the box received, as its log gives it: the time in ms and the byte.
struct Received {
    qint64 ms;
    char byte;
};
QList<Received> receivedLog(const BoxSimProcess &box)
{
    QList<Received> out;
    for (const QByteArray &line : readFile(box.logPath()).split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() >= 2)
            out.append({f[0].toLongLong(), char(f[1].toInt(nullptr, 16))});
    }
    return out;
}

// The service as a child process with no display in its environment.
class Service
{
public:
    explicit Service(const QString &dir) : m_dir(dir)
    {
        QProcessEnvironment env = environmentWithoutDisplay();
        // The regional numbers the tests give the desktop program in-process.
        env.insert("LC_ALL", "ru_RU.UTF-8");
        m_process.setProcessEnvironment(env);
    }
    ~Service()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    void setEnvironment(const QString &name, const QString &value)
    {
        QProcessEnvironment env = m_process.processEnvironment();
        env.insert(name, value);
        m_process.setProcessEnvironment(env);
    }
    void start(const QStringList &arguments)
    {
        m_process.start(ORTAVIX_PROGRAM_PATH,
                        QStringList{"--headless", "--dir", m_dir} + arguments);
    }
    // Standard error so far.
    QString errors()
    {
        m_errors += QString::fromUtf8(m_process.readAllStandardError());
        return m_errors;
    }
    void signal(int number) { ::kill(pid_t(m_process.processId()), number); }
    // The exit status once it ends; -1 when it crashed or did not end.
    int waitForExit()
    {
        if (!m_process.waitForFinished(StartMs) || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        errors();
        return m_process.exitCode();
    }

private:
    QString m_dir;
    QProcess m_process;
    QString m_errors;
};

// The digits the box was asked for.
QByteArray requests(const BoxSimProcess &box)
{
    QByteArray digits;
    for (char c : box.received())
        if (c >= '1' && c <= '5')
            digits += c;
    return digits;
}

// The day's points, oldest first, with what its journal holds.
std::vector<DayPoint> dayPoints(const QString &dir)
{
    DayRecord record;
    if (!loadDayFile(QDir(dir).filePath(detailFileName(QDate::currentDate())), record, nullptr))
        return {};
    return record.points;
}

constexpr char HoldText[] = "нет свежих показаний";
constexpr char ResumeText[] = "показания свежие";

// The data lines of today's day file and its journal in dir, oldest first,
// without their times.
QStringList dayLines(const QString &dir)
{
    const QString path = QDir(dir).filePath(detailFileName(QDate::currentDate()));
    QStringList lines = splitTextLines(decodeCp1251(readFile(path))).mid(DetailHeaderSize);
    std::reverse(lines.begin(), lines.end());
    lines += splitTextLines(decodeCp1251(readFile(journalPathOf(path))));
    QStringList data;
    for (const QString &line : lines)
        if (line.count('|') == 11)
            data << line.mid(line.indexOf('|'));
    return data;
}

} // namespace

class HeadlessServiceTest : public QObject
{
    Q_OBJECT
private slots:
    void pollsOneAtATimeAndSwitchesByTheRule()
    {
        // Channel 1 reads 1000 of 1024, about 9.8 V: above the rule's 5 V.
        BoxSimProcess box({"--input", "1=fixed:1000", "--latency-ms", "30"});
        QVERIFY2(!box.start().isEmpty(), qPrintable(box.failure()));
        QTemporaryDir dir;
        writeFile(dir.filePath("Ortavix.dat"), settingsWithRule(5, 4).encode());
        Service service(dir.path());
        service.start({"--port", box.devicePath()});
        QTRY_VERIFY_WITH_TIMEOUT(requests(box).size() >= 15, StartMs);
        QTRY_VERIFY_WITH_TIMEOUT(box.received().count('b') >= 4, StartMs);
        // Standard error arrives through the event loop: wait for it too.
        QTRY_VERIFY_WITH_TIMEOUT(
            service.errors().contains(box.devicePath() + ": порт открыт, 9600 бод"), StartMs);
        QTRY_VERIFY_WITH_TIMEOUT(service.errors().contains(box.devicePath() + ": Идёт обмен"),
                                 StartMs);
        // At start, once: the tone it sounds on, and that recording is off.
        const QRegularExpression tone(
            "^ortavix: (звук тревог: (PC speaker, /dev/input/event\\d+|ALSA, устройство default)|"
            "звука тревог нет: .*группа input.*группа audio\\))$",
            QRegularExpression::MultilineOption);
        QVERIFY2(tone.match(service.errors()).hasMatch(), qPrintable(service.errors()));
        QCOMPARE(service.errors().count("детализация выключена в настройках"), 1);

        // Inputs in order, each asked for only once the one before answered
        // (the box takes 30 ms).
        const QByteArray asked = requests(box);
        QVERIFY2(QByteArray("12345").repeated(asked.size() / 5 + 2).contains(asked.mid(0, 15)),
                 asked.constData());
        const QList<Received> log = receivedLog(box);
        qint64 lastRequest = -1000;
        for (const Received &r : log) {
            if (r.byte < '1' || r.byte > '5')
                continue;
            QVERIFY2(r.ms - lastRequest >= 25, "a request went out before the reply");
            lastRequest = r.ms;
        }
        // The six letters at every supervision tick, output 1 on by the rule,
        // in bursts apart by about half a second.
        QList<qint64> bursts;
        QByteArray letters;
        for (const Received &r : log)
            if (QByteArray("AaBbCcDdEeFf").contains(r.byte)) {
                if (letters.size() % 6 == 0)
                    bursts << r.ms;
                letters += r.byte;
            }
        QVERIFY(letters.startsWith("Abcdef"));
        QCOMPARE(letters, QByteArray("Abcdef").repeated(letters.size() / 6));
        std::vector<qint64> gaps;
        for (qsizetype i = 1; i < bursts.size(); ++i)
            gaps.push_back(bursts[i] - bursts[i - 1]);
        std::sort(gaps.begin(), gaps.end());
        const qint64 median = gaps[gaps.size() / 2];
        QVERIFY2(median >= 350 && median <= 700, qPrintable(QString::number(median)));
    }

    // A slow box: its five answers take 2 s, four supervision ticks.
    void firstLettersWaitForEveryInput()
    {
        constexpr int LatencyMs = 400;
        BoxSimProcess box({"--input", "1=fixed:1000", "--latency-ms", QString::number(LatencyMs)});
        QVERIFY2(!box.start().isEmpty(), qPrintable(box.failure()));
        QTemporaryDir dir;
        writeFile(dir.filePath("Ortavix.dat"), settingsWithRule(5, 4).encode());
        Service service(dir.path());
        service.start({"--port", box.devicePath()});
        QTRY_VERIFY_WITH_TIMEOUT(box.received().contains("Abcdef"), StartMs);
        const QString early = box.letterBeforeEveryAnswer(LatencyMs);
        QVERIFY2(early.isEmpty(), qPrintable(early));
        QVERIFY(!box.received().contains('a')); // never switched from the placeholder 0 V
        // Held while the answers came, and said so once each way.
        QTRY_VERIFY_WITH_TIMEOUT(service.errors().contains(ResumeText), StartMs);
        QCOMPARE(service.errors().count(HoldText), 1);
        service.signal(SIGTERM);
        QCOMPARE(service.waitForExit(), 0);
    }

    // No device, then a box that falls silent, then none, then another: a
    // line only while every input is answered. A rising ramp shows a stale
    // value logged on.
    void logsNothingWhileTheReadingsAreNotLive()
    {
        QTemporaryDir dir;
        SettingsRecord settings = settingsWithRule(5, 4, true);
        settings.AlarmMin[1] = 9; // below MIN from the first box's ramp on: raised once
        settings.AlarmEnabled[1] = 1;
        writeFile(dir.filePath("Ortavix.dat"), settings.encode());
        const QString link = dir.filePath("ttyBOX");
        Service service(dir.path());
        service.start({"--port", link});
        QTRY_VERIFY_WITH_TIMEOUT(service.errors().contains(HoldText), StartMs);
        QVERIFY(service.errors().contains("новая попытка"));

        BoxSimProcess first({"--input", "1=ramp:1,10", "--silent-after", "150"});
        QVERIFY2(!first.start().isEmpty(), qPrintable(first.failure()));
        QVERIFY(QFile::link(first.devicePath(), link));
        QTRY_VERIFY_WITH_TIMEOUT(service.errors().contains(ResumeText), StartMs);
        QTRY_COMPARE_WITH_TIMEOUT(service.errors().count(HoldText), 2, StartMs);
        first.kill();
        QTRY_VERIFY_WITH_TIMEOUT(service.errors().contains(link + ": Нет связи"), StartMs);

        BoxSimProcess second({"--input", "1=ramp:1,600"});
        QVERIFY2(!second.start().isEmpty(), qPrintable(second.failure()));
        QVERIFY(QFile::remove(link));
        QVERIFY(QFile::link(second.devicePath(), link));
        QTRY_COMPARE_WITH_TIMEOUT(service.errors().count(ResumeText), 2, StartMs);
        const auto secondBoxLines = [&dir] {
            const std::vector<DayPoint> points = dayPoints(dir.path());
            return std::count_if(points.begin(), points.end(),
                                 [](const DayPoint &p) { return p.volts[0] > 5.8; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(secondBoxLines() >= 2, StartMs);
        service.signal(SIGTERM);
        QCOMPARE(service.waitForExit(), 0);

        const QString errors = service.errors();
        QCOMPARE(errors.count(HoldText), 2);
        QCOMPARE(errors.count(ResumeText), 2);
        QCOMPARE(errors.count("тревога,"), 1);
        const std::vector<DayPoint> points = dayPoints(dir.path());
        QVERIFY(points.size() >= 3);
        // The ramp rises every cycle; only the link's overdue time (1 s) may
        // log a value once more.
        int sameInARow = 1;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const QString at = points[i].time.toString("HH:mm:ss");
            QVERIFY2(points[i].volts[0] > 0, qPrintable("a placeholder line at " + at));
            sameInARow = i > 0 && points[i].volts[0] == points[i - 1].volts[0] ? sameInARow + 1 : 1;
            QVERIFY2(sameInARow <= 2, qPrintable("a value logged again and again at " + at));
        }
    }

    // Boxes that freeze and then answer every request they queued meanwhile,
    // side by side: the day file holds every input's own voltage, every
    // letter is what the rules give from the box's own codes, and after a
    // stall the service holds and says so.
    void stalledBoxesLogAndSwitchOnlyTheirOwnValues()
    {
        struct Run {
            StalledBox row;
            BoxSimProcess box;
            QTemporaryDir dir;
            Service service;
            explicit Run(const StalledBox &r) : row(r), box(r.options()), service(dir.path()) {}
        };
        std::vector<std::unique_ptr<Run>> runs;
        for (const StalledBox &row : {StalledBox{400, 10000, false}, StalledBox{500, 3000, true},
                                      StalledBox{0, 30000, true}, StalledBox{50, 1000, false}}) {
            auto run = std::make_unique<Run>(row);
            QVERIFY2(!run->box.start().isEmpty(), qPrintable(run->box.failure()));
            writeFile(run->dir.filePath("Ortavix.dat"), stalledBoxSettings().encode());
            run->service.start({"--port", run->box.devicePath()});
            runs.push_back(std::move(run));
        }
        // Recovered on the wire, and a few seconds logged: a loaded machine
        // may take its time over the lines after the box answers again.
        const auto recovered = [](Run &r) {
            const FreezeWire wire = freezeWire(r.box, r.row);
            return wire.requestsAfter >= 15 && wire.letterSetsAfter >= 2 &&
                   dayPoints(r.dir.path()).size() >= 3;
        };
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(runs.begin(), runs.end(), [&](const auto &r) { return recovered(*r); }),
            120000);
        for (const auto &r : runs) {
            r->service.signal(SIGTERM);
            QCOMPARE(r->service.waitForExit(), 0);
            const QString name = r->row.name() + ": ";
            const FreezeWire wire = freezeWire(r->box, r->row);
            QVERIFY2(wire.wrongLetters.isEmpty(), qPrintable(name + wire.wrongLetters));
            const std::vector<DayPoint> points = dayPoints(r->dir.path());
            QVERIFY2(points.size() >= 3, qPrintable(name + "too few lines"));
            // The box's own codes 100, 560, 850, 600, 620 at 10 V / 1024 a step.
            const double own[5] = {0.9765625, 5.46875, 8.30078125, 5.859375, 6.0546875};
            for (const DayPoint &p : points)
                for (int k = 1; k <= 5; ++k) {
                    QVERIFY2(std::fabs(p.volts[std::size_t(k - 1)] - own[k - 1]) < 0.006,
                             qPrintable(name + QString("channel %1 logged %2 V at %3")
                                                   .arg(k)
                                                   .arg(p.volts[std::size_t(k - 1)])
                                                   .arg(p.time.toString("HH:mm:ss.zzz"))));
                }
            const QString errors = r->service.errors();
            if (r->row.freezeMs >= 3000) {
                // The stall is said, then the hold, then that it goes on.
                const qsizetype stalled = errors.indexOf(r->box.devicePath() + ": Нет ответа");
                const qsizetype held = errors.lastIndexOf(HoldText);
                QVERIFY2(stalled >= 0 && held > stalled && errors.lastIndexOf(ResumeText) > held,
                         qPrintable(name + errors));
            }
            // A long freeze queues a handful of requests, not one every few seconds.
            if (r->row.freezeMs >= 30000)
                QVERIFY2(wire.requestsDuring <= 8,
                         qPrintable(name + QString::number(wire.requestsDuring) + " requests"));
        }
    }

    // Another instance has the device under another name (a link).
    void secondInstanceOnTheSameDeviceWritesNothing()
    {
        BoxSimProcess box({"--input", "1=ramp:1,10"});
        QVERIFY2(!box.start().isEmpty(), qPrintable(box.failure()));
        QTemporaryDir dir;
        writeFile(dir.filePath("Ortavix.dat"), settingsWithRule(5, 4, true).encode());
        const QString link = dir.filePath("ttyBOX");
        QVERIFY(QFile::link(box.devicePath(), link));
        Service first(dir.path()), second(dir.path());
        first.start({"--port", box.devicePath()});
        QTRY_VERIFY_WITH_TIMEOUT(dayPoints(dir.path()).size() >= 1, StartMs);
        second.start({"--port", link});
        QTRY_VERIFY_WITH_TIMEOUT(second.errors().contains("Порт занят другой программой"), StartMs);
        QTRY_VERIFY_WITH_TIMEOUT(second.errors().contains(HoldText), StartMs);
        // A few seconds of the first one's lines with the second one running.
        const std::size_t before = dayPoints(dir.path()).size();
        QTRY_VERIFY_WITH_TIMEOUT(dayPoints(dir.path()).size() >= before + 3, StartMs);
        second.signal(SIGTERM);
        QCOMPARE(second.waitForExit(), 0);
        first.signal(SIGTERM);
        QCOMPARE(first.waitForExit(), 0);

        QVERIFY(!second.errors().contains(ResumeText));
        DayRecord record;
        QVERIFY(loadDayFile(dir.filePath(detailFileName(QDate::currentDate())), record, nullptr));
        QCOMPARE(record.runStarts.size(), std::size_t(0)); // no separator of its own either
        const std::vector<DayPoint> &points = record.points;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const QString at = points[i].time.toString("HH:mm:ss");
            QVERIFY2(points[i].volts[0] > 0, qPrintable("a placeholder line at " + at));
            QVERIFY2(i == 0 || points[i].time != points[i - 1].time,
                     qPrintable("two lines at " + at));
        }
    }

    void stopsOnSigtermWithTheOutputsOff()
    {
        BoxSimProcess box({"--input", "1=fixed:1000"});
        QVERIFY2(!box.start().isEmpty(), qPrintable(box.failure()));
        QTemporaryDir dir;
        const QByteArray settings = settingsWithRule(5, 4).encode();
        writeFile(dir.filePath("Ortavix.dat"), settings);
        Service service(dir.path());
        service.start({"--port", box.devicePath()});
        QTRY_VERIFY_WITH_TIMEOUT(box.outputs() == "100000", StartMs);
        service.signal(SIGTERM);
        QCOMPARE(service.waitForExit(), 0);
        QVERIFY2(box.received().endsWith("abcdef"), box.received().right(20).constData());
        QCOMPARE(box.outputs(), QString("000000"));
        QVERIFY(service.errors().contains(box.devicePath() +
                                          ": остановка; выходы выключены, порт закрыт"));
        QCOMPARE(readFile(dir.filePath("Ortavix.dat")), settings);
    }

    // A file is taken on SIGHUP only when it is a whole settings record; any
    // other keeps the rule in force (output 1 on at 9.8 V), where the
    // defaults would switch it off. Each SIGHUP says what it did, the same
    // words twice too. A file taken starts the rules as a fresh start with it
    // does: from every output off and no voltage taken before.
    void sighupTakesOnlyAWholeRecord_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("outputs");
        const QString kept = "100000";
        const QString taken = "настройки прочитаны заново";
        QTest::newRow("deleted") << "deleted"
                                 << "файла настроек %1 нет" << kept;
        QTest::newRow("empty") << "empty"
                               << "%1 не файл настроек: в нём 0 байт из 536" << kept;
        QTest::newRow("short") << "short"
                               << "%1 не файл настроек: в нём 100 байт из 536" << kept;
        QTest::newRow("longer") << "longer"
                                << "%1 не файл настроек: в нём больше 536 байт" << kept;
        QTest::newRow("random bytes") << "random"
                                      << "%1 не файл настроек: " << kept;
        QTest::newRow("a folder") << "folder"
                                  << "не удаётся открыть файл настроек %1: Это папка, а не файл"
                                  << kept;
        QTest::newRow("valid, on above 20 V") << "valid" << taken << "000000";
        // Output 1's list with nothing chosen runs on 0 V, as at a start,
        // not on the 9.8 V the old rule took.
        QTest::newRow("valid, output 1's list with nothing chosen")
            << "nothing chosen" << taken << "000000";
        // 9.8 V between off and on: a start leaves the output off.
        QTest::newRow("valid, 9.8 V between off 0 V and on 10 V") << "between" << taken << "000000";
        QTest::newRow("valid, the file it started with") << "same" << taken << kept;
    }
    void sighupTakesOnlyAWholeRecord()
    {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        QFETCH(QString, outputs);
        BoxSimProcess box({"--input", "1=fixed:1000"});
        QVERIFY2(!box.start().isEmpty(), qPrintable(box.failure()));
        QTemporaryDir dir;
        const QString path = dir.filePath("Ortavix.dat");
        writeFile(path, settingsWithRule(5, 4).encode());
        Service service(dir.path());
        service.start({"--port", box.devicePath()});
        QTRY_VERIFY_WITH_TIMEOUT(box.outputs() == "100000", StartMs);

        QVERIFY(QFile::remove(path));
        QRandomGenerator random(7);
        QByteArray noise(SettingsRecord::Size, '\0');
        random.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        if (kind == "empty")
            writeFile(path, {});
        else if (kind == "short")
            writeFile(path, settingsWithRule(20, 19.5).encode().left(100));
        else if (kind == "longer")
            writeFile(path, settingsWithRule(20, 19.5).encode() + '\0');
        else if (kind == "random")
            writeFile(path, noise);
        else if (kind == "folder")
            QVERIFY(QDir(dir.path()).mkdir("Ortavix.dat"));
        else if (kind == "valid")
            writeFile(path, settingsWithRule(20, 19.5).encode());
        else if (kind == "nothing chosen")
            writeFile(path, plainSettings().encode());
        else if (kind == "between")
            writeFile(path, settingsWithRule(10, 0).encode());
        else if (kind == "same")
            writeFile(path, settingsWithRule(5, 4).encode());
        const bool taken = said.startsWith("настройки прочитаны");
        const QString refused = "ortavix: настройки не прочитаны заново: ";
        const QString line = taken ? "ortavix: " + said : refused + said.arg(path);
        for (int hup = 1; hup <= 2; ++hup) {
            service.signal(SIGHUP);
            QTRY_COMPARE_WITH_TIMEOUT(service.errors().count(line), hup, StartMs);
        }
        if (taken)
            QVERIFY(!service.errors().contains(refused));
        else
            QCOMPARE(service.errors().count("; действуют прежние\n"), 2);
        // Two more bursts of letters after the second SIGHUP was answered.
        const QByteArray before = box.received();
        QTRY_VERIFY_WITH_TIMEOUT(box.received().mid(before.size()).count('b') >= 2, StartMs);
        QCOMPARE(box.outputs(), outputs);
        if (outputs == "100000") // never switched off on the way
            QVERIFY2(!box.received().contains('a'), box.received().right(60).constData());
        service.signal(SIGINT);
        QCOMPARE(service.waitForExit(), 0);
    }

    // A reload with a new tick interval takes effect at once, even after
    // one of hours: in emulation the waves move again.
    void sighupRearmsTheTick()
    {
        QTemporaryDir dir;
        SettingsRecord settings = settingsWithRule(5, 4, true);
        settings.PollSpeed = 100000000; // about a day
        writeFile(dir.filePath("Ortavix.dat"), settings.encode());
        Service service(dir.path());
        service.start({"--emulate"});
        QTRY_VERIFY_WITH_TIMEOUT(dayLines(dir.path()).size() >= 3, StartMs);
        const QStringList frozen = dayLines(dir.path());
        QCOMPARE(QSet<QString>(frozen.begin(), frozen.end()).size(), 1);
        settings.PollSpeed = 50;
        writeFile(dir.filePath("Ortavix.dat"), settings.encode());
        service.signal(SIGHUP);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QStringList lines = dayLines(dir.path());
                return QSet<QString>(lines.begin(), lines.end()).size() >= 3;
            }(),
            StartMs);
        service.signal(SIGTERM);
        QCOMPARE(service.waitForExit(), 0);
    }

    void saysWhenAnAlarmIsRaisedAndCleared()
    {
        BoxSimProcess box({"--input", "1=fixed:1000"});
        QVERIFY2(!box.start().isEmpty(), qPrintable(box.failure()));
        QTemporaryDir dir;
        SettingsRecord settings = settingsWithRule(5, 4);
        settings.AlarmMax[1] = 5;  // channel 1 reads about 9.8 V
        settings.AlarmMax[2] = -1; // channel 2 too, but its alarm is off
        settings.AlarmEnabled[1] = 1;
        writeFile(dir.filePath("Ortavix.dat"), settings.encode());
        Service service(dir.path());
        service.start({"--port", box.devicePath()});
        QTRY_VERIFY_WITH_TIMEOUT(service.errors().contains("канал 1: тревога, 09,766 В выше MAX 5"),
                                 StartMs);
        settings.AlarmMax[1] = 10;
        writeFile(dir.filePath("Ortavix.dat"), settings.encode());
        service.signal(SIGHUP);
        QTRY_VERIFY_WITH_TIMEOUT(service.errors().contains("канал 1: тревога снята, 09,766 В"),
                                 StartMs);
        // Said once each, not at every tick, and nothing of channel 2.
        QCOMPARE(service.errors().count("тревога,"), 1);
        QVERIFY2(!service.errors().contains("канал 2"), qPrintable(service.errors()));
        service.signal(SIGTERM);
        QCOMPARE(service.waitForExit(), 0);
    }

    // A second the readings were live in and no line went in for is said,
    // once for the spell, with why: the process stopped (its ticks late),
    // or neither the day file nor its journal could take the lines (their
    // names taken by folders, which stops root as well).
    void saysWhichSecondsHaveNoLine_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("why");
        QTest::newRow("ticks late") << "stopped"
                                    << "такт опоздал: \\d+ мс между тактами";
        QTest::newRow("no file can be written")
            << "folders"
            << "Ошибка (чтения|записи) файла детализации Детализация_[0-9.]+txt: .+";
    }
    void saysWhichSecondsHaveNoLine()
    {
        QFETCH(QString, fault);
        QFETCH(QString, why);
        QTemporaryDir dir;
        writeFile(dir.filePath("Ortavix.dat"), settingsWithRule(5, 4, true).encode());
        const QString dayFile = dir.filePath(detailFileName(QDate::currentDate()));
        if (fault == "folders") {
            QVERIFY(QDir().mkdir(dayFile));
            QVERIFY(QDir().mkdir(journalPathOf(dayFile)));
        }
        Service service(dir.path());
        service.start({"--emulate", "--log-every", "1"});
        const QRegularExpression said("^ortavix: нет строк за (\\d\\d:\\d\\d:\\d\\d)(–(\\d\\d:"
                                      "\\d\\d:\\d\\d))?: " +
                                          why + "$",
                                      QRegularExpression::MultilineOption);
        if (fault == "stopped") {
            QTRY_VERIFY_WITH_TIMEOUT(dayPoints(dir.path()).size() >= 2, StartMs);
            // The fault itself: the process does nothing for 2.5 s.
            service.signal(SIGSTOP);
            QTest::qWait(2500);
            service.signal(SIGCONT);
            QTRY_VERIFY_WITH_TIMEOUT(said.match(service.errors()).hasMatch(), StartMs);
            const std::size_t after = dayPoints(dir.path()).size();
            QTRY_VERIFY_WITH_TIMEOUT(dayPoints(dir.path()).size() >= after + 2, StartMs);
        } else {
            // Said by the step that kept its line, for neither file to take.
            QTRY_VERIFY_WITH_TIMEOUT(service.errors().contains("Ошибка чтения файла детализации"),
                                     StartMs);
            QVERIFY(!said.match(service.errors()).hasMatch()); // the lines are kept yet
        }
        service.signal(SIGTERM);
        QCOMPARE(service.waitForExit(), 0);
        const QString errors = service.errors();
        // A loaded machine may make a tick late elsewhere too: the spell
        // looked at is the longest, and no second is said twice.
        QRegularExpressionMatch m;
        QSet<QString> firsts;
        int spells = 0;
        for (auto it = said.globalMatch(errors); it.hasNext(); ++spells) {
            const QRegularExpressionMatch next = it.next();
            QVERIFY2(!firsts.contains(next.captured(1)), qPrintable(errors));
            firsts << next.captured(1);
            const auto span = [](const QRegularExpressionMatch &x) {
                return x.captured(3).isEmpty() ? 0
                                               : QTime::fromString(x.captured(1))
                                                     .secsTo(QTime::fromString(x.captured(3)));
            };
            if (!m.hasMatch() || span(next) > span(m))
                m = next;
        }
        QVERIFY2(m.hasMatch(), qPrintable(errors));
        if (fault != "stopped") {
            QCOMPARE(spells, 1);
            return;
        }
        // The seconds named are those the day lacks, between two it has.
        const QTime first = QTime::fromString(m.captured(1), "HH:mm:ss");
        const QTime last =
            m.captured(3).isEmpty() ? first : QTime::fromString(m.captured(3), "HH:mm:ss");
        QVERIFY(first.secsTo(last) >= 0 && first.secsTo(last) <= 4);
        QList<QTime> times;
        for (const DayPoint &p : dayPoints(dir.path()))
            times << p.time;
        QVERIFY(times.contains(first.addSecs(-1)));
        QVERIFY(times.contains(last.addSecs(1)));
        for (QTime t = first; t <= last; t = t.addSecs(1))
            QVERIFY2(!times.contains(t), qPrintable(t.toString()));
    }

    // Emulation opens no port: its made-up waves go into the day file only.
    // --keep-days removes old day files as it starts.
    void emulatesWithoutAnyPort()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("Ortavix.dat"), settingsWithRule(5, 4, true).encode());
        writeFile(dir.filePath("Детализация_01.01.20.txt"), "old");
        writeFile(dir.filePath("Детализация_01.01.20.txt.bak"), "someone's copy");
        Service service(dir.path());
        service.start({"--emulate", "--keep-days", "1"});
        QTRY_VERIFY_WITH_TIMEOUT(dayLines(dir.path()).size() >= 2, StartMs);
        QVERIFY(service.errors().contains("эмуляция: порт не открывается"));
        QVERIFY2(!service.errors().contains(": Эмуляция"), qPrintable(service.errors()));
        QVERIFY(service.errors().contains(
            QStringLiteral("--keep-days 1: удалены дневные файлы раньше %1: "
                           "Детализация_01.01.20.txt\n")
                .arg(QDate::currentDate().toString("dd.MM.yyyy"))));
        QVERIFY(!QFile::exists(dir.filePath("Детализация_01.01.20.txt")));
        QVERIFY(QFile::exists(dir.filePath("Детализация_01.01.20.txt.bak")));
        service.signal(SIGTERM);
        QCOMPARE(service.waitForExit(), 0);
        QVERIFY(service.errors().contains("остановка: эмуляция закончена"));
    }

    void unreadableSettingsGiveTheDefaultsAndTheMessage()
    {
        BoxSimProcess box({"--input", "1=fixed:1000"});
        QVERIFY2(!box.start().isEmpty(), qPrintable(box.failure()));
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("Ortavix.dat")); // there, but no file to read
        Service service(dir.path());
        service.start({"--port", box.devicePath()});
        QTRY_VERIFY_WITH_TIMEOUT(
            service.errors().contains(
                QStringLiteral("ortavix: не удаётся открыть файл настроек %1: Это папка, а не "
                               "файл; настройки по умолчанию")
                    .arg(dir.filePath("Ortavix.dat"))),
            StartMs);
        // The defaults: no list has a channel, so every output stays off,
        // and the alarms' MAX is the full scale, which 9.8 V is under.
        QTRY_VERIFY_WITH_TIMEOUT(box.received().count('a') >= 3, StartMs);
        QCOMPARE(box.outputs(), QString("000000"));
        QVERIFY(requests(box).size() >= 5);
        QVERIFY2(!service.errors().contains("тревога"), qPrintable(service.errors()));
        service.signal(SIGTERM);
        QCOMPARE(service.waitForExit(), 0);
        QVERIFY(QFileInfo(dir.filePath("Ortavix.dat")).isDir());
    }

    void waitsForTheDeviceAndForANewBox()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("Ortavix.dat"), settingsWithRule(5, 4).encode());
        const QString link = dir.filePath("ttyBOX");
        Service service(dir.path());
        service.start({"--port", link});
        QTRY_VERIFY_WITH_TIMEOUT(
            service.errors().contains(link + ": Попытка открыть несуществующий COM-порт; новая "
                                             "попытка каждые 2 с"),
            StartMs);

        // The device appears: polling starts within a few seconds.
        BoxSimProcess first({"--input", "1=fixed:1000"});
        QVERIFY2(!first.start().isEmpty(), qPrintable(first.failure()));
        QVERIFY(QFile::link(first.devicePath(), link));
        QTRY_VERIFY_WITH_TIMEOUT(requests(first).size() >= 5, StartMs);
        QTRY_VERIFY_WITH_TIMEOUT(service.errors().contains(link + ": порт открыт"), StartMs);

        // The box goes; another one appears under the same name. Its relays
        // are never switched from the first box's readings (output 1 on at
        // 9.8 V): the first letters wait for all its slow answers, and say
        // off for its 0 V.
        QTRY_VERIFY_WITH_TIMEOUT(first.outputs() == "100000", StartMs);
        first.kill();
        QTRY_VERIFY_WITH_TIMEOUT(service.errors().contains(link + ": Нет связи"), StartMs);
        // Every port error names the device.
        QVERIFY2(!service.errors().contains("ortavix: Ошибка"), qPrintable(service.errors()));
        constexpr int LatencyMs = 300;
        BoxSimProcess second({"--input", "1=fixed:0", "--latency-ms", QString::number(LatencyMs)});
        QVERIFY2(!second.start().isEmpty(), qPrintable(second.failure()));
        QVERIFY(QFile::remove(link));
        QVERIFY(QFile::link(second.devicePath(), link));
        QTRY_VERIFY_WITH_TIMEOUT(requests(second).startsWith("12345"), StartMs);
        QTRY_VERIFY_WITH_TIMEOUT(second.received().contains("abcdef"), StartMs);
        const QString early = second.letterBeforeEveryAnswer(LatencyMs);
        QVERIFY2(early.isEmpty(), qPrintable(early));
        QVERIFY(!second.received().contains('A'));
        service.signal(SIGTERM);
        QCOMPARE(service.waitForExit(), 0);
    }

    void logsWhatTheDesktopEngineLogs()
    {
        // The same codes and settings, once through the service and once
        // through the desktop program's engine: the same line.
        const QStringList codes{"1000", "512", "0", "1023", "77"};
        QStringList inputs;
        for (int k = 1; k <= 5; ++k)
            inputs << "--input" << QString("%1=fixed:%2").arg(k).arg(codes[k - 1]);
        BoxSimProcess box(inputs);
        QVERIFY2(!box.start().isEmpty(), qPrintable(box.failure()));
        QTemporaryDir dir;
        const QByteArray settings = settingsWithRule(5, 4, true).encode();
        writeFile(dir.filePath("Ortavix.dat"), settings);
        Service service(dir.path());
        service.start({"--port", box.devicePath()});
        const auto serviceLine = [&] {
            const QStringList files = QDir(dir.path()).entryList({"Детализация_*.txt"});
            if (files.isEmpty())
                return QString();
            // The newest seconds wait in the journal for the minute's rewrite.
            const QString path = dir.filePath(files.first());
            QStringList lines = splitTextLines(decodeCp1251(readFile(journalPathOf(path))));
            std::reverse(lines.begin(), lines.end());
            lines += splitTextLines(decodeCp1251(readFile(path))).mid(6);
            for (const QString &line : lines)
                if (line.count('|') == 11)
                    return line.mid(line.indexOf('|'));
            return QString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(!serviceLine().isEmpty(), StartMs);
        QVERIFY2(serviceLine().contains("| 1 |"), qPrintable(serviceLine())); // the box's own
        service.signal(SIGTERM);
        QCOMPARE(service.waitForExit(), 0);

        TestProgram t;
        writeFile(QDir(t.dir()).filePath("Ortavix.dat"), settings);
        t.restart();
        for (int k = 1; k <= 5; ++k)
            t.live().codes[k] = codes[k - 1].toInt();
        t.engine().acquisitionTick();
        t.clock->advanceMs(1000);
        t.engine().supervisionTick();
        t.engine().detailLog().flush();
        const QStringList lines = splitTextLines(decodeCp1251(readFile(
            QDir(t.dir()).filePath(QDir(t.dir()).entryList({"Детализация_*.txt"}).value(0)))));
        QString desktopLine;
        for (const QString &line : lines.mid(6))
            if (line.count('|') == 11) {
                desktopLine = line.mid(line.indexOf('|'));
                break;
            }
        QVERIFY(!desktopLine.isEmpty());
        QCOMPARE(serviceLine(), desktopLine);
    }

    // kill -9 at random moments of a recording service that rewrites its day
    // file once a minute: every second a reader saw before a kill is in the
    // file at the end, none twice, and the file reads without a fault.
    void killedServiceLosesNoSecondItHad()
    {
        BoxSimProcess box({"--input", "1=fixed:1000"});
        QVERIFY2(!box.start().isEmpty(), qPrintable(box.failure()));
        QTemporaryDir dir;
        writeFile(dir.filePath("Ortavix.dat"), settingsWithRule(5, 4, true).encode());
        const QDate day = QDate::currentDate();
        const QString path = dir.filePath(detailFileName(day));
        const auto seen = [&path] {
            DayRecord record;
            QStringList times;
            if (loadDayFile(path, record, nullptr))
                for (const DayPoint &p : record.points)
                    times << p.time.toString("HH:mm:ss");
            return times;
        };
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        QStringList sawBeforeKills;
        for (int kill = 0; kill < 4; ++kill) {
            Service service(dir.path());
            service.start({"--port", box.devicePath(), "--log-every", "60"});
            const qsizetype before = seen().size();
            const int lines = random.bounded(1, 4);
            QTRY_VERIFY_WITH_TIMEOUT(seen().size() >= before + lines, StartMs);
            QTest::qWait(random.bounded(0, 1000)); // anywhere within a second
            sawBeforeKills = seen();
            service.signal(SIGKILL);
            QCOMPARE(service.waitForExit(), -1);
        }
        Service last(dir.path());
        last.start({"--port", box.devicePath(), "--log-every", "60"});
        const qsizetype before = seen().size();
        QTRY_VERIFY_WITH_TIMEOUT(seen().size() > before, StartMs);
        last.signal(SIGTERM);
        QCOMPARE(last.waitForExit(), 0);
        if (QDate::currentDate() != day)
            QSKIP("the day changed during the test");

        QVERIFY(!QFile::exists(journalPathOf(path))); // all in the file
        DayRecord record;
        QString error;
        QVERIFY2(loadDayFile(path, record, &error), qPrintable(error));
        QCOMPARE(record.skippedLines, 0);
        const QStringList times = seen();
        const QString context = QStringLiteral("seed %1").arg(seed);
        QVERIFY2(QSet<QString>(times.begin(), times.end()).size() == times.size(),
                 qPrintable(context + ", a second twice: " + readFile(path)));
        for (const QString &t : sawBeforeKills)
            QVERIFY2(times.contains(t), qPrintable(t + " lost, " + context));
        QCOMPARE(record.runStarts.size(), size_t(4)); // five runs, each closed
    }

    void badArgumentsGiveTheUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("fault");
        QTest::newRow("no port") << QStringList{} << "не задан --port УСТРОЙСТВО";
        QTest::newRow("port without a device")
            << QStringList{"--port"} << "у параметра --port нет значения";
        QTest::newRow("a speed the box cannot take")
            << QStringList{"--port", "x", "--speed", "1234"} << "--speed 1234: такой скорости нет";
        QTest::newRow("a speed that is not a number")
            << QStringList{"--port", "x", "--speed", "fast"} << "--speed fast: такой скорости нет";
        QTest::newRow("an unknown option")
            << QStringList{"--port", "x", "--colour"} << "неизвестный параметр --colour";
        QTest::newRow("rewrite period 0") << QStringList{"--port", "x", "--log-every", "0"}
                                          << "--log-every 0: недопустимое значение";
        QTest::newRow("rewrite period in words")
            << QStringList{"--port", "x", "--log-every", "minute"}
            << "--log-every minute: недопустимое значение";
        QTest::newRow("rewrite period over a day")
            << QStringList{"--port", "x", "--log-every=86401"}
            << "--log-every=86401: недопустимое значение";
        QTest::newRow("negative cycle") << QStringList{"--port", "x", "--cycle-ms", "-1"}
                                        << "--cycle-ms -1: недопустимое значение";
        QTest::newRow("cycle without a value")
            << QStringList{"--port", "x", "--cycle-ms"} << "у параметра --cycle-ms нет значения";
        QTest::newRow("negative days") << QStringList{"--port", "x", "--keep-days", "-1"}
                                       << "--keep-days -1: нужно целое число дней";
        QTest::newRow("emulation on a real port")
            << QStringList{"--emulate", "--port", "/dev/ttyUSB0"}
            << "--emulate и --port вместе нельзя";
    }
    void badArgumentsGiveTheUsage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, fault);
        const ProgramRun run = runProgramWithoutDisplay(QStringList{"--headless"} + arguments);
        QCOMPARE(run.status, 2);
        const QString err = QString::fromUtf8(run.err);
        QVERIFY2(err.startsWith("ortavix: " + fault), qPrintable(err));
        QVERIFY(err.contains("\nиспользование: ortavix --headless --port УСТРОЙСТВО"));
        QVERIFY(run.out.isEmpty());
    }

    void helpGivesTheUsage()
    {
        const ProgramRun run = runProgramWithoutDisplay({"--headless", "--help"});
        QCOMPARE(run.status, 0);
        QVERIFY(QString::fromUtf8(run.out).startsWith("использование: ortavix --headless"));
        QVERIFY(run.out.contains("--keep-days N"));
        QVERIFY(run.err.isEmpty());
    }

    // What can never be a serial port is refused at once, before anything
    // is read or written, with "--headless" anywhere among the arguments.
    void refusesWhatIsNoSerialPort_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("/dev/null") << "null"
                                   << "это устройство 1:3, но не терминал";
        QTest::newRow("a file") << "file"
                                << "это обычный файл, а не последовательный порт";
        QTest::newRow("a folder") << "folder"
                                  << "это папка, а не последовательный порт";
        QTest::newRow("a FIFO") << "fifo"
                                << "это не устройство последовательного порта";
    }
    void refusesWhatIsNoSerialPort()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QString port = dir.filePath("port");
        if (kind == "null")
            port = "/dev/null";
        else if (kind == "file")
            writeFile(port, "x");
        else if (kind == "folder")
            QVERIFY(QDir(dir.path()).mkdir("port"));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(port).constData(), 0600), 0);
        const ProgramRun run =
            runProgramWithoutDisplay({"--port", port, "--dir", dir.path(), "--headless"});
        QCOMPARE(run.status, 2);
        QCOMPARE(QString::fromUtf8(run.err),
                 QStringLiteral("ortavix: %1: %2%3; служба не запущена\n")
                     .arg(port, reason, kind == "null" ? " (не последовательный порт)" : ""));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 kind == "file" ? QStringList{"port"} : QStringList{});
    }

    void stopsWithoutAPortSayingTheOutputsStayed()
    {
        QTemporaryDir dir;
        Service service(dir.path());
        service.start({"--port", dir.filePath("ttyGONE")});
        QTRY_VERIFY_WITH_TIMEOUT(service.errors().contains("новая попытка"), StartMs);
        service.signal(SIGTERM);
        QCOMPARE(service.waitForExit(), 0);
        QVERIFY2(service.errors().contains(dir.filePath("ttyGONE") +
                                           ": остановка; выходы не выключены: порт не открыт"),
                 qPrintable(service.errors()));
        // No settings file: said once, with what the defaults mean.
        QCOMPARE(service.errors().count("ortavix: файла настроек " + dir.filePath("Ortavix.dat") +
                                        " нет; настройки по умолчанию"),
                 1);
    }

    // Under systemd: READY=1 once it runs, WATCHDOG=1 again and again from
    // its supervision tick, STOPPING=1 at the end, on the notify socket.
    void tellsTheServiceManager()
    {
        QTemporaryDir dir;
        const QString socketPath = dir.filePath("notify");
        const int sock = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        QVERIFY(sock >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = QFile::encodeName(socketPath);
        QVERIFY(size_t(encoded.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
        QCOMPARE(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        QStringList messages;
        const auto received = [&] {
            char buffer[4096];
            ssize_t n;
            while ((n = ::recv(sock, buffer, sizeof buffer, 0)) > 0)
                messages << QString::fromUtf8(buffer, n);
            return messages;
        };
        Service service(dir.path());
        service.setEnvironment("NOTIFY_SOCKET", socketPath);
        service.setEnvironment("WATCHDOG_USEC", "2000000");
        service.start({"--emulate"});
        QTRY_VERIFY_WITH_TIMEOUT(received().count("WATCHDOG=1") >= 3, StartMs);
        QVERIFY2(messages.first().startsWith("READY=1\n"), qPrintable(messages.join('|')));
        service.signal(SIGTERM);
        QCOMPARE(service.waitForExit(), 0);
        QCOMPARE(received().last(), QString("STOPPING=1"));
        ::close(sock);
    }
};

ORTAVIX_TEST(HeadlessServiceTest)
#include "headless_service_test.moc"
