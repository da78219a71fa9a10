/*
 * Keeps one process-wide record of the live library, loaded on the first request through liveRoot
 * and shared by both getters. Loading fills the record with the module and the root object, and a
 * failure drops the record so that the next request tries again. Just the scene interfaces count
 * as holders; each needs one matching unload_tessaro_live, and the last one takes the library
 * down.
 */
#include "tessarolive_loader.h"

#include <windows.h>

#include "Log.h"
#include "RendererRegistry.h"

namespace {

tessaro_live_loader* loaderRecord = nullptr;

// Tried in this order; Windows refuses a library built for the other word size, and the loop then
// goes on to the next name.
const wchar_t* const kLibraryNames[] = {L"kovtessarolive6_32.so", L"kovtessarolive6_64.so"};

std::string lowBytes(const std::wstring& text)
{
    std::string narrow;
    for (wchar_t unit : text) narrow.push_back(static_cast<char>(unit & 0xFF));
    return narrow;
}

// A drive path ("C:\...") or a UNC path ("\\server\...").
bool isAbsolutePath(const std::wstring& path)
{
    // The slash is required because C:bin without it is relative to the current folder of that
    // drive.
    bool drive = path.size() >= 3 &&
                 ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
                 path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
    bool unc = path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\';
    return drive || unc;
}

LiveRoot* liveRoot(int minVersion, int maxVersion)
{
    if (!loaderRecord) {
        loaderRecord = new tessaro_live_loader;
        // The record must already be in loaderRecord here, because unload_tessaro_live works on
        // that pointer to clean up a failed load. Once a load has succeeded, later calls get the
        // same root whatever version range they pass.
        if (!load_tessaro_live(loaderRecord, minVersion, maxVersion)) {
            unload_tessaro_live();
            return nullptr;
        }
    }
    return loaderRecord->root;
}

// Whether something is there, for the log, which holds no addresses.
const char* presence(const void* pointer) { return pointer ? "loaded" : "none"; }

}  // namespace

kovScene_api* kov_get_linked_api(int minVersion, int maxVersion)
{
    LiveRoot* root = liveRoot(minVersion, maxVersion);
    if (!root) return nullptr;
    kovScene_api* api = root->linkedApi();
    if (api) {
        ++loaderRecord->holders;
    } else if (loaderRecord->holders == 0) {
        unload_tessaro_live();
    }
    return api;
}

InstanceQuery* kov_get_query_api(int minVersion, int maxVersion)
{
    FILE_LOG(logDEBUG4) << "kov_get_query_api -> tessaro_live_loader: " << presence(loaderRecord);
    LiveRoot* root = liveRoot(minVersion, maxVersion);
    // The pointer is not counted as a holder, so it is usable only until the library is unloaded.
    return root ? root->queryApi() : nullptr;
}

bool load_tessaro_live(tessaro_live_loader* loader, int minVersion, int maxVersion)
{
    std::wstring folder = RendererRegistry::binFolder(minVersion, maxVersion);
    if (folder.empty()) return false;
    FILE_LOG(logDEBUG4) << lowBytes(folder);

    // Only by full path from an absolute binaries folder, and the library's own
    // dependencies from its folder and the system's: never from the current
    // folder, where any file of that name could lie.
    HMODULE module = nullptr;
    if (isAbsolutePath(folder)) {
        for (const wchar_t* name : kLibraryNames) {
            std::wstring path = kov::joinPath(folder, name);
            module = LoadLibraryExW(path.c_str(), nullptr,
                                    LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
            if (module) break;
        }
    }
    // Stored before the checks so that a failure further down still lets unload_tessaro_live free
    // the module.
    loader->module = module;
    FILE_LOG(logDEBUG4) << "initialize shared handle: " << presence(module);
    if (!module) {
        FILE_LOG(logWARNING) << "NO shared handle";
        return false;
    }
    FARPROC entry = GetProcAddress(module, "tessaro_live_initialize");
    if (entry) {
        // Through the generic function pointer type, which converts to any other.
        loader->root = reinterpret_cast<TessaroLiveInitialize>(reinterpret_cast<void (*)()>(entry))();
    }
    FILE_LOG(logDEBUG4) << "Tessaro live: " << presence(loader->root);
    return loader->root != nullptr;
}

void unload_tessaro_live()
{
    if (!loaderRecord) return;
    if (loaderRecord->holders > 1) {
        --loaderRecord->holders;
        return;
    }
    // The root goes first, because its destructor is code inside the library that FreeLibrary may
    // unmap.
    delete loaderRecord->root;
    if (loaderRecord->module) FreeLibrary(static_cast<HMODULE>(loaderRecord->module));
    delete loaderRecord;
    loaderRecord = nullptr;
}
