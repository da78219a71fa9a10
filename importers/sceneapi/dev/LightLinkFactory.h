// The factory of a live output: the object-level writer built over it sends
// the scene to a running Tessaro through the live library's scene interface.
// The first api() finds a running renderer (or the registry's live port, or
// launches the installed renderer and waits up to 20 seconds for it) and
// connects on the loopback address; close() and the destructor disconnect
// and unload the live library.
#pragma once

#include <cstdint>
#include <functional>
#include <set>

#include "LightFactory.h"

class InstanceQuery;

namespace kov {

class LightLinkFactory : public LightFactory {
public:
    // Loads and connects nothing yet.
    LightLinkFactory();
    // Does what close does; never throws.
    ~LightLinkFactory() override;

    // Connects on first use. Throws std::runtime_error "Could not get a linked
    // api" without a live library, "Connection failed, presumed rejected by
    // Tessaro" when a running renderer refuses, and "could not initialize and
    // connect to Tessaro" on every other failure.
    kovScene_api* api() override;
    // A live output has no header.
    void begin(kovSceneapi_oo* writer) override;
    // Disconnects and releases the live library. Throws std::runtime_error
    // "Tessaro did not receive the whole scene" when the live library answers
    // that a connection that was made did not end well.
    void close() override;

    // Called before each of the polls that wait for a launched renderer, with
    // the polls made so far and their most; answering false ends the wait, and
    // the connection has failed.
    typedef std::function<bool(int polls, int most)> WaitObserver;
    void setWaitObserver(WaitObserver observer);

private:
    bool connect();
    // Connects the live interface to "127.0.0.1" on a port; a port outside 1 to
    // 65535 is a failed connection.
    bool connectOn(std::int32_t candidate, std::int32_t mode);
    // The ports of the running renderers of the minimum major version or later,
    // those outside 1 to 65535 left out; false (ports untouched) when the query
    // gives no list.
    bool runningPorts(InstanceQuery* query, std::set<int>& ports);

    kovScene_api* liveApi = nullptr;         // the live library's; kept until close
    const std::int32_t minMajorVersion = 8;  // also the lowest version launched
    std::int32_t port = -1;                  // port of the last successful connection
    const std::uint32_t id = 0xFFFFFFFFu;    // handed to the live interface
    bool connected = false;
    WaitObserver waitObserver;
};

}  // namespace kov
