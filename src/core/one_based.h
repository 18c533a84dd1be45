#pragma once

#include <QtGlobal>
#include <array>

// A fixed array indexed from 1, because channels run 1..5 and outputs 1..6
// everywhere in the program and its files.
template <class T, int N> struct OneBased {
    std::array<T, N> items{};

    T &operator[](int i)
    {
        Q_ASSERT(i >= 1 && i <= N);
        return items[std::size_t(i - 1)];
    }
    const T &operator[](int i) const
    {
        Q_ASSERT(i >= 1 && i <= N);
        return items[std::size_t(i - 1)];
    }
    static constexpr int size() { return N; }
    auto begin() { return items.begin(); }
    auto end() { return items.end(); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }
    void fill(const T &v) { items.fill(v); }
};
