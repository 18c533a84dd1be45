#pragma once

#include <QMetaType>
#include <QProcess>
#include <QString>
#include <QStringList>

// Files the install rules must put under the prefix, relative to it.
struct InstalledFile {
    QString path;
    enum Kind { Program, File, Icon } kind;
    int iconSide = 0; // for Icon: the PNG's width and height
};
Q_DECLARE_METATYPE(InstalledFile)
QList<InstalledFile> expectedInstalledFiles();

struct Outcome {
    int exitCode = -1;
    QByteArray output; // standard output and error together
};
// Runs a command to its end (at most two minutes).
Outcome runToEnd(const QString &program, const QStringList &arguments,
                 const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

// An installed program started on the offscreen platform, with Qt telling
// what it paints: its main window is up once the window has been drawn.
class StartedProgram
{
public:
    StartedProgram(const QString &program, const QString &workingDirectory,
                   const QProcessEnvironment &environment);
    ~StartedProgram();
    StartedProgram(const StartedProgram &) = delete;
    StartedProgram &operator=(const StartedProgram &) = delete;

    // Waits until the main window has been drawn or the process ended.
    bool waitForMainWindow(int timeoutMs = 60000);
    // The directory the running process works in.
    QString workingDirectory() const;
    QByteArray output() const { return m_output; }

private:
    QProcess m_process;
    QByteArray m_output;
};
