// Identification of the host's function-published interfaces.
#pragma once

#include <windows.h>

// Pairs two numbers into an id that is equal only when both parts match, beside a polymorphic base
// for interfaces.
class Interface_ID {
public:
    // Both parts get all bits set, so a default id differs from Interface_ID(0, 0).
    Interface_ID() : a(0xFFFFFFFF), b(0xFFFFFFFF) {}
    Interface_ID(ULONG aa, ULONG bb) : a(aa), b(bb) {}

    ULONG PartA() const { return a; }
    ULONG PartB() const { return b; }
    bool operator==(const Interface_ID& other) const { return a == other.a && b == other.b; }
    bool operator!=(const Interface_ID& other) const { return !(*this == other); }

private:
    ULONG a, b;
};

class BaseInterface {
public:
    // Virtual so that deleting through a base pointer runs the derived destructor.
    virtual ~BaseInterface() {}
};
