// The source folders are layers whose includes point one way, from the top:
//
//   app -> service -> network -> engine -> subsystems -> widgets -> platform -> core
//
// A folder includes its own files and those of any folder below it; app/
// includes anything. The subsystems may include one another, but never in a
// ring. engine/, network/ and service/ also run without a screen, so none
// includes a window or a widget. A subfolder belongs to its top folder.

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

    // Identifiers say what things are: a form designer's control and handler
    // names live on only as objectName strings.
    void noDesignerNamesInCode()
    {
        static const QRegularExpression stringOrComment(
            QStringLiteral("\"(?:\\\\.|[^\"\\\\])*\"|//[^\\n]*|/\\*.*?\\*/"),
            QRegularExpression::DotMatchesEverythingOption);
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
                QString code = QString::fromUtf8(file.readAll());
                code.replace(stringOrComment, QStringLiteral("\"\""));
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
