// The source folders are layers whose includes point one way: app/ on top,
// the subsystems below it, then widgets/, then platform/, and core/ at the
// bottom, which includes nothing of the program outside itself.

#include "support/test_registry.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// Folder -> the folders its files include, each with one file that does.
using Graph = QMap<QString, QMap<QString, QString>>;

// The include lines of each file, by path relative to src/.
using Includes = QMap<QString, QStringList>;

Includes readTree(const QString &srcDir)
{
    Includes out;
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    QDirIterator it(srcDir, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        QStringList names;
        for (auto m = include.globalMatch(text); m.hasNext();)
            names << m.next().captured(1);
        out.insert(QDir(srcDir).relativeFilePath(path), names);
    }
    return out;
}

Graph folderGraph(const Includes &includes)
{
    QSet<QString> folders;
    for (auto it = includes.begin(); it != includes.end(); ++it)
        folders.insert(it.key().section('/', 0, 0));
    Graph graph;
    for (auto it = includes.begin(); it != includes.end(); ++it) {
        const QString from = it.key().section('/', 0, 0);
        for (const QString &name : it.value()) {
            const QString to = name.section('/', 0, 0);
            if (name.contains('/') && to != from && folders.contains(to) &&
                !graph[from].contains(to))
                graph[from].insert(to, it.key());
        }
    }
    return graph;
}

// What is wrong with the layers, one line per fault; empty when nothing is.
QStringList layerFaults(const Graph &graph)
{
    QStringList faults;
    // The bottom layers, and the only folders each may include.
    const QMap<QString, QSet<QString>> bottom = {
        {"core", {}}, {"platform", {"core"}}, {"widgets", {"core", "platform"}}};
    for (auto it = graph.begin(); it != graph.end(); ++it) {
        for (auto to = it.value().begin(); to != it.value().end(); ++to) {
            if (to.key() == "app" && it.key() != "app")
                faults << QString("%1 includes app/").arg(to.value());
            else if (bottom.contains(it.key()) && !bottom[it.key()].contains(to.key()))
                faults << QString("%1 includes %2/, above its layer").arg(to.value(), to.key());
        }
    }
    // A cycle: a folder that reaches itself.
    QMap<QString, int> state; // 1 on the path, 2 done
    QStringList path;
    std::function<void(const QString &)> visit = [&](const QString &folder) {
        state[folder] = 1;
        path << folder;
        for (const QString &next : graph.value(folder).keys()) {
            if (state.value(next) == 1) {
                const QStringList cycle = path.mid(path.indexOf(next)) << next;
                faults << QString("cycle: %1").arg(cycle.join(" -> "));
            } else if (state.value(next) == 0) {
                visit(next);
            }
        }
        path.removeLast();
        state[folder] = 2;
    };
    for (const QString &folder : graph.keys())
        if (state.value(folder) == 0)
            visit(folder);
    return faults;
}

} // namespace

class LayersTest : public QObject
{
    Q_OBJECT
private slots:
    void faultsAreFound_data()
    {
        QTest::addColumn<Includes>("tree");
        QTest::addColumn<QStringList>("faults");
        // clang-format off
        QTest::newRow("one way") << Includes{{"app/main.cpp", {"chart/tick.h", "QWidget"}},
                                             {"chart/tick.h", {"core/state.h"}},
                                             {"core/state.h", {"core/colors.h"}},
                                             {"core/colors.h", {}}}
                                 << QStringList();
        QTest::newRow("a subsystem reaches the top")
            << Includes{{"app/main.cpp", {"chart/tick.h"}}, {"chart/tick.cpp", {"app/program.h"}}}
            << QStringList{"chart/tick.cpp includes app/", "cycle: app -> chart -> app"};
        QTest::newRow("two subsystems in a ring")
            << Includes{{"chart/a.h", {"device/b.h"}}, {"device/b.h", {"settings/c.h"}},
                        {"settings/c.h", {"chart/a.h"}}}
            << QStringList{"cycle: chart -> device -> settings -> chart"};
        QTest::newRow("the core reaches a widget")
            << Includes{{"core/a.h", {"widgets/b.h"}}, {"widgets/b.h", {}}}
            << QStringList{"core/a.h includes widgets/, above its layer"};
        QTest::newRow("the core reaches the platform")
            << Includes{{"core/a.h", {"platform/b.h"}}, {"platform/b.h", {}}}
            << QStringList{"core/a.h includes platform/, above its layer"};
        // clang-format on
    }
    void faultsAreFound()
    {
        QFETCH(Includes, tree);
        QFETCH(QStringList, faults);
        QCOMPARE(layerFaults(folderGraph(tree)), faults);
    }

    void sourcesKeepTheLayers()
    {
        const Includes tree = readTree(QStringLiteral(ORTAVIX_SOURCE_DIR "/src"));
        QVERIFY(tree.size() > 50);
        const Graph graph = folderGraph(tree);
        QVERIFY(graph.contains("app"));
        const QStringList faults = layerFaults(graph);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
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
