#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

// What every target shares: an application object made once (a GUI one
// where fonts are drawn), a private working directory, and a check that
// ends the run with a message libFuzzer keeps.

namespace fuzz {

inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Made once and never destroyed: at exit Qt's own globals may already be
// gone. argc and argv must outlive it.
inline void startApplication(int *argc, char ***argv, bool gui)
{
    static QCoreApplication *app = nullptr;
    if (app)
        return;
    if (gui) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QGuiApplication(*argc, *argv);
    } else {
        app = new QCoreApplication(*argc, *argv);
    }
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

// Runs in a directory of our own (removed at exit) for as long as it lives,
// then goes back: libFuzzer writes its finds by paths relative to where it
// was started.
class InWorkingDirectory
{
public:
    InWorkingDirectory() : m_old(QDir::currentPath()) { QDir::setCurrent(directory().path()); }
    ~InWorkingDirectory() { QDir::setCurrent(m_old); }

private:
    static QTemporaryDir &directory()
    {
        static QTemporaryDir dir;
        return dir;
    }
    QString m_old;
};

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

} // namespace fuzz
