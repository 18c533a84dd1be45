/*
 * Keeps a list of test classes and one of child programs, filled by static initialisers before
 * main runs. main then either becomes one child program and returns its code, or runs the chosen
 * test classes one after another under a single QApplication.
 */
#include "support/test_registry.h"

#include <QApplication>
#include <QLocale>
#include <QTest>
#include <cstring>
#include <memory>
#include <vector>

namespace {
struct Registered {
    const char *name;
    std::function<QObject *()> make;
};
std::vector<Registered> &registry()
{
    // Built on first use, so a registration from another source file works whatever order the
    // files are initialised in.
    static std::vector<Registered> r;
    return r;
}
struct Child {
    const char *name;
    int (*run)(int argc, char **argv);
};
std::vector<Child> &children()
{
    static std::vector<Child> c;
    return c;
}
} // namespace

int testregistry::add(const char *name, std::function<QObject *()> make)
{
    registry().push_back({name, std::move(make)});
    return int(registry().size());
}

int testregistry::addChild(const char *name, int (*run)(int argc, char **argv))
{
    children().push_back({name, run});
    return int(children().size());
}

// Usage: test_<area> [ClassName] [QtTest options]
//        test_<area> --child NAME [arguments]
int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
        for (const Child &c : children())
            if (std::strcmp(argv[2], c.name) == 0)
                return c.run(argc - 3, argv + 3);
        qWarning("no child program named %s", argv[2]);
        return 2;
    }
    // Set before QApplication, which picks its platform plugin when it is built; a value already
    // given is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The program's texts are checked under Russian regional settings unless a
    // test says otherwise.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));

    const char *only = nullptr;
    std::vector<char *> args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        // The class name is held back from QtTest, which would take it for the name of a test
        // function.
        if (i == 1 && argv[i][0] != '-')
            only = argv[i];
        else
            args.push_back(argv[i]);
    }
    int failed = 0;
    int ran = 0;
    for (const Registered &r : registry()) {
        if (only && std::strcmp(only, r.name) != 0)
            continue;
        std::unique_ptr<QObject> test(r.make());
        failed += QTest::qExec(test.get(), int(args.size()), args.data()) != 0;
        ++ran;
    }
    if (ran == 0) {
        qWarning("no test class matched");
        return 1;
    }
    // The exit code is the number of classes that failed, so 0 means success.
    return failed;
}
