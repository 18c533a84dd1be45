#include "app/main_window.h"
#include "app/program.h"
#include "app/system_services.h"
#include "app/translations.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ortavix"));
    // Lets the desktop match the windows to the menu entry (icon, name).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.ortavix.Ortavix"));
    // Hidden windows must not keep the program alive once the main window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    installRussianTranslations(app);

    Program program(systemServices());
    program.start();
    QObject::connect(program.windows.mainWindow, &MainWindow::closed, &app,
                     &QCoreApplication::quit);
    program.windows.mainWindow->show();
    return app.exec();
}
