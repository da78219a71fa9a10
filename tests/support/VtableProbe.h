// Test helper: where a virtual member function sits in its class's virtual
// table, so that tests can pin the slot order of the classes whose layout is
// part of their contract.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#if defined(_MSC_VER)
#error "slot probe written for the Itanium C++ ABI (GCC, Clang, mingw-w64)"
#endif

namespace kovtest {

// Itanium C++ ABI: a pointer to a virtual member function holds 1 plus the
// byte offset of its entry in the virtual table. A virtual destructor takes
// two entries (complete and deleting), so every slot after it sits one entry
// further on.
template <typename Pmf>
std::ptrdiff_t VtableEntry(Pmf pmf)
{
    static_assert(sizeof(Pmf) == 2 * sizeof(std::ptrdiff_t), "unexpected member pointer size");
    std::ptrdiff_t words[2];
    std::memcpy(words, &pmf, sizeof words);
    EXPECT_EQ(words[0] & 1, 1) << "not a virtual function";
    return (words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

}  // namespace kovtest
