/*
 * Drives the help window of a TestProgram and, separately, the search for a help file. The window
 * tests put a compiled Ortavix.hlp into the program's directory, ask for help by menu, button, key
 * or command, and then read the window's labels and text. The file has to be in place before help
 * is asked for, except where its absence is the case under test. The lookup tests call
 * findHelpFile directly on temporary directories and open no window.
 */
#include "app/main_window.h"
#include "help/help_location.h"
#include "help/help_window.h"
#include "help/window_help_system.h"
#include "help_compiler.h"
#include "support/test_program.h"
#include "support/test_registry.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>

#include <sys/stat.h>

namespace {

// A main topic with context 1 and a jump, the topic it jumps to, and a
// contents topic that the file names.
const char *const HelpSource = R"(@title Справка о приборе
@contents index
@topic index 7 Содержание
[[main|Главное окно]] и [[port|порт]].

@topic main 1 Главное окно
Окно показывает **пять входов** и __график__.
Порт настраивают в окне [[port|«Порт»]].

@topic port 2 Настройка порта
Выберите порт и скорость.
)";

// The same file without context 1.
const char *const NoContextOneSource = R"(@title Справка
@contents index
@topic other 5 Другое
Текст.

@topic index 7 Содержание
Разделы справки.
)";

// In a build without the help compiler compileHelp returns false, so the calling test fails here
// with that message.
void writeHelp(const QString &source, const QString &path)
{
    QString message;
    QVERIFY2(compileHelp(source, path, {}, &message), qPrintable(message));
}

// QVERIFY contains a plain return and cannot be used in a function that returns a reference, so a
// window that was never made ends the whole run through qFatal.
HelpWindow &shownHelp(TestProgram &t)
{
    HelpWindow *w = t.help->window();
    if (!w)
        qFatal("help was not opened");
    return *w;
}

// The href of the first link in the window's text.
QUrl firstLink(const QTextBrowser &text)
{
    // Blocks and their fragments are walked in document order. In the main topic of HelpSource the
    // first anchor is the jump to port, since the paragraph before it has only bold and italic
    // text. Without a link the result is an empty QUrl.
    for (QTextBlock b = text.document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                return QUrl(it.fragment().charFormat().anchorHref());
    return {};
}

} // namespace

// Each window case builds its own TestProgram, so no Back history or notice carries over from one
// case to the next.
class HelpWindowTest : public QObject
{
    Q_OBJECT
private slots:
    // Each way of asking for help opens the main topic, context 1.
    void opensAtContextOne_data()
    {
        // The value picks the branch in the test; whatever is neither N17 nor BitBtn7 goes to the
        // F1 branch.
        QTest::addColumn<QString>("how");
        QTest::newRow("menu command") << "N17";
        QTest::newRow("toolbar button") << "BitBtn7";
        QTest::newRow("F1 in the main window") << "F1";
    }
    void opensAtContextOne()
    {
        QFETCH(QString, how);
        TestProgram t;
        writeHelp(HelpSource, QDir(t.dir()).filePath("Ortavix.hlp"));
        MainWindow &f = t.mainWindow();
        if (how == "N17") {
            f.helpAction->trigger();
        } else if (how == "BitBtn7") {
            QTest::mouseClick(f.helpButton, Qt::LeftButton);
        } else {
            // Qt matches shortcuts in the active window only, so the key is sent once the window
            // is shown and has become active.
            f.show();
            QVERIFY(QTest::qWaitForWindowActive(&f));
            QTest::keyClick(&f, Qt::Key_F1);
        }
        HelpWindow &w = shownHelp(t);
        QVERIFY(w.isVisible());
        QCOMPARE(w.windowTitle(), QString("Справка о приборе"));
        QCOMPARE(w.topicTitleLabel->text(), QString("Главное окно"));
        // The source has ** and __ around these words; finding the sentence without them shows
        // that the marks were turned into formatting.
        QVERIFY(w.topicBrowser->toPlainText().contains("Окно показывает пять входов и график."));
        QVERIFY(w.noticeLabel->isHidden());
        QVERIFY(t.errors->tally().entries().isEmpty());
    }

    void followsJumpsAndComesBack()
    {
        TestProgram t;
        writeHelp(HelpSource, QDir(t.dir()).filePath("Ortavix.hlp"));
        t.commands().showHelp();
        HelpWindow &w = shownHelp(t);
        QVERIFY(!w.backButton->isEnabled());

        w.followLink(firstLink(*w.topicBrowser));
        QCOMPARE(w.topicTitleLabel->text(), QString("Настройка порта"));
        QVERIFY(w.backButton->isEnabled());

        // Going to the contents adds to the history just as a jump does. The path is main, port,
        // index; the first Back returns to port and the second to main, where nothing is left and
        // the button goes off again.
        QTest::mouseClick(w.contentsButton, Qt::LeftButton);
        QCOMPARE(w.topicTitleLabel->text(), QString("Содержание"));
        QTest::mouseClick(w.backButton, Qt::LeftButton);
        QCOMPARE(w.topicTitleLabel->text(), QString("Настройка порта"));
        QTest::mouseClick(w.backButton, Qt::LeftButton);
        QCOMPARE(w.topicTitleLabel->text(), QString("Главное окно"));
        QVERIFY(!w.backButton->isEnabled());
    }

    // A file without context 1 opens at its contents topic and says so; a
    // missing or damaged file is said in the help window only.
    void troubleIsSaidInTheWindow_data()
    {
        QTest::addColumn<QString>("file"); // "none", "damaged" or "no context 1"
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("topic");
        // clang-format off
        QTest::newRow("missing") << "none"
            << "Файл справки Ortavix.hlp не найден" << "";
        QTest::newRow("no context 1") << "no context 1"
            << "В файле справки нет раздела с номером 1; показано содержание." << "Содержание";
        // An empty notice means that the exact words are not fixed: the test then checks only how
        // the text begins.
        QTest::newRow("damaged") << "damaged" << "" << "";
        // clang-format on
    }
    void troubleIsSaidInTheWindow()
    {
        QFETCH(QString, file);
        QFETCH(QString, notice);
        QFETCH(QString, topic);
        TestProgram t;
        const QString path = QDir(t.dir()).filePath("Ortavix.hlp");
        if (file == "no context 1") {
            writeHelp(NoContextOneSource, path);
        } else if (file == "damaged") {
            writeHelp(HelpSource, path);
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // The first half stays as compiled, so the file is found and opened but cannot be read
            // whole. It is closed at the end of this block, before help is asked for.
            f.resize(f.size() / 2);
        }
        t.mainWindow().helpAction->trigger();
        HelpWindow &w = shownHelp(t);
        QVERIFY(w.isVisible());
        QVERIFY(!w.noticeLabel->isHidden());
        if (notice.isEmpty())
            QVERIFY2(w.noticeLabel->text().startsWith("Файл справки"),
                     qPrintable(w.noticeLabel->text()));
        else
            QCOMPARE(w.noticeLabel->text(), notice);
        QCOMPARE(w.topicTitleLabel->text(), topic);
        QVERIFY(t.errors->tally().entries().isEmpty());
    }

    // A file put in place after a failed try is found on the next.
    void aFileMadeLaterIsRead()
    {
        TestProgram t;
        // The same program asks twice, so a failure remembered from this first call would make the
        // second one fail.
        t.commands().showHelp();
        QVERIFY(shownHelp(t).noticeLabel->isVisible());
        writeHelp(HelpSource, QDir(t.dir()).filePath("Ortavix.hlp"));
        t.commands().showHelp();
        QVERIFY(shownHelp(t).noticeLabel->isHidden());
        QCOMPARE(shownHelp(t).topicTitleLabel->text(), QString("Главное окно"));
    }

    // The rows drop one place at a time from the front, so each place is seen to be used when
    // those before it have no file.
    void lookupOrder_data()
    {
        QTest::addColumn<QStringList>("present"); // of "work", "bin", "share"
        QTest::addColumn<QString>("found");
        QTest::newRow("working directory first") << QStringList{"work", "bin", "share"} << "work";
        QTest::newRow("beside the program") << QStringList{"bin", "share"} << "bin";
        QTest::newRow("installed data") << QStringList{"share"} << "share";
        QTest::newRow("nowhere") << QStringList{} << "";
    }
    void lookupOrder()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, found);
        QTemporaryDir root;
        const QDir dir(root.path());
        // findHelpFile is given only work and prefix/bin, so it has to work out the share
        // directory from the program's own.
        const QMap<QString, QString> places = {
            {"work", "work"}, {"bin", "prefix/bin"}, {"share", "prefix/share/ortavix"}};
        // All three directories exist in each row; only the presence of the file differs.
        for (const QString &p : places)
            QVERIFY(dir.mkpath(p));
        for (const QString &key : present) {
            QFile f(dir.filePath(places[key] + "/Ortavix.hlp"));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QString path =
            findHelpFile("Ortavix.hlp", dir.filePath("work"), dir.filePath("prefix/bin"));
        // The comparison is textual, so the result must come without dots:
        // prefix/share/ortavix/Ortavix.hlp, not prefix/bin/../share/ortavix/Ortavix.hlp.
        QCOMPARE(path, found.isEmpty()
                           ? QString()
                           : QDir::cleanPath(dir.filePath(places[found] + "/Ortavix.hlp")));
    }

    // A FIFO under the name would block a read: it is passed over.
    void specialFilesAreNotTaken()
    {
        QTemporaryDir root;
        const QDir dir(root.path());
        QVERIFY(dir.mkpath("work"));
        QVERIFY(dir.mkpath("bin"));
        // mkfifo returns 0 on success, so this also proves that the FIFO is really there before
        // the lookup runs.
        QCOMPARE(mkfifo(qPrintable(dir.filePath("work/Ortavix.hlp")), 0600), 0);
        QVERIFY(dir.mkpath("bin/Ortavix.hlp")); // a directory
        QCOMPARE(findHelpFile("Ortavix.hlp", dir.filePath("work"), dir.filePath("bin")), QString());
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it.
ORTAVIX_TEST(HelpWindowTest)
#include "help_window_test.moc"
