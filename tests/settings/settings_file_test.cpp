/*
 * Runs the program through its windows and checks two things: the bytes a save leaves in the
 * settings file, and what the next start makes of a given file. firstRunRecord() is the baseline.
 * Tests that save compare the file with it, while tests that load change a few of its bytes, write
 * them and call restart() so that the program reads them. Saves are triggered by a click or a
 * window close, mostly through saveThroughReadingsWindow(). The tests count on starting without a
 * settings file, and later rows about failures put obstacles in its place on purpose.
 */
#include "app/main_window.h"
#include "settings/offsets_window.h"
#include "settings/readings_window.h"
#include "settings_files.h"
#include "support/fake_serial_service.h"
#include "support/test_program.h"
#include "support/test_registry.h"
#include "widgets/bevel_panel.h"
#include "widgets/up_down.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QtEndian>

#include <csignal>
#include <optional>
#include <sys/resource.h>

namespace {

// The record a save right after a first run must write, field by field.
QByteArray firstRunRecord()
{
    // The zero fill is part of the expected result: lower voltages, lower values, switch-off
    // voltages, offsets and alarm switches are not set below because a first run saves them as 0.
    QByteArray b(536, '\0');
    // The parameter type decides how many bytes are written: 8 for the double here, 4 for the
    // quint32 below. Without it a literal such as 10 would be written with the width of its own
    // type.
    auto f64 = [&](int at, double v) { qToLittleEndian(v, b.data() + at); };
    auto i32 = [&](int at, quint32 v) { qToLittleEndian(v, b.data() + at); };
    // k counts channels from 0, while the program's arrays count from 1. For channel 2, k is 1:
    // upper voltage at 32, upper value at 48, alarm maximum at 208 and unit at 348. A unit takes
    // 12 bytes, three codes of 4 each; only the first is set, to the Windows-1251 code of the
    // letter, and the other two stay 0.
    for (int k = 0; k < 5; ++k) {
        f64(32 * k, 10.0);      // upper voltage
        f64(32 * k + 16, 10.0); // upper value
        f64(200 + 8 * k, 10.0); // alarm maximum
        i32(336 + 12 * k, 194); // "В"
    }
    // Six entries here, not five: they fill 240 to 287, and the six switch-off voltages after
    // them, 288 to 335, stay 0.
    for (int j = 0; j < 6; ++j)
        f64(240 + 8 * j, 10.0); // switch-on voltage
    // Pixel step, poll interval, grid line count and full scale, in this order, each a 4-byte
    // integer.
    i32(396, 1);
    i32(400, 10);
    i32(404, 10);
    i32(408, 10);
    // Five channel colours, then the grid at 432 and the background at 436. Red is in the low
    // byte, so 0x00FFFF00 appears as QColor(0, 255, 255). The grid colour has a non-zero top byte,
    // which must reach the file unchanged.
    const quint32 colours[] = {0x00FFFF00, 0x00FF0000, 0x000000FF, 0x0000FF00,
                               0x0000FFFF, 0xFF00001A, 0x00C0C0C0};
    for (int i = 0; i < 7; ++i)
        i32(412 + 4 * i, colours[i]);
    for (int n = 0; n < 7; ++n)
        i32(500 + 4 * n, 0xFFFFFFFF); // no output list selected
    // Bytes 528 to 531, the detail recording switch, are still 0 here, and so are the last four
    // bytes, 532 to 535.
    return b;
}

// One click saves the whole record, not just the boxes of this window. Tests rely on that: they
// change an offset or a main window box first and then find it in the file.
void saveThroughReadingsWindow(TestProgram &t)
{
    t.readingsWindow().show();
    QTest::mouseClick(t.readingsWindow().closeButton, Qt::LeftButton);
}

// Finds an edit box by a path such as "mainWindow.Edit6": the window, a dot and the Qt object
// name. A first part other than "mainWindow" selects the readings window. The name must exist,
// because findChild() gives null for an unknown one and the callers use the result directly.
QLineEdit *box(TestProgram &t, const QString &path)
{
    const QStringList parts = path.split('.');
    // The casts give both branches one type; the two window classes are otherwise unrelated
    // pointer types to the conditional operator.
    QWidget *window = parts[0] == "mainWindow" ? static_cast<QWidget *>(&t.mainWindow())
                                               : static_cast<QWidget *>(&t.readingsWindow());
    return window->findChild<QLineEdit *>(parts[1]);
}

// A file may grow to a few bytes only. Root ignores permission bits but not
// this limit, so a write past it fails whoever runs the test.
class FileSizeLimit
{
public:
    // The limit holds for the whole process and not just for one file, so keep an object of this
    // class alive only around the action under test.
    explicit FileSizeLimit(rlim_t bytes)
    {
        // By default SIGXFSZ ends the process. When it is ignored, the write that passes the limit
        // returns an error instead, which is the failure the program has to handle.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may
        // raise the soft one again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back before the handler does; in the other order a write in between could
        // still end the process.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

// Qt Test runs the private slots, and a slot named with _data supplies the rows for the slot of
// the same name without it.
class SettingsFileTest : public QObject
{
    Q_OBJECT
private slots:
    void firstRunSave_data()
    {
        QTest::addColumn<QString>("how");
        // Tells whether the action saves at all. Closing the main window by its close box, or
        // confirming the offsets dialog, must leave no file behind.
        QTest::addColumn<bool>("writes");
        // clang-format off
        QTest::newRow("readings window ОК") << "readings OK" << true;
        QTest::newRow("readings window close box") << "readings close box" << true;
        QTest::newRow("Exit") << "exit" << true;
        QTest::newRow("offsets dialog ОК") << "offsets OK" << false;
        QTest::newRow("main window close box") << "main close box" << false;
        // clang-format on
    }
    void firstRunSave()
    {
        QFETCH(QString, how);
        QFETCH(bool, writes);
        TestProgram t;
        t.mainWindow().show();
        if (how == "readings OK") {
            saveThroughReadingsWindow(t);
        } else if (how == "readings close box") {
            t.readingsWindow().show();
            QVERIFY(t.readingsWindow().close());
        } else if (how == "exit") {
            QTest::mouseClick(t.mainWindow().exitButton, Qt::LeftButton);
        } else if (how == "offsets OK") {
            t.offsetsWindow().show();
            QTest::mouseClick(t.offsetsWindow().closeButton, Qt::LeftButton);
            QVERIFY(t.offsetsWindow().isHidden());
        } else {
            QVERIFY(t.mainWindow().close());
        }
        // No file was there before, so one that exists now can only come from the action above.
        QCOMPARE(QFile::exists(settingsPath()), writes);
        if (!writes)
            return;
        const QByteArray saved = readSettingsBytes();
        // These checks spell out raw bytes, so they do not depend on the helpers that build
        // firstRunRecord(). 10.0 is 0x4024000000000000 as a double, stored low byte first.
        QCOMPARE(saved.mid(0, 8), QByteArray::fromHex("0000000000002440")); // 10.0
        QCOMPARE(saved.mid(500, 4), QByteArray::fromHex("FFFFFFFF"));
        QCOMPARE(saved.mid(532), QByteArray(4, '\0'));
        QCOMPARE(saved, firstRunRecord());
        QCOMPARE(t.errors->tally().entries().size(), 0);
    }

    // A value typed into a box is saved, and the next run shows what was saved.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        // Offset and length of the stored bytes mark the only part of the record that the typed
        // text may change.
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("readBack");
        // clang-format off
        QTest::newRow("unit В") << "readingsWindow.Edit5"
                                << "В" << 336 << QByteArray::fromHex("C20000000000000000000000")
                                << "В";
        // Each character becomes its Windows-1251 code in a 4-byte field of its own: EC for the
        // first, C0 for the second, then 0 for the unused third.
        QTest::newRow("unit мА") << "readingsWindow.Edit10"
                                 << "мА" << 348 << QByteArray::fromHex("EC000000C000000000000000")
                                 << "мА";
        // The record has room for three codes per unit, so the fourth character is lost on saving
        // and cannot come back.
        QTest::newRow("four characters come back as three")
            << "readingsWindow.Edit15"
            << "мбар" << 360 << QByteArray::fromHex("EC000000E1000000E0000000") << "мба";
        QTest::newRow("empty unit") << "readingsWindow.Edit20"
                                    << "" << 372 << QByteArray(12, '\0') << "";
        // Text that is not a number is replaced by the first-run value, which is 10 for an upper
        // box and 0 for a lower one.
        QTest::newRow("upper voltage no number")
            << "readingsWindow.Edit1"
            << "abc" << 0 << QByteArray::fromHex("0000000000002440") << "10";
        QTest::newRow("lower voltage no number") << "readingsWindow.Edit7"
                                                 << "abc" << 40 << QByteArray(8, '\0') << "0";
        // The decimal separator is a comma here, so "1.5" with a dot does not count as a number
        // and the box falls back to 10.
        QTest::newRow("upper value no number")
            << "readingsWindow.Edit23"
            << "1.5" << 144 << QByteArray::fromHex("0000000000002440") << "10";
        QTest::newRow("lower value empty") << "readingsWindow.Edit24"
                                           << "" << 152 << QByteArray(8, '\0') << "0";
        // -2.5 is 0xC004000000000000 as a double. Offset 64 is 2 * 32, the upper voltage of
        // channel 3.
        QTest::newRow("decimal upper voltage")
            << "readingsWindow.Edit11"
            << "-2,5" << 64 << QByteArray::fromHex("00000000000004C0") << "-2,5";
        // Full scale is a whole number. "12.5" is not cut to 12 but rejected as a whole, which
        // gives the default 10.
        QTest::newRow("full scale 12.5")
            << "mainWindow.Edit9"
            << "12.5" << 408 << QByteArray::fromHex("0A000000") << "10";
        // The leading space is accepted, and the sign is kept: -5 is 0xFFFFFFFB, low byte first in
        // the file. The next run shows it without the space.
        QTest::newRow("negative step") << "mainWindow.Edit6"
                                       << " -5" << 396 << QByteArray::fromHex("FBFFFFFF") << "-5";
        QTest::newRow("interval no number")
            << "mainWindow.Edit7"
            << "x" << 400 << QByteArray::fromHex("0A000000") << "10";
        QTest::newRow("line count") << "mainWindow.Edit8"
                                    << "7" << 404 << QByteArray::fromHex("07000000") << "7";
        // clang-format on
    }
    void roundTrip()
    {
        // This local variable hides the function of the same name, which is why the calls below
        // are written ::box.
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(int, offset);
        QFETCH(QByteArray, stored);
        QFETCH(QString, readBack);
        TestProgram t;
        ::box(t, box)->setText(typed);
        saveThroughReadingsWindow(t);
        const QByteArray saved = readSettingsBytes();
        QCOMPARE(saved.size(), 536);
        QCOMPARE(saved.mid(offset, stored.size()), stored);
        // Nothing else moved.
        QByteArray others = saved;
        // Puts the first-run bytes back over the field that was meant to change. After that the
        // whole record must equal the baseline, so a stray change anywhere else is caught.
        others.replace(offset, stored.size(), firstRunRecord().mid(offset, stored.size()));
        QCOMPARE(others, firstRunRecord());

        // The box is looked up again after the restart, so the text compared comes from the file
        // and not from what was typed.
        t.restart();
        QCOMPARE(::box(t, box)->text(), readBack);
        QCOMPARE(t.errors->tally().entries().size(), 0);
    }

    void negativeOffsetReadByBothReaders()
    {
        TestProgram t;
        t.offsetsWindow().show();
        // Each click lowers the position by one step, so 37 clicks give -37.
        for (int i = 0; i < 37; ++i)
            QTest::mouseClick(t.offsetsWindow().offsetUpDown(2)->downButton(), Qt::LeftButton);
        saveThroughReadingsWindow(t);
        // Channel 2 is at 440 + 4 * 1 = 444, and -37 is 0xFFFFFFDB, stored low byte first.
        QCOMPARE(readSettingsBytes().mid(444, 4), QByteArray::fromHex("DBFFFFFF"));

        t.restart();
        // The value is read in two places, the program's state and the up-down of the dialog, and
        // both must keep the sign. One step is 0.05 V, so the label shows 37 * 0.05 = 1.85 with a
        // minus.
        QCOMPARE(t.state().OffsetStep[2], -37);
        QCOMPARE(t.offsetsWindow().offsetUpDown(2)->position(), -37);
        QCOMPARE(t.offsetsWindow().offsetVoltsLabel(2)->text(), QString("-1,85 В"));
    }

    // The main window takes the whole field, the dialog its low 16 bits,
    // within the up-down's limits.
    void storedOffsets_data()
    {
        QTest::addColumn<quint32>("stored");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("label");
        // clang-format off
        QTest::newRow("-37") << quint32(-37) << -37 << -37 << "-1,85 В";
        QTest::newRow("+100") << 100u << 100 << 100 << "5,00 В";
        // 0x00010005 is 65541. The state keeps it all, the up-down gets the low half, 5, and the
        // label follows the state: 65541 * 0.05 = 3277.05.
        QTest::newRow("high half ignored by the dialog")
            << 0x00010005u << 65541 << 5 << "3277,05 В";
        // The up-down stops at its limit of 100 while state and label keep 300, so the two may
        // disagree after loading.
        QTest::newRow("past the limit") << 300u << 300 << 100 << "15,00 В";
        // The low half 0xFF00 is -256 as a signed 16-bit number and is then held at the limit of
        // -100. The whole field is 130816, hence 6540.80 in the label.
        QTest::newRow("low half negative") << 0x0001FF00u << 130816 << -100 << "6540,80 В";
        // clang-format on
    }
    void storedOffsets()
    {
        QFETCH(quint32, stored);
        QFETCH(int, state);
        QFETCH(int, position);
        QFETCH(QString, label);
        TestProgram t;
        // Starts from a complete first-run record so that the one changed field is the only
        // difference the new start can see.
        QByteArray bytes = firstRunRecord();
        qToLittleEndian(stored, bytes.data() + 448); // channel 3
        QVERIFY(writeSettingsBytes(bytes));
        t.restart();
        QCOMPARE(t.state().OffsetStep[3], state);
        QCOMPARE(t.offsetsWindow().offsetUpDown(3)->position(), position);
        QCOMPARE(t.offsetsWindow().offsetVoltsLabel(3)->text(), label);
        QCOMPARE(t.offsetsWindow().offsetVoltsLabel(1)->text(),
                 QString("0,00 В")); // loaded, so in the locale
    }

    // Only the exact value 1 switches recording on. Treating every non-zero value as on would
    // break the rows for 2 and -1.
    void detailRecordingSwitch_data()
    {
        QTest::addColumn<quint32>("stored");
        QTest::addColumn<bool>("lowered");
        // clang-format off
        QTest::newRow("1: on") << 1u << true;
        QTest::newRow("0: off") << 0u << false;
        QTest::newRow("2: off") << 2u << false;
        QTest::newRow("-1: off") << 0xFFFFFFFFu << false;
        // clang-format on
    }
    void detailRecordingSwitch()
    {
        QFETCH(quint32, stored);
        QFETCH(bool, lowered);
        TestProgram t;
        QByteArray bytes = firstRunRecord();
        qToLittleEndian(stored, bytes.data() + 528);
        QVERIFY(writeSettingsBytes(bytes));
        t.restart();
        QCOMPARE(t.mainWindow().recordingSwitch->isLowered(), lowered);
        saveThroughReadingsWindow(t);
        // The save writes the state of the switch and not the number once loaded, so 2 and -1 come
        // out as 0.
        QCOMPARE(readSettingsBytes().mid(528, 4),
                 QByteArray::fromHex(lowered ? "01000000" : "00000000"));
    }

    void storedColoursAndNumbers()
    {
        TestProgram t;
        QByteArray bytes = firstRunRecord();
        // All seven values differ, so two colours exchanged in the loader would be noticed.
        const quint32 colours[] = {0x00102030, 0x00405060, 0x00708090, 0x00A0B0C0,
                                   0x00D0E0F0, 0x00FF00FF, 0x00203040};
        for (int i = 0; i < 7; ++i)
            qToLittleEndian(colours[i], bytes.data() + 412 + 4 * i);
        // A stored 0 or negative number is shown as it is; the defaults do not replace it on
        // loading.
        qToLittleEndian(qint32(0), bytes.data() + 396);
        qToLittleEndian(qint32(-20), bytes.data() + 408);
        QVERIFY(writeSettingsBytes(bytes));
        t.restart();
        for (int k = 1; k <= 5; ++k)
            QCOMPARE(t.state().ChannelColor[k], colours[k - 1]);
        // The grid comes before the background in the file, right after the five channels.
        QCOMPARE(t.state().GridColor, colours[5]);
        QCOMPARE(t.state().BackColor, colours[6]);
        QCOMPARE(t.mainWindow().stepPixelsEdit->text(), QString("0"));
        QCOMPARE(t.mainWindow().fullScaleEdit->text(), QString("-20"));
        // Loaded before the edit boxes and the later windows take their colours.
        QCOMPARE(t.mainWindow().voltageEdit(3)->palette().color(QPalette::Text),
                 toQColor(colours[2]));
        QCOMPARE(t.readingsWindow().palette().color(QPalette::Window), toQColor(colours[6]));
        QCOMPARE(t.offsetsWindow().offsetVoltsLabel(5)->palette().color(QPalette::WindowText),
                 toQColor(colours[4]));
    }

    void emptyFileReadsAsZeros()
    {
        TestProgram t;
        // An empty file is not the same as no file. Its missing bytes count as 0, so full scale
        // shows 0 here, whereas a first run shows 10.
        QVERIFY(writeSettingsBytes(QByteArray()));
        t.restart();
        for (QLineEdit *e : {t.mainWindow().stepPixelsEdit, t.mainWindow().pollIntervalEdit,
                             t.mainWindow().gridLinesEdit, t.mainWindow().fullScaleEdit})
            QCOMPARE(e->text(), QString("0"));
        for (int k = 1; k <= 5; ++k) {
            QCOMPARE(t.state().ChannelColor[k], 0u);
            QCOMPARE(t.state().OffsetStep[k], 0);
            QCOMPARE(t.offsetsWindow().offsetUpDown(k)->position(), 0);
            QCOMPARE(t.offsetsWindow().offsetVoltsLabel(k)->text(), QString("0,00 В"));
            for (QLineEdit *e :
                 {t.readingsWindow().upperVoltsEdit(k), t.readingsWindow().lowerVoltsEdit(k),
                  t.readingsWindow().upperValueEdit(k), t.readingsWindow().lowerValueEdit(k)})
                QCOMPARE(e->text(), QString("0"));
            QCOMPARE(t.readingsWindow().unitEdit(k)->text(), QString());
        }
        QCOMPARE(t.state().BackColor, 0u);
        QCOMPARE(t.state().GridColor, 0u);
        QVERIFY(!t.mainWindow().recordingSwitch->isLowered());
        // A file that is too short is no error for the user.
        QCOMPARE(t.errors->tally().entries().size(), 0);
    }

    void longFileUsesItsFirst536Bytes()
    {
        TestProgram t;
        QByteArray record = firstRunRecord();
        // 3 differs from the first-run step of 1, which proves that the long file was really
        // loaded and not passed over for the defaults.
        qToLittleEndian(qint32(3), record.data() + 396);
        // 536 + 464 makes 1000 bytes. The filler is not 0, so it would show if it leaked into a
        // field or into the next save.
        QVERIFY(writeSettingsBytes(record + QByteArray(464, '\x7F')));
        t.restart();
        QCOMPARE(t.mainWindow().stepPixelsEdit->text(), QString("3"));
        saveThroughReadingsWindow(t);
        QCOMPARE(readSettingsBytes(), record);
    }

    void unreadableFileIsReportedAndStartUpGoesOn()
    {
        TestProgram t;
        // A directory by the file's name exists but cannot be read as a file.
        QVERIFY(QDir().mkdir(settingsPath()));
        // The whole message is compared, with the path in the platform's own separators.
        const QString text = QString("Cannot open file \"%1\". Это папка, а не файл")
                                 .arg(QDir::toNativeSeparators(settingsPath()));
        t.restart();
        QCOMPARE(t.errors->tally().count(text), 1); // read once, for every window
        QCOMPARE(t.errors->tally().entries().size(), 1);
        // Every window was made, with the values of a first run.
        QCOMPARE(t.mainWindow().fullScaleEdit->text(), QString("10"));
        QCOMPARE(t.mainWindow().voltageEdit(1)->palette().color(QPalette::Text),
                 QColor(0, 0xFF, 0xFF));
        // The dot shows that no offset was loaded into this label; after a load it reads "0,00 В"
        // with a comma, as storedOffsets() checks.
        QCOMPARE(t.offsetsWindow().offsetVoltsLabel(1)->text(), QString("0.00 В"));
        QCOMPARE(t.readingsWindow().upperVoltsEdit(1)->text(), QString("10"));
        QCOMPARE(t.readingsWindow().unitEdit(1)->text(), QString("В"));
        QCOMPARE(t.live().readings[1], 1.0);
    }

    void failedSaveAbandonsTheOperation_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("failure");
        // Crosses the three actions that save with the two ways to fail, which gives six rows.
        for (const char *how : {"exit", "readings OK", "readings close box"}) {
            QTest::addRow("%s, name taken by a directory", how) << how << "directory";
            QTest::addRow("%s, file size limit", how) << how << "size limit";
        }
    }
    void failedSaveAbandonsTheOperation()
    {
        QFETCH(QString, how);
        QFETCH(QString, failure);
        TestProgram t;
        MainWindow &main = t.mainWindow();
        main.show();
        t.readingsWindow().show();
        // The exit button works on the port before it saves, so the port has to be open for those
        // steps to be visible below.
        t.fakePort->open("ttyS0", 9600);

        // What is there before must be there after. Tests run as root, where
        // a read-only directory still takes new files: fail in ways that hold
        // for root too.
        QByteArray old(536, '\x11');
        // The file whose contents must survive: the settings file itself, or a file inside the
        // directory that has taken its name.
        QString oldPath = settingsPath();
        if (failure == "directory") {
            // Root cannot replace a directory by a file.
            QVERIFY(QDir().mkdir(settingsPath()));
            oldPath = settingsPath() + "/kept";
        }
        {
            QFile f(oldPath);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }

        QSignalSpy closed(&main, &MainWindow::closed);
        {
            // A save that stops mid-write: only a temporary file sees it.
            std::optional<FileSizeLimit> limit;
            // 100 bytes is less than the 536 of a record, so the save cannot complete.
            if (failure == "size limit")
                limit.emplace(100);
            if (how == "exit")
                QTest::mouseClick(main.exitButton, Qt::LeftButton);
            else if (how == "readings OK")
                QTest::mouseClick(t.readingsWindow().closeButton, Qt::LeftButton);
            else
                QVERIFY(!t.readingsWindow().close());
        }

        // The limit is lifted by now. It would otherwise also hit whatever the comparisons print,
        // if the output goes to a file.
        const auto &entries = t.errors->tally().entries();
        QCOMPARE(entries.size(), 1);
        const QString prefix =
            QString("Cannot create file \"%1\". ").arg(QDir::toNativeSeparators(settingsPath()));
        // The reason after the prefix depends on the failure, so the test asks only that there is
        // one.
        QVERIFY2(entries[0].text.startsWith(prefix) && entries[0].text.size() > prefix.size(),
                 qPrintable(entries[0].text));
        // A failed save must cancel the closing: both windows stay open and closed() is not
        // emitted, so the user can try again.
        QVERIFY(main.isVisible());
        QCOMPARE(closed.count(), 0);
        QVERIFY(t.readingsWindow().isVisible());
        if (how == "exit") { // the port steps come first and are not undone
            QCOMPARE(t.fakePort->writes, QList<QByteArray>({"a", "b", "c", "d", "e", "f"}));
            QVERIFY(!t.fakePort->isOpen());
        }
        QFile f(oldPath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), old);
        // No temporary file left behind.
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden),
                 failure == "directory" ? QStringList() : QStringList({"Ortavix.dat"}));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated .moc file has to be included
// after it.
ORTAVIX_TEST(SettingsFileTest)
#include "settings_file_test.moc"
