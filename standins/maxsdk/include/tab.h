// The host's simple growable table of plain values (node lists, key lists).
#pragma once

#include <vector>

template <class T>
class Tab {
public:
    Tab() {}

    int Count() const { return int(items.size()); }
    void SetCount(int n) { items.resize(n < 0 ? 0 : size_t(n)); }
    void ZeroCount() { items.clear(); }
    // Appends n values (a null pointer appends nothing); returns the old count.
    int Append(int n, const T* values, int /*allocExtra*/ = 0)
    {
        const int at = Count();
        if (values)
            for (int i = 0; i < n; ++i) items.push_back(values[i]);
        return at;
    }
    T& operator[](int i) { return items[size_t(i)]; }
    const T& operator[](int i) const { return items[size_t(i)]; }
    T* Addr(int i) { return &items[size_t(i)]; }

private:
    std::vector<T> items;
};
