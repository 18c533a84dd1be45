/*
 * Checks the installed program from the outside, once as a tree made by cmake --install and once
 * as an unpacked Debian package. Each class makes its tree in initTestCase, which Qt Test runs
 * first and whose failure keeps the other tests from running; the tests then read that tree from a
 * temporary directory the class owns. Both classes hold the tree against the same list of expected
 * files and start programs with a home directory made for the single test. A missing outside tool
 * is a failure here and not a skip.
 */
#include "installed_program.h"

#include "help/help_location.h"
#include "help/winhelp/help_file.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kAppId = QStringLiteral("org.ortavix.Ortavix");

// "Key=Value" lines of a desktop entry's main group.
QMap<QString, QString> desktopEntry(const QString &path)
{
    // A file that cannot be opened gives an empty map, so the lookups in filesAgree yield empty
    // strings and its checks fail there.
    QFile file(path);
    QMap<QString, QString> keys;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        // Only the first equals sign divides the line, so a value may hold more of them. Lines
        // without one, such as a group's heading, and lines with nothing before it are passed
        // over.
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && !line.startsWith(u'#'))
            keys.insert(line.left(eq), line.mid(eq + 1));
    }
    return keys;
}

QString readText(const QString &path)
{
    // An unreadable file reads as empty text, which then fails the caller's search for its
    // contents.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A failed check here returns from this helper only, not from the test that called it. Both
// callers have it as their last statement, so nothing runs on after a failure.
void checkInstalledFile(const QString &root, const InstalledFile &expected)
{
    const QFileInfo info(root + u'/' + expected.path);
    QVERIFY2(info.isFile(), qPrintable(expected.path + " is missing"));
    QVERIFY2(info.size() > 0, qPrintable(expected.path + " is empty"));
    if (expected.kind == InstalledFile::Program)
        QVERIFY2(info.isExecutable(), qPrintable(expected.path + " is not executable"));
    if (expected.kind == InstalledFile::Icon) {
        // A file that does not decode leaves a null image of size 0 by 0, which the size
        // comparison catches.
        const QImage icon(info.filePath(), "PNG");
        QCOMPARE(icon.size(), QSize(expected.iconSide, expected.iconSide));
        QVERIFY(icon.hasAlphaChannel());
    }
}
} // namespace

// cmake --install into a temporary prefix: what lands where, the validators'
// word on the desktop entry and the AppStream file, and where the program
// works when started from the menu or from a shell.
class InstallTreeTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_prefix;

private slots:
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        // The prefix given here overrides the one the build was configured with, so nothing is
        // written to the system's own folders. The build directory must already hold a finished
        // build.
        const Outcome installed = runToEnd(
            CMAKE_COMMAND_PATH, {"--install", ORTAVIX_BUILD_DIR, "--prefix", m_prefix.path()});
        QVERIFY2(installed.exitCode == 0, installed.output.constData());
    }

    void installedFiles_data()
    {
        // One row for each file, named by its path, so a missing file is reported by itself and
        // the others are still checked.
        QTest::addColumn<InstalledFile>("file");
        for (const InstalledFile &file : expectedInstalledFiles())
            QTest::newRow(qPrintable(file.path)) << file;
    }
    void installedFiles()
    {
        QFETCH(InstalledFile, file);
        checkInstalledFile(m_prefix.path(), file);
    }

    void validatorsAccept_data()
    {
        QTest::addColumn<QString>("validator");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        // clang-format off
        QTest::newRow("desktop entry") << "desktop-file-validate" << QStringList{}
                                       << "share/applications/" + kAppId + ".desktop";
        QTest::newRow("AppStream") << "appstreamcli" << QStringList{"validate", "--no-net"}
                                   << "share/metainfo/" + kAppId + ".metainfo.xml";
        // clang-format on
    }
    void validatorsAccept()
    {
        QFETCH(QString, validator);
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        const QString tool = QStandardPaths::findExecutable(validator);
        QVERIFY2(!tool.isEmpty(), qPrintable(validator + " is missing: scripts/install-deps.sh"));
        // The file goes last on the command line, after the row's arguments: appstreamcli validate
        // --no-net, then the path.
        const Outcome checked = runToEnd(tool, arguments << m_prefix.filePath(file));
        QVERIFY2(checked.exitCode == 0, checked.output.constData());
        // desktop-file-validate succeeds despite warnings and hints; neither is wanted.
        QVERIFY2(!checked.output.contains("warning:") && !checked.output.contains("hint:"),
                 checked.output.constData());
    }

    // The service's unit, as an instance for a device would run it, is one
    // systemd takes without a word; it runs the program installed beside it,
    // on the device the instance's escaped name gives back.
    void serviceUnitVerifies_data()
    {
        // The second name has dashes of its own. systemd writes a slash as a dash when it escapes
        // a path, so these must be escaped differently to come back as dashes.
        QTest::addColumn<QString>("device");
        QTest::newRow("ttyUSB0") << "/dev/ttyUSB0";
        QTest::newRow("by id") << "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0";
    }
    void serviceUnitVerifies()
    {
        QFETCH(QString, device);
        const QString analyze = QStandardPaths::findExecutable("systemd-analyze");
        const QString escape = QStandardPaths::findExecutable("systemd-escape");
        QVERIFY2(!analyze.isEmpty() && !escape.isEmpty(),
                 "systemd-analyze or systemd-escape is missing: scripts/install-deps.sh");
        QString unit = readText(m_prefix.filePath("lib/systemd/system/ortavix-headless@.service"));
        // Captures the path of the program, which is checked here and replaced further down. The
        // line breaks at both ends make the expression cover the whole line, so an added option
        // would not match.
        const QRegularExpression exec(
            QStringLiteral("\\nExecStart=(\\S+) --headless --port %f\\n"));
        const QRegularExpressionMatch found = exec.match(unit);
        QVERIFY2(found.hasMatch(), qPrintable(unit));
        QVERIFY(found.captured(1).endsWith("/bin/ortavix"));
        // Each setting is searched for with its line breaks, so it must be a whole line: a longer
        // value that only begins the same way does not count.
        for (const char *line :
             {"Type=notify", "SupplementaryGroups=dialout input audio", "NoNewPrivileges=yes",
              "ProtectSystem=strict", "StateDirectory=ortavix/%i", "RestartPreventExitStatus=2"})
            QVERIFY2(unit.contains(QStringLiteral("\n%1\n").arg(line)), line);
        // The first digit may not be 0, since a watchdog time of 0 turns the watchdog off.
        QVERIFY(QRegularExpression("\\nWatchdogSec=[1-9]\\d*\\n").match(unit).hasMatch());

        // For /dev/ttyUSB0 this prints ortavix-headless@dev-ttyUSB0.service: the leading slash is
        // dropped and the name put in after the @.
        const Outcome named =
            runToEnd(escape, {"--path", "--template=ortavix-headless@.service", device});
        QCOMPARE(named.exitCode, 0);
        const QString instanceName = QString::fromUtf8(named.output.trimmed());
        QTemporaryDir units;
        // The text is written under the instance's name because systemd takes the value of %f from
        // the unit's file name. Both calls use the same file, so the second replaces the first. If
        // the file cannot be written, the exit code of -1 fails the caller's check.
        const auto verify = [&](const QString &text) {
            QFile file(units.filePath(instanceName));
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return Outcome{-1, "cannot write the unit"};
            file.write(text.toUtf8());
            file.close();
            return runToEnd(analyze, {"verify", "--man=no", file.fileName()},
                            QProcessEnvironment::systemEnvironment());
        };
        // The prefix it was configured for is not this test's staging prefix.
        unit.replace(found.captured(1), m_prefix.filePath("bin/ortavix"));
        Outcome checked = verify(unit);
        QVERIFY2(checked.exitCode == 0, checked.output.constData());
        // A unit can pass with warnings, so the output has to be empty as well.
        QVERIFY2(checked.output.trimmed().isEmpty(), checked.output.constData());

        // verify looks for the command it would run: with only %f for a
        // command under a folder of ours, it passes when %f is the device.
        const QString probeRoot = units.filePath("probe");
        // Rebuilds the device's path under the probe folder: /dev/ttyUSB0 becomes
        // probe/dev/ttyUSB0, an empty file.
        QVERIFY(QDir().mkpath(probeRoot + QFileInfo(device).path()));
        QFile probe(probeRoot + device);
        QVERIFY(probe.open(QIODevice::WriteOnly));
        probe.close();
        // The command has to be executable for verify to accept it.
        QVERIFY(probe.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
        QString probing = unit;
        // arg() fills in %1 and leaves %f for systemd, which puts in the device's path with its
        // leading slash. If the name were unescaped to some other path, no file would be there and
        // verify would fail.
        probing.replace(QRegularExpression("\\nExecStart=[^\\n]*\\n"),
                        QStringLiteral("\nExecStart=%1%f\n").arg(probeRoot));
        checked = verify(probing);
        QVERIFY2(checked.exitCode == 0, checked.output.constData());
    }

    // The files name one another: a rename in one must not leave the others
    // pointing nowhere.
    void filesAgree()
    {
        const QMap<QString, QString> entry =
            desktopEntry(m_prefix.filePath("share/applications/" + kAppId + ".desktop"));
        // The whole value is taken as a file name under bin/, so an entry with arguments after the
        // command would fail here.
        QVERIFY(QFileInfo(m_prefix.filePath("bin/" + entry.value("Exec"))).isExecutable());
        // An icon is named without folder or extension; the desktop finds it among the installed
        // icons, whose files bear this same name.
        QCOMPARE(entry.value("Icon"), kAppId);
        QVERIFY(!entry.value("Name[ru]").isEmpty());
        QVERIFY(!entry.value("Comment[ru]").isEmpty());
        QVERIFY(entry.value("Categories").split(u';').contains("Science"));
        QVERIFY(entry.value("Categories").split(u';').contains("Electronics"));

        const QString metainfo =
            readText(m_prefix.filePath("share/metainfo/" + kAppId + ".metainfo.xml"));
        QVERIFY(metainfo.contains("<launchable type=\"desktop-id\">" + kAppId +
                                  ".desktop</launchable>"));
        // The closing quote keeps a longer version that begins the same way from matching, while
        // other attributes may still follow.
        QVERIFY(metainfo.contains(QStringLiteral("<release version=\"%1\"").arg(ORTAVIX_VERSION)));
        // The dot has to match line breaks too, as the image may stand on a later line than the
        // tag that holds it.
        const QRegularExpression screenshot(
            R"(<screenshot type="default">.*<image>https://[^<]+\.png</image>)",
            QRegularExpression::DotMatchesEverythingOption);
        QVERIFY(screenshot.match(metainfo).hasMatch());

        // One licence everywhere: the metadata, the package's copyright file
        // and the text beside the sources.
        QVERIFY(metainfo.contains("<project_license>GPL-2.0-or-later</project_license>"));
        const QString copyright = readText(m_prefix.filePath("share/doc/ortavix/copyright"));
        QVERIFY(copyright.contains("\nFiles: *\nCopyright: "));
        QVERIFY(copyright.contains("\nLicense: GPL-2+\n"));
        QVERIFY(copyright.contains("either version 2 of the License, or\n (at your option) any "
                                   "later version."));
        QVERIFY(readText(ORTAVIX_SOURCE_DIR "/LICENSE")
                    .contains(
                        "GNU GENERAL PUBLIC LICENSE\n                       Version 2, June 1991"));
    }

    // From the menu the launcher gives the program a data directory of its
    // own; from a shell the program works where it was started.
    void workingDirectory_data()
    {
        // The home directory is made only when a row runs, so the rows write @ where its path
        // belongs. A relative XDG_DATA_HOME is to be ignored by the XDG rules, so that row expects
        // the same folder as the unset one.
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("dataHome"); // XDG_DATA_HOME; "-" leaves it unset
        QTest::addColumn<QString>("expected"); // under the test's home directory
        // clang-format off
        QTest::newRow("menu, XDG_DATA_HOME set") << "bin/ortavix-launcher" << "@/data" << "data/ortavix";
        QTest::newRow("menu, XDG_DATA_HOME unset") << "bin/ortavix-launcher" << "-" << ".local/share/ortavix";
        QTest::newRow("menu, XDG_DATA_HOME relative") << "bin/ortavix-launcher" << "data" << ".local/share/ortavix";
        QTest::newRow("shell") << "bin/ortavix" << "@/data" << "shell";
        // clang-format on
    }
    void workingDirectory()
    {
        QFETCH(QString, program);
        QFETCH(QString, dataHome);
        QFETCH(QString, expected);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QVERIFY(QDir(home.path()).mkpath("shell"));
        // The rest of the environment is kept, but an XDG_DATA_HOME set for whoever runs the tests
        // must not reach the program.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.remove("XDG_DATA_HOME");
        if (dataHome != "-")
            env.insert("XDG_DATA_HOME", QString(dataHome).replace("@", home.path()));

        StartedProgram started(m_prefix.filePath(program), home.filePath("shell"), env);
        // Waiting comes first because the launcher changes directory on its way: once the window
        // is drawn, the program is in its final one. On failure the last 2000 bytes of output are
        // shown.
        QVERIFY2(started.waitForMainWindow(), started.output().right(2000).constData());
        // The system reports the directory with symbolic links resolved, so the expected path is
        // resolved as well.
        QCOMPARE(started.workingDirectory(),
                 QFileInfo(home.filePath(expected)).canonicalFilePath());
    }
};

// The Debian package, built by CPack from the same build, unpacked into a
// temporary root.
class PackageTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Full path of the built package, set by initTestCase and read by control().
    QString m_package;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // -B sends the package into the temporary directory instead of the build tree.
        const Outcome packed = runToEnd(CPACK_COMMAND_PATH, {"-G", "DEB", "--config",
                                                             ORTAVIX_BUILD_DIR "/CPackConfig.cmake",
                                                             "-B", m_dir.filePath("out")});
        QVERIFY2(packed.exitCode == 0, packed.output.constData());
        const QStringList packages =
            QDir(m_dir.filePath("out")).entryList({"ortavix_*.deb"}, QDir::Files);
        // Exactly one is required, which also makes the call of first() below valid.
        QCOMPARE(packages.size(), 1);
        m_package = m_dir.filePath("out/" + packages.first());
        // Unpacks the files without installing them, so neither root rights nor the package's
        // dependencies are needed.
        const Outcome unpacked = runToEnd("dpkg", {"-x", m_package, m_dir.filePath("root")});
        QVERIFY2(unpacked.exitCode == 0, unpacked.output.constData());
    }

    void control()
    {
        const Outcome fields =
            runToEnd("dpkg-deb", {"-f", m_package, "Package", "Version", "Depends"});
        QVERIFY2(fields.exitCode == 0, fields.output.constData());
        const QString text = QString::fromUtf8(fields.output);
        QVERIFY2(text.contains("Package: ortavix\n"), qPrintable(text));
        // The line break ends the version, so a packaging revision added to it would fail.
        QVERIFY2(text.contains(QStringLiteral("Version: %1\n").arg(ORTAVIX_VERSION)),
                 qPrintable(text));
        // Found by dpkg-shlibdeps in the libraries the program links.
        for (const char *library :
             {"libqt6widgets6", "libqt6serialport6", "libqt6svg6", "libqt6printsupport6",
              "libasound2", "libjpeg62-turbo", "libuemf0", "libc6"})
            QVERIFY2(QRegularExpression(QStringLiteral("\\b%1 \\(>= ").arg(library))
                         .match(text)
                         .hasMatch(),
                     qPrintable(QStringLiteral("%1 missing from %2").arg(library, text)));
    }

    void holdsTheInstallTree_data()
    {
        QTest::addColumn<InstalledFile>("file");
        for (const InstalledFile &file : expectedInstalledFiles())
            QTest::newRow(qPrintable(file.path)) << file;
    }
    void holdsTheInstallTree()
    {
        QFETCH(InstalledFile, file);
        // The package lays its files out from the root of the system with /usr as the prefix,
        // while the expected paths are relative to the prefix.
        checkInstalledFile(m_dir.filePath("root/usr"), file);
    }

    void installedProgramStarts()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.remove("XDG_DATA_HOME");
        StartedProgram started(m_dir.filePath("root/usr/bin/ortavix-launcher"), home.path(), env);
        QVERIFY2(started.waitForMainWindow(), started.output().right(2000).constData());
        QCOMPARE(started.workingDirectory(),
                 QFileInfo(home.filePath(".local/share/ortavix")).canonicalFilePath());
    }

    // Started anywhere, the installed program finds the installed help file
    // from where it lies, and the file opens at the main topic.
    void installedProgramFindsItsHelp()
    {
        // An empty directory, so the help file cannot turn up in the working directory and has to
        // be found from the program's own folder.
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString found =
            findHelpFile("Ortavix.hlp", work.path(), m_dir.filePath("root/usr/bin"));
        QCOMPARE(found, m_dir.filePath("root/usr/share/ortavix/Ortavix.hlp"));
        const winhelp::HelpFile help = winhelp::HelpFile::load(found);
        QVERIFY(help.topicForContextNumber(1));
    }
};

ORTAVIX_TEST(InstallTreeTest)
ORTAVIX_TEST(PackageTest)
#include "install_test.moc"
