/*
 * Drives the three settings windows through the main window and checks what they have in common.
 * Each data row carries a form name, and window() turns it into the matching window of a fresh
 * TestProgram, so no state passes between rows. One test runs a command twice and looks at
 * visibility and modality; the other walks a window's child widgets and demands an accessible name
 * wherever there is no text to read out.
 */
#include "app/main_window.h"
#include "settings/inputs_window.h"
#include "settings/offsets_window.h"
#include "settings/readings_window.h"
#include "support/test_program.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {
QWidget *window(TestProgram &t, const QString &name)
{
    // Any name other than Form3 and Form6 yields the readings window, which is how Form7 gets
    // there; a new form needs its own branch here.
    if (name == "Form3")
        return &t.inputsWindow();
    if (name == "Form6")
        return &t.offsetsWindow();
    return &t.readingsWindow();
}
} // namespace

// What the offsets, readings and input windows share: the commands that show
// them, names for screen readers.
class SettingsDialogsTest : public QObject
{
    Q_OBJECT
private slots:
    void commandsShowTheWindows_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("form");
        // clang-format off
        QTest::newRow("Входы") << "N13"
                               << "Form3";
        QTest::newRow("Настройка входов") << "BitBtn4"
                                          << "Form3";
        QTest::newRow("Смещения") << "N6"
                                  << "Form6";
        QTest::newRow("Смещения (корректировка)") << "BitBtn13"
                                                  << "Form6";
        QTest::newRow("Показания") << "N35"
                                   << "Form7";
        QTest::newRow("Настройка показаний") << "BitBtn20"
                                             << "Form7";
        // clang-format on
    }
    void commandsShowTheWindows()
    {
        QFETCH(QString, command);
        QFETCH(QString, form);
        TestProgram t;
        MainWindow &main = t.mainWindow();
        main.show();
        QWidget *w = window(t, form);
        auto run = [&] {
            // The same data column names tool buttons and menu actions. findChild() returns null
            // when no QToolButton has the name, and the name is then looked up as a QAction, so it
            // must exist as one or the other.
            if (auto *b = main.findChild<QToolButton *>(command))
                QTest::mouseClick(b, Qt::LeftButton);
            else
                main.findChild<QAction *>(command)->trigger();
        };
        run();
        QVERIFY(w->isVisible());
        run(); // an open window is brought forward, not made twice
        QVERIFY(w->isVisible());
        // Non-modal, with the main window still enabled: the operator can go on working there
        // while a settings window is open.
        QVERIFY(!w->isModal());
        QVERIFY(main.isEnabled());
    }

    void everyTextlessControlHasASpokenName_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("atLeast");
        // clang-format off
        QTest::newRow("inputs: 25 buttons") << "Form3" << 25;
        QTest::newRow("offsets: 5 up-downs") << "Form6" << 5;
        QTest::newRow("readings: 25 boxes") << "Form7" << 25;
        // clang-format on
    }
    void everyTextlessControlHasASpokenName()
    {
        QFETCH(QString, form);
        QFETCH(int, atLeast);
        TestProgram t;
        int checked = 0;
        for (QWidget *w : window(t, form)->findChildren<QWidget *>()) {
            auto *button = qobject_cast<QAbstractButton *>(w);
            // inherits() compares the class name at run time, so the up-down control is recognised
            // without including its header.
            const bool textless = (button && button->text().isEmpty()) ||
                                  qobject_cast<QLineEdit *>(w) || w->inherits("UpDown");
            // Names beginning with qt_ belong to helper widgets that Qt creates inside its own
            // controls.
            if (!textless || w->objectName().startsWith("qt_"))
                continue;
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
            ++checked;
        }
        // Without this floor the test would pass on a window where the search matched nothing. For
        // Form3 the 25 are five rows of five radio buttons.
        QVERIFY(checked >= atLeast);
    }
};

ORTAVIX_TEST(SettingsDialogsTest)
#include "dialogs_test.moc"
