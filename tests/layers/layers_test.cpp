// The source folders are layers whose includes point one way, from the top:
//
//   app -> service -> network -> engine -> subsystems -> widgets -> platform -> core
//
// A folder includes its own files and those of any folder below it; app/
// includes anything. The subsystems may include one another, but never in a
// ring. engine/, network/ and service/ also run without a screen, so none
// includes a window or a widget. A subfolder belongs to its top folder.
//
// The live values' fields are written only by the files the map's owners
// table names for each.

#include "support/test_registry.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <functional>

namespace {

// The includes of each file, by path relative to src/: "core/colors.h" for a
// quoted one, "<QWidget>" for one in angle brackets.
using Includes = QMap<QString, QStringList>;

// The layers from the top; folders sharing a layer may include one another.
const QList<QStringList> layerOrder = {
    {"app"},
    {"service"},
    {"network"},
    {"engine"},
    {"chart", "daylog", "desktop", "device", "help", "history", "indicators", "pictures",
     "settings", "supervision"},
    {"widgets"},
    {"platform"},
    {"core"},
};

// The folders that run with no screen.
const QStringList headless = {"engine", "network", "service"};

// How deep the folder's layer lies, or -1 for a folder outside the layers.
int depth(const QString &folder)
{
    for (int i = 0; i < layerOrder.size(); ++i)
        if (layerOrder[i].contains(folder))
            return i;
    return -1;
}

// The names that Qt's widget module answers to: its class headers (QWidget),
// its lower-case ones (qwidget.h) and the module's own (QtWidgets). A few of
// the lower-case ones only forward to Qt GUI (qaction.h), so those stay out.
QSet<QString> widgetHeaders()
{
    const QString qt = QLibraryInfo::path(QLibraryInfo::HeadersPath);
    QSet<QString> names;
    for (const QString &name : QDir(qt + "/QtWidgets").entryList(QDir::Files))
        if (!QFileInfo::exists(qt + "/QtGui/" + name))
            names.insert(name);
    return names;
}

bool isWidgetHeader(QString name, const QSet<QString> &widgetHeaders)
{
    if (name.startsWith('<'))
        name = name.mid(1, name.size() - 2);
    return name.startsWith("QtWidgets/") || widgetHeaders.contains(name);
}

// What breaks the layers, one line per include (or per ring) that does;
// empty when nothing does.
QStringList layerViolations(const Includes &includesByFile, const QSet<QString> &widgetHeaders)
{
    QStringList found;
    // Includes between folders of one layer, each with the first line that
    // makes it, for the ring check.
    QMap<QString, QMap<QString, QString>> sideways;
    for (auto it = includesByFile.begin(); it != includesByFile.end(); ++it) {
        const QString &file = it.key();
        const QString from = file.section('/', 0, 0);
        const int fromDepth = depth(from);
        if (fromDepth < 0) {
            found << QString("%1: %2/ has no place in the layers").arg(file, from);
            continue;
        }
        for (const QString &name : it.value()) {
            // Only a quoted path names a folder of the program.
            const QString to = name.startsWith('<') ? QString() : name.section('/', 0, 0);
            const int toDepth = depth(to);
            const QString line = QString("%1 includes %2").arg(file, name);
            if (headless.contains(from) && (to == "widgets" || name.endsWith("_window.h") ||
                                            isWidgetHeader(name, widgetHeaders)))
                found << QString("%1: no windows or widgets in %2/").arg(line, from);
            else if (toDepth < 0 || to == from)
                continue;
            else if (toDepth < fromDepth)
                found << QString("%1: %2/ is above %3/").arg(line, to, from);
            else if (toDepth == fromDepth && !sideways[from].contains(to))
                sideways[from].insert(to, line);
        }
    }
    QMap<QString, int> state; // 1 on the path, 2 done
    QStringList path;
    std::function<void(const QString &)> visit = [&](const QString &folder) {
        state[folder] = 1;
        path << folder;
        for (const QString &next : sideways.value(folder).keys()) {
            if (state.value(next) == 1) {
                const QStringList ring = path.mid(path.indexOf(next)) << next;
                QStringList lines;
                for (int i = 0; i + 1 < ring.size(); ++i)
                    lines << sideways[ring[i]][ring[i + 1]];
                found << QString("ring: %1 (%2)").arg(ring.join(" -> "), lines.join("; "));
            } else if (state.value(next) == 0) {
                visit(next);
            }
        }
        path.removeLast();
        state[folder] = 2;
    };
    for (const QString &folder : sideways.keys())
        if (state.value(folder) == 0)
            visit(folder);
    return found;
}

Includes readTree(const QString &srcDir)
{
    Includes out;
    static const QRegularExpression include(
        QStringLiteral("^\\s*#\\s*include\\s*(<[^>]+>|\"[^\"]+\")"),
        QRegularExpression::MultilineOption);
    QDirIterator it(srcDir, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        QStringList names;
        for (auto m = include.globalMatch(text); m.hasNext();) {
            const QString name = m.next().captured(1);
            names << (name.startsWith('"') ? name.mid(1, name.size() - 2) : name);
        }
        out.insert(QDir(srcDir).relativeFilePath(path), names);
    }
    return out;
}

// Source texts by path from the project's root ("src/engine/engine.cpp").
using Sources = QMap<QString, QString>;
// The files that write each of LiveValues' fields, by field.
using Writers = QMap<QString, QSet<QString>>;

QString withoutStringsAndComments(QString code)
{
    static const QRegularExpression stringOrComment(
        QStringLiteral("\"(?:\\\\.|[^\"\\\\])*\"|//[^\\n]*|/\\*.*?\\*/"),
        QRegularExpression::DotMatchesEverythingOption);
    return code.replace(stringOrComment, QStringLiteral("\"\""));
}

// The data members of LiveValues, from its header.
QStringList liveValuesFields(const QString &header)
{
    static const QRegularExpression member(
        QStringLiteral("^\\s+[A-Za-z_][\\w:<>, ]*[\\s&*](\\w+);$"),
        QRegularExpression::MultilineOption);
    QStringList fields;
    for (auto m = member.globalMatch(withoutStringsAndComments(header)); m.hasNext();)
        fields << m.next().captured(1);
    return fields;
}

// The rows of the owners table whose field is one of LiveValues' ("|
// `LiveValues::codes` | ... | `src/device/polling_link.cpp`, ... |"): the
// paths quoted in the row's last cell.
Writers ownersTable(const QString &map)
{
    const qsizetype start = map.indexOf(QStringLiteral("\n## Who owns what\n"));
    if (start < 0)
        return {};
    const qsizetype end = map.indexOf(QStringLiteral("\n## "), start + 1);
    static const QRegularExpression row(QStringLiteral("^\\| `LiveValues::(\\w+)` \\|(.*)\\|\\s*$"),
                                        QRegularExpression::MultilineOption);
    static const QRegularExpression path(QStringLiteral("`([^`\\s]*/[^`\\s]*)`"));
    Writers table;
    for (auto m = row.globalMatch(map.mid(start, end < 0 ? -1 : end - start)); m.hasNext();) {
        const QRegularExpressionMatch r = m.next();
        QSet<QString> &files = table[r.captured(1)];
        const QString lastCell = r.captured(2).section('|', -1);
        for (auto p = path.globalMatch(lastCell); p.hasNext();)
            files.insert(p.next().captured(1));
    }
    return table;
}

// Which files write which fields. A LiveValues is always named live or
// m_live (or got from live()); a write is an assignment to the field or an
// element of it, fill(), the field handed whole to a function (which may
// take it by reference), or a method of LiveValues' own that writes it.
// LiveValues' own file writes its fields bare, as a class does.
Writers liveWriters(const Sources &sources, const QStringList &fields)
{
    static const QString live = QStringLiteral("\\b(?:m_)?live(?:\\(\\))?\\s*(?:\\.|->)\\s*");
    static const QMap<QString, QStringList> methods = {
        {"forgetFreshness", {"codeFresh", "voltageFresh"}}};
    Writers found;
    for (auto it = sources.begin(); it != sources.end(); ++it) {
        const QString code = withoutStringsAndComments(it.value());
        for (const QString &field : fields) {
            const QString f = live + field + QStringLiteral("\\s*");
            const QRegularExpression write(
                f + QStringLiteral("(?:\\[[^\\]]*\\]\\s*)?(?:=(?!=)|\\+=|-=|\\+\\+|--)") +
                QStringLiteral("|") + f + QStringLiteral("\\.\\s*(?:fill|swap|assign)\\s*\\(") +
                QStringLiteral("|[(,]\\s*") + f + QStringLiteral("[,)]"));
            if (write.match(code).hasMatch())
                found[field].insert(it.key());
        }
        for (auto m = methods.begin(); m != methods.end(); ++m)
            if (QRegularExpression(live + m.key() + QStringLiteral("\\s*\\("))
                    .match(code)
                    .hasMatch())
                for (const QString &field : m.value())
                    found[field].insert(it.key());
    }
    return found;
}

// What disagrees with the owners table, one line per field and file;
// empty when the code keeps to it.
QStringList ownerViolations(const Writers &listed, const Sources &sources)
{
    QStringList found;
    // A LiveValues by any other name would slip past the scan.
    static const QRegularExpression named(
        QStringLiteral("(\\bconst\\s+|\\b(?:class|struct)\\s+)?\\bLiveValues\\s*[&*]?\\s*(\\w+)"));
    for (auto it = sources.begin(); it != sources.end(); ++it)
        for (auto m = named.globalMatch(withoutStringsAndComments(it.value())); m.hasNext();) {
            const QRegularExpressionMatch d = m.next();
            const QString name = d.captured(2);
            if (d.captured(1).isEmpty() && name != "live" && name != "m_live")
                found
                    << QString("%1: a LiveValues named %2, not live or m_live").arg(it.key(), name);
        }
    const Writers writers = liveWriters(sources, listed.keys());
    for (auto it = listed.begin(); it != listed.end(); ++it) {
        const QSet<QString> writing = writers.value(it.key());
        QStringList files = (writing | it.value()).values();
        files.sort();
        for (const QString &file : files) {
            if (!it.value().contains(file))
                found << QString("%1 writes LiveValues::%2, which the owners table does not "
                                 "give it")
                             .arg(file, it.key());
            else if (!writing.contains(file))
                found << QString("%1 is listed as writing LiveValues::%2 but does not")
                             .arg(file, it.key());
        }
    }
    return found;
}

Sources readSources(const QString &root, const QString &folder)
{
    Sources out;
    QDirIterator it(root + '/' + folder, {"*.h", "*.cpp"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            out.insert(QDir(root).relativeFilePath(file.fileName()),
                       QString::fromUtf8(file.readAll()));
    }
    return out;
}

} // namespace

class LayersTest : public QObject
{
    Q_OBJECT
private slots:
    void violationsAreFound_data()
    {
        QTest::addColumn<Includes>("tree");
        QTest::addColumn<QStringList>("violations");
        // clang-format off
        QTest::newRow("one way")
            << Includes{{"app/main.cpp", {"service/a.h", "engine/b.h", "widgets/c.h",
                                          "history/history_window.h", "<QWidget>"}},
                        {"service/a.h", {"service/d.h", "engine/b.h", "settings/e.h", "core/f.h",
                                         "<QObject>"}},
                        {"engine/b.h", {"chart/g.h", "platform/h.h", "core/f.h",
                                        "<QtCore/QTimer>"}},
                        {"supervision/i.cpp", {"device/j.h", "daylog/k.h", "widgets/c.h",
                                               "supervision/outputs_window.h", "<QLabel>"}},
                        {"daylog/k.h", {"device/j.h"}},
                        {"help/winhelp/l.h", {"help/m.h", "pictures/metafile/n.h"}},
                        {"widgets/c.h", {"platform/h.h", "<QtWidgets/QFrame>"}},
                        {"platform/h.h", {"core/f.h", "<sys/ioctl.h>"}},
                        {"core/f.h", {"core/o.h", "<memory>"}}}
            << QStringList();
        QTest::newRow("subsystem includes the engine")
            << Includes{{"history/a.cpp", {"engine/engine.h"}}}
            << QStringList{"history/a.cpp includes engine/engine.h: engine/ is above history/"};
        QTest::newRow("engine includes the service")
            << Includes{{"engine/a.cpp", {"service/b.h"}}}
            << QStringList{"engine/a.cpp includes service/b.h: service/ is above engine/"};
        QTest::newRow("engine includes a window")
            << Includes{{"engine/a.h", {"supervision/outputs_window.h"}}}
            << QStringList{"engine/a.h includes supervision/outputs_window.h: "
                           "no windows or widgets in engine/"};
        QTest::newRow("engine includes a Qt widget")
            << Includes{{"engine/a.h", {"<QWidget>"}}}
            << QStringList{"engine/a.h includes <QWidget>: no windows or widgets in engine/"};
        QTest::newRow("service includes the program's widgets")
            << Includes{{"service/a.cpp", {"widgets/b.h"}}}
            << QStringList{"service/a.cpp includes widgets/b.h: no windows or widgets in service/"};
        QTest::newRow("network includes the service")
            << Includes{{"network/a.cpp", {"service/b.h"}}}
            << QStringList{"network/a.cpp includes service/b.h: service/ is above network/"};
        QTest::newRow("engine includes the network")
            << Includes{{"engine/a.cpp", {"network/b.h"}}}
            << QStringList{"engine/a.cpp includes network/b.h: network/ is above engine/"};
        QTest::newRow("network includes a window")
            << Includes{{"network/a.cpp", {"settings/readings_window.h"}}}
            << QStringList{"network/a.cpp includes settings/readings_window.h: "
                           "no windows or widgets in network/"};
        QTest::newRow("service includes the app")
            << Includes{{"service/a.cpp", {"app/b.h"}}}
            << QStringList{"service/a.cpp includes app/b.h: app/ is above service/"};
        QTest::newRow("widgets include a subsystem")
            << Includes{{"widgets/a.h", {"chart/b.h"}}}
            << QStringList{"widgets/a.h includes chart/b.h: chart/ is above widgets/"};
        QTest::newRow("platform includes widgets")
            << Includes{{"platform/a.h", {"widgets/b.h"}}}
            << QStringList{"platform/a.h includes widgets/b.h: widgets/ is above platform/"};
        QTest::newRow("core includes the platform")
            << Includes{{"core/a.h", {"platform/b.h"}}}
            << QStringList{"core/a.h includes platform/b.h: platform/ is above core/"};
        QTest::newRow("two subsystems in a ring")
            << Includes{{"device/a.h", {"supervision/b.h"}}, {"supervision/b.h", {"device/c.h"}}}
            << QStringList{"ring: device -> supervision -> device "
                           "(device/a.h includes supervision/b.h; "
                           "supervision/b.h includes device/c.h)"};
        QTest::newRow("a folder outside the layers")
            << Includes{{"misc/a.h", {"core/b.h"}}}
            << QStringList{"misc/a.h: misc/ has no place in the layers"};
        // clang-format on
    }
    void violationsAreFound()
    {
        QFETCH(Includes, tree);
        QFETCH(QStringList, violations);
        QCOMPARE(layerViolations(tree, widgetHeaders()), violations);
    }

    void sourcesKeepTheLayers()
    {
        const Includes tree = readTree(QStringLiteral(ORTAVIX_SOURCE_DIR "/src"));
        QVERIFY(tree.size() > 50);
        const QStringList violations = layerViolations(tree, widgetHeaders());
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join('\n')));
    }

    void ownersAreChecked_data()
    {
        QTest::addColumn<Sources>("sources");
        QTest::addColumn<Writers>("listed");
        QTest::addColumn<QStringList>("violations");
        const Writers listed{{"codes", {"src/device/link.cpp", "src/device/emulation.cpp"}},
                             {"codeFresh", {"src/device/link.cpp"}},
                             {"voltageFresh", {"src/engine/engine.cpp", "src/device/link.cpp"}},
                             {"outputOn", {"src/supervision/rules.cpp"}},
                             {"readings", {"src/settings/readings_window.cpp"}},
                             {"linkStatus", {"src/engine/engine.cpp"}}};
        // clang-format off
        const Sources keeping{
            {"src/core/live_values.cpp", "void LiveValues::forgetFreshness() { codeFresh.fill(false); }"},
            {"src/device/link.cpp", "void Link::reply(int c) { m_live.codes[m_awaited] = c;\n"
                                    "    m_live.codeFresh[m_awaited] = true; }\n"
                                    "void Link::lost() { m_live.forgetFreshness(); }"},
            {"src/device/emulation.cpp", "bool step(LiveValues &live) { live.codes[k] = 0; }"},
            {"src/engine/engine.cpp", "LiveValues m_live; void Engine::tick() {\n"
                                      "    live.voltageFresh[k] = live.codeFresh[k];\n"
                                      "    s.linkStatus = m_live.linkStatus; }\n"
                                      "void Engine::said(QString t) { m_live.linkStatus = t; }"},
            {"src/supervision/rules.cpp", "void switchOutputs(LiveValues &live) {\n"
                                          "    evaluation.run(settings, live.outputOn, channel); }"},
            {"src/settings/readings_window.cpp", "Window::Window() { m_live.readings.fill(1.0); }"},
            {"src/network/reader.cpp", "void read(const LiveValues &values) {\n"
                                       "    if (values.codes[1] == live.codes[2]) {}\n"
                                       "    // live.codes[k] = 0;\n"
                                       "    say(\"live.outputOn = {}\"); }"}};
        QTest::newRow("each field by its listed writers") << keeping << listed << QStringList();
        Sources second = keeping;
        second["src/service/rules.cpp"] = "void ServiceOutputs::evaluate() { m_live.outputOn = {}; }";
        QTest::newRow("a second writer") << second << listed
            << QStringList{"src/service/rules.cpp writes LiveValues::outputOn, "
                           "which the owners table does not give it"};
        Writers notWriting = listed;
        notWriting["readings"].insert("src/settings/scale.cpp");
        QTest::newRow("a listed writer that writes nothing") << keeping << notWriting
            << QStringList{"src/settings/scale.cpp is listed as writing LiveValues::readings "
                           "but does not"};
        Writers forgetting = listed;
        forgetting["voltageFresh"].remove("src/device/link.cpp");
        QTest::newRow("forgetting freshness writes both marks") << keeping << forgetting
            << QStringList{"src/device/link.cpp writes LiveValues::voltageFresh, "
                           "which the owners table does not give it"};
        Sources renamed = keeping;
        renamed["src/app/shown.cpp"] = "void show(LiveValues &values) { values.codes[1] = 2; }";
        QTest::newRow("a LiveValues by another name") << renamed << listed
            << QStringList{"src/app/shown.cpp: a LiveValues named values, not live or m_live"};
        // clang-format on
    }
    void ownersAreChecked()
    {
        QFETCH(Sources, sources);
        QFETCH(Writers, listed);
        QFETCH(QStringList, violations);
        QCOMPARE(ownerViolations(listed, sources), violations);
    }

    // The map's owners table gives every field of LiveValues the files that
    // write it, and the code keeps to it.
    void sourcesKeepTheOwnersTable()
    {
        const QString root = QStringLiteral(ORTAVIX_SOURCE_DIR);
        QFile map(root + "/docs/architecture.md");
        QVERIFY(map.open(QIODevice::ReadOnly));
        const Writers listed = ownersTable(QString::fromUtf8(map.readAll()));
        const Sources sources = readSources(root, QStringLiteral("src"));
        QStringList fields = liveValuesFields(sources.value("src/core/live_values.h"));
        QVERIFY(fields.contains("codes"));
        QStringList rows = listed.keys();
        fields.sort();
        rows.sort();
        QCOMPARE(rows.join(' '), fields.join(' '));
        const QStringList violations = ownerViolations(listed, sources);
        QVERIFY2(violations.isEmpty(), qPrintable(violations.join('\n')));
    }

    // Identifiers say what things are: a form designer's control and handler
    // names live on only as objectName strings.
    void noDesignerNamesInCode()
    {
        static const QRegularExpression designerName(QStringLiteral(
            "\\b(TForm\\d+|[A-Za-z]+\\d+(?:Click|Change|MouseDown|MouseUp|Hint|RxChar)"
            "|(?:Edit|Label|Button|BitBtn|Panel|ComboBox|CheckBox|UpDown|Timer|Image"
            "|GroupBox|RadioButton|TrackBar|SpeedButton|N)\\d+"
            "|zagr|sohr|razvern|proverka|klu4i|Ic)\\b"));
        QStringList found;
        for (const char *folder : {"src", "tests", "bench", "fuzz", "tools"}) {
            QDirIterator it(QStringLiteral(ORTAVIX_SOURCE_DIR "/") + QLatin1String(folder),
                            {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QString code = withoutStringsAndComments(QString::fromUtf8(file.readAll()));
                for (auto m = designerName.globalMatch(code); m.hasNext();)
                    found << file.fileName() + QStringLiteral(": ") + m.next().captured(1);
            }
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    // The map of the code names only paths that are there, each from the
    // project's root: anything quoted as code that holds a slash or ends in
    // a source or document file's extension.
    void architectureMapNamesRealPaths()
    {
        QFile map(QStringLiteral(ORTAVIX_SOURCE_DIR "/docs/architecture.md"));
        QVERIFY(map.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(map.readAll());
        static const QRegularExpression path(
            QStringLiteral("`([^`\\s]*/[^`\\s]*|[^`\\s]+\\.(?:h|cpp|md))`"));
        QStringList missing;
        int named = 0;
        for (auto m = path.globalMatch(text); m.hasNext();) {
            const QString p = m.next().captured(1);
            ++named;
            if (!QFileInfo::exists(QStringLiteral(ORTAVIX_SOURCE_DIR "/") + p))
                missing << p;
        }
        QVERIFY(named > 0);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join('\n')));
    }
};

ORTAVIX_TEST(LayersTest)
#include "layers_test.moc"
