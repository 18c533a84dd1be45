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
#include <memory>

// What every target shares: an application object made once (a GUI one
// where fonts are drawn), a private working directory, and a check that
// ends the run with a message libFuzzer keeps.

namespace fuzz {

inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Made once; argc and argv must outlive the application.
inline void startApplication(int *argc, char ***argv, bool gui)
{
    static std::unique_ptr<QCoreApplication> app;
    if (app)
        return;
    if (gui) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(*argc, *argv);
    } else {
        app = std::make_unique<QCoreApplication>(*argc, *argv);
    }
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

// A directory of our own to work in, removed at exit.
inline QString workingDirectory()
{
    static QTemporaryDir dir;
    static const bool entered = QDir::setCurrent(dir.path());
    (void)entered;
    return dir.path();
}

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
