// Test scaffolding of the live connection: registry sandboxes, scratch
// folders and the stand-in renderer processes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Bytes.h"
#include "tessarolive_loader.h"

namespace kovtest {

// HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE redirected to fresh scratch keys
// for the life of the object; the scratch keys are removed afterwards. A
// sandbox made inside another one hands the redirection back to it.
class RegistrySandbox {
public:
    RegistrySandbox();
    ~RegistrySandbox();
    RegistrySandbox(const RegistrySandbox&) = delete;
    RegistrySandbox& operator=(const RegistrySandbox&) = delete;

    // Values under "SOFTWARE\Kovane\" + subkey (subkey may be empty: the base).
    void setText(HKEY root, const std::wstring& subkey, const std::wstring& name, const std::wstring& text);
    void setDword(HKEY root, const std::wstring& subkey, const std::wstring& name, DWORD value);
    void setBinary(HKEY root, const std::wstring& subkey, const std::wstring& name, DWORD type,
                   const std::vector<BYTE>& bytes);
    // A valid installation "Tessaro <version>" with BinName and ResourceFolder.
    void install(HKEY root, int version, const std::wstring& binName, const std::wstring& resourceFolder);

private:
    void redirect();

    std::wstring path_;
    HKEY user_ = nullptr;
    HKEY machine_ = nullptr;
    RegistrySandbox* outer_ = nullptr;
};

// A fresh folder under the temporary folder, removed with its content.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::wstring& path() const { return path_; }
    std::wstring file(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

// Sets an environment variable for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const wchar_t* name, const std::wstring& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::wstring name_;
};

// A stand-in renderer process started by the test with explicit options;
// stopped (killed) by the destructor, which also removes its announcements.
class StandinRenderer {
public:
    // Waits (bounded) until it listens, unless options hold --after.
    StandinRenderer(const std::wstring& folder, const std::wstring& options);
    ~StandinRenderer();
    StandinRenderer(const StandinRenderer&) = delete;
    StandinRenderer& operator=(const StandinRenderer&) = delete;
    bool ready() const { return ready_; }
    DWORD pid() const { return pid_; }

private:
    std::wstring folder_;
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
    bool ready_ = false;
};

// CreateProcessW with no creation flags, this process's environment and
// current folder. Under a heavily loaded Wine a start now and then fails
// with ERROR_INTERNAL_ERROR: the new process ended before its program ran
// (before the loader had it started), so that start is made again, up to
// five times.
BOOL startProcess(const wchar_t* program, const std::wstring& commandLine, BOOL inheritHandles,
                  STARTUPINFOW& startup, PROCESS_INFORMATION& info);

// Asks every stand-in renderer that announced a start in the folder, and
// every one this process started, to end, kills what has not ended within
// a generous time, and waits until they are gone.
void stopAllRenderers(const std::wstring& folder);

// The folder of the test executable (the build's bin folder).
std::wstring binFolder();
// The folder of the stand-in renderer and live library.
std::wstring standinFolder();
std::wstring standinRendererPath();

// A resource folder for the log of a test executable: the log stays open for
// the whole process, so it lies in the build folder (bin\live-test-logs\name)
// rather than in a scratch folder.
std::wstring testLogFolder(const wchar_t* name);

// A loopback port that nothing listens on right now, outside the range of
// ports the system gives connections.
int freePort();

bool fileExists(const std::wstring& path);
std::string readFile(const std::wstring& path);
void writeFile(const std::wstring& path, const std::string& bytes);
// Waits, at most timeoutMs, for a file to exist and open for reading.
bool waitForFile(const std::wstring& path, DWORD timeoutMs);
// Names in a folder matching a pattern such as L"received-*.zev", sorted.
std::vector<std::wstring> listFiles(const std::wstring& folder, const std::wstring& pattern);

std::wstring widen(const std::string& text);

// What a live test starts from: a stand-in Tessaro 9 installed in a registry
// sandbox, with its library in the stand-in folder and its log under
// testLogFolder(logName), and a scratch folder in which its renderers
// announce themselves. At the end the renderers are stopped, then the live
// library is unloaded. Header-only: a test that uses it links the library's
// loader itself.
class StandinInstallation {
protected:
    explicit StandinInstallation(const wchar_t* logName)
    {
        registry.install(HKEY_LOCAL_MACHINE, 9, standinRendererPath(), testLogFolder(logName));
        registry.setText(HKEY_LOCAL_MACHINE, L"Tessaro 9", L"BinFolder", standinFolder());
    }
    ~StandinInstallation()
    {
        stopAllRenderers(scratch.path());
        unload_tessaro_live();
    }
    StandinInstallation(const StandinInstallation&) = delete;
    StandinInstallation& operator=(const StandinInstallation&) = delete;

    RegistrySandbox registry;
    ScratchFolder scratch;
    ScopedEnvironment folder{L"KOV_STANDIN_DIR", scratch.path()};
};

}  // namespace kovtest
