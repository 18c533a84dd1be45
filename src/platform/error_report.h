#pragma once

#include <QString>
#include <QVector>
#include <functional>
#include <type_traits>

// Where errors that escaped a handler go.
class ErrorReport
{
public:
    virtual ~ErrorReport() = default;
    virtual void report(const QString &text) = 0;
};

// The texts being shown and how often each came: a text that is already there
// is counted, not added again, so a tick that fails every millisecond makes one
// entry instead of thousands.
class ErrorTally
{
public:
    struct Entry {
        QString text;
        int count = 0;
    };
    // True when the text is new.
    bool add(const QString &text);
    void clear() { m_entries.clear(); }
    const QVector<Entry> &entries() const { return m_entries; }
    int count(const QString &text) const;

private:
    QVector<Entry> m_entries;
};

// Runs a handler; an error it raises ends it and goes to the report, so no
// exception ever crosses the event loop.
void runGuarded(ErrorReport &report, const std::function<void()> &handler);

// Calls f with the arguments, or with none when it takes none. The choice is
// made in a function template: clang checks the discarded branch of an
// if constexpr when it lies in a lambda.
template <class F, class... Args> void callWithOrWithout(const F &f, Args &...args)
{
    if constexpr (std::is_invocable_v<const F &, Args &...>)
        f(args...);
    else
        f();
}

// A slot that runs f guarded; for QObject::connect. f takes either the
// signal's arguments or none.
template <class F> auto guarded(ErrorReport &report, F f)
{
    return [&report, f = std::move(f)](auto &&...args) {
        runGuarded(report, [&] { callWithOrWithout(f, args...); });
    };
}
