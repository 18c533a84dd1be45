#pragma once

#include <QObject>
#include <functional>

// Test classes register themselves so that one program runs every class of
// its folder.
namespace testregistry {
int add(const char *name, std::function<QObject *()> make);
// A program that a test starts as a child process of the same executable
// ("test_<area> --child NAME ARGS..."), for example to kill it mid-write.
int addChild(const char *name, int (*run)(int argc, char **argv));
} // namespace testregistry

#define ORTAVIX_TEST(Class)                                                                        \
    static const int Class##_registered = ::testregistry::add(#Class, [] { return new Class; });

#define ORTAVIX_TEST_CHILD(name, function)                                                         \
    static const int function##_child_registered = ::testregistry::addChild(name, function);
