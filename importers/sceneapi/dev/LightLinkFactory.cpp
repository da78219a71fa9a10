/*
 * Opens, hands out and closes the connection to a live renderer. api connects lazily through
 * connect, which tries three sources in turn: a renderer the query lists, the port from the
 * registry, and a newly launched renderer that it polls for. Every attempt goes through connectOn,
 * and a successful one stores its port so that a later connect can prefer it. close undoes the
 * connection and resets the state, after which api would connect afresh.
 */
#include "LightLinkFactory.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "Log.h"
#include "RendererRegistry.h"
#include "kovScene_api.h"
#include "tessarolive_loader.h"

namespace kov {

namespace {

const char* const kHost = "127.0.0.1";
const std::int32_t kModeRunning = 1;   // a renderer already running or from the registry
const std::int32_t kModeLaunched = 5;  // a newly launched renderer
const int kPolls = 20;
const unsigned kPollIntervalMs = 1000;
const int kLibraryMin = 6, kLibraryMax = 20;
const int kPortsMin = 5, kPortsMax = 20;
const int kLaunchMax = 20;

}  // namespace

LightLinkFactory::LightLinkFactory() = default;

LightLinkFactory::~LightLinkFactory()
{
    // An exception leaving a destructor would end the process, so a failed delivery is silent
    // here; call close to learn of it.
    try {
        close();
    } catch (...) {
    }
}

kovScene_api* LightLinkFactory::api()
{
    // A failed connection is tried anew rather than handing out an interface
    // that is not connected.
    if (!liveApi || !connected) {
        connected = connect();
        if (!connected) throw std::runtime_error("could not initialize and connect to Tessaro");
    }
    return liveApi;
}

void LightLinkFactory::begin(kovSceneapi_oo*) {}

void LightLinkFactory::close()
{
    if (!liveApi) return;
    // The disconnect has to come before the unload, since the interface belongs to the library.
    // The fields are reset before the throw, so a second close, or the destructor after a failed
    // close, returns at once. An interface that never connected is released too, but without an
    // error.
    const bool delivered = liveApi->disconnect();
    const bool wasConnected = connected;
    unload_tessaro_live();
    liveApi = nullptr;
    connected = false;
    if (wasConnected && !delivered) throw std::runtime_error("Tessaro did not receive the whole scene");
}

void LightLinkFactory::setWaitObserver(WaitObserver observer) { waitObserver = std::move(observer); }

bool LightLinkFactory::connectOn(std::int32_t candidate, std::int32_t mode)
{
    // Also catches the values that mean no port, such as the 0 that connect starts its registry
    // port with.
    if (candidate < 1 || candidate > 65535) return false;
    return liveApi->connect(kHost, candidate, mode);
}

bool LightLinkFactory::runningPorts(InstanceQuery* query, std::set<int>& ports)
{
    const char* list = query->instanceList();
    if (!list) return false;
    std::string text(list);
    FILE_LOG(logDEBUG) << "running_tessaro_list: " << text;
    ports.clear();
    for (int listed : RendererRegistry::parseRunningInstances(text, minMajorVersion)) {
        if (listed >= 1 && listed <= 65535) ports.insert(listed);
    }
    return true;
}

bool LightLinkFactory::connect()
{
    liveApi = nullptr;
    kovScene_api* linked = kov_get_linked_api(kLibraryMin, kLibraryMax);
    if (!linked) throw std::runtime_error("Could not get a linked api");
    liveApi = linked;
    liveApi->id(id);

    InstanceQuery* query = kov_get_query_api(kLibraryMin, kLibraryMax);
    std::set<int> before;
    if (query) runningPorts(query, before);

    bool success = false;
    int registryPort = 0, registryMaxPort = 0;
    // A port used before is preferred while it is still listed, otherwise the highest wins: with
    // 5001 and 5010 listed, a stored 5001 is kept, but a stored -1 or 5005 gives 5010. A refusal
    // here throws and does not fall through to the registry or a launch.
    if (!before.empty()) {
        // The field's -1 is no port: S0 holds only ports of 1 to 65535.
        std::int32_t chosen = before.count(port) ? port : *before.rbegin();
        if (!connectOn(chosen, kModeRunning)) {
            throw std::runtime_error("Connection failed, presumed rejected by Tessaro");
        }
        port = chosen;
        success = true;
    } else {
        // A status of -1 is still tried here, while the lookup after a launch accepts only 0.
        int status = RendererRegistry::farlinkPorts(kPortsMin, kPortsMax, registryPort, registryMaxPort);
        if ((status == 0 || status == -1) && connectOn(registryPort, kModeRunning)) {
            port = registryPort;
            success = true;
        } else if (RendererRegistry::launch(minMajorVersion, kLaunchMax)) {
            bool found = false;
            bool cancelled = false;
            int candidate = 0;
            if (query) {
                std::set<int> after;
                // At most 20 rounds of 1000 ms, about 20 seconds. The observer is asked before
                // each sleep, with 0 first and 19 last. Without a query the wait is skipped and
                // the registry is asked straight away.
                for (int poll = 0; poll < kPolls && !found; ++poll) {
                    if (waitObserver && !waitObserver(poll, kPolls)) {
                        cancelled = true;
                        break;
                    }
                    RendererRegistry::sleepMs(kPollIntervalMs);
                    runningPorts(query, after);
                    for (int p : after) {
                        // The earlier set is empty in this branch, so the first listed port is
                        // taken: 5001 and 5010 give 5001.
                        if (!before.count(p)) {
                            candidate = p;
                            found = true;
                            break;
                        }
                    }
                }
            }
            if (cancelled) {
                // The user ended the wait: no further attempt.
            } else if (found && candidate > 0) {
                // If this fails, the registry is not asked again and connect returns false.
                if (connectOn(candidate, kModeLaunched)) {
                    port = candidate;
                    success = true;
                }
            } else if (RendererRegistry::farlinkPorts(kPortsMin, kPortsMax, registryPort, registryMaxPort) ==
                       0) {
                // The same port is tried in both modes, running first, because the registry does
                // not tell which one applies.
                if (connectOn(registryPort, kModeRunning) ||
                    (registryPort >= 1 && connectOn(registryPort, kModeLaunched))) {
                    port = registryPort;
                    success = true;
                }
            }
        }
    }

    // Runs after a failed connection as well, but not when connect has thrown.
    if (query && query->afterConnectCheck()) query->afterConnect();
    return success;
}

}  // namespace kov
