// Runs an action when its scope ends, whichever way it is left, an exception
// included. The conversions use it for the host objects they make: the
// temporary triangle-mesh and spline-shape objects.
#pragma once

#include <functional>
#include <utility>

class ScopeGuard {
public:
    explicit ScopeGuard(std::function<void()> act) : action(std::move(act)), dismissed(false) {}
    ~ScopeGuard()
    {
        if (!dismissed && action) action();
    }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

    std::function<void()> action;
    bool dismissed;
};
