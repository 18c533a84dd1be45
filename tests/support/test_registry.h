#pragma once

#include <QObject>
#include <functional>

// Test classes register themselves so that one program runs every class of
// its folder.
namespace testregistry {
int add(const char *name, std::function<QObject *()> make);
}

#define ORTAVIX_TEST(Class)                                                                        \
    static const int Class##_registered = ::testregistry::add(#Class, [] { return new Class; });
