// The yardstick for bench/startup: an empty main window built with the same
// Qt and the same flags as the program, shown and left running.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(833, 387);
    window.show();
    return app.exec();
}
