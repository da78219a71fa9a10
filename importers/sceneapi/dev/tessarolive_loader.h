// Loads Tessaro's live library at run time and hands out its two interfaces:
// the live scene interface, which connects to a running renderer, and the
// query interface, which lists the running renderers. The library is looked
// for only in the "BinFolder" of the installed renderer, by full path.
//
// LiveRoot and InstanceQuery are the library's own objects; their virtual
// tables are a binary contract with the library: never reorder them.
#pragma once

class kovScene_api;

class InstanceQuery {
public:
    /* 0 */ virtual const char* instanceList() = 0;  // zero-terminated, or null
    /* 1 */ virtual void reserved1() = 0;            // never called
    /* 2 */ virtual bool afterConnectCheck() = 0;
    /* 3 */ virtual bool afterConnect() = 0;  // result not used

protected:
    ~InstanceQuery() = default;  // owned by the library, never deleted here
};

class LiveRoot {
public:
    /* 0 */ virtual ~LiveRoot() = default;
    /* 1 */ virtual kovScene_api* linkedApi() = 0;
    /* 2 */ virtual InstanceQuery* queryApi() = 0;
};

// The entry function that the library exports as "tessaro_live_initialize".
typedef LiveRoot* (*TessaroLiveInitialize)();

// The process-wide record of the loaded library.
struct tessaro_live_loader {
    LiveRoot* root = nullptr;
    void* module = nullptr;  // HMODULE
    int holders = 0;         // live scene interfaces handed out and not yet released
};

// The live scene interface of the library; the library is loaded on the
// first request. Every interface handed out holds the library until one
// unload_tessaro_live releases it. Null when the library cannot be loaded or
// the root object gives none; a library that nobody holds is then unloaded.
kovScene_api* kov_get_linked_api(int minVersion, int maxVersion);
// The query interface of the library, loaded as above; holds nothing.
InstanceQuery* kov_get_query_api(int minVersion, int maxVersion);

// Loads the library into the record; true when the record holds a root.
bool load_tessaro_live(tessaro_live_loader* loader, int minVersion, int maxVersion);

// Releases one holder; with the last one (or when nobody holds the library)
// deletes the root object, frees the library and drops the record.
void unload_tessaro_live();
