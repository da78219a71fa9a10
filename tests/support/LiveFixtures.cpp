#include "LiveFixtures.h"
#include "standin_protocol.h"

#include <winsock2.h>
#include <tlhelp32.h>

#include <cstdio>
#include <set>
#include <stdexcept>

namespace kovtest {

namespace {

int counter = 0;
RegistrySandbox* innermostSandbox = nullptr;

// Process id and a counter: unique among the processes running now. Wine
// hands out the ids of ended processes again, so a name can still be taken
// by what an ended process left behind; the callers then take the next one.
std::wstring uniqueName(const wchar_t* prefix)
{
    return prefix + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
}

const int kNameAttempts = 1000;
const wchar_t kRendererProgram[] = L"kovtessaro_standin.exe";

// How long a stand-in renderer is given to end, asked or killed: generous,
// for a loaded machine.
const DWORD kEndMs = 30000;

ULONGLONG asNumber(const FILETIME& time)
{
    return (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

ULONGLONG lastWrite(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    return GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ? asNumber(data.ftLastWriteTime)
                                                                            : 0;
}

// The creation time of a running process; 0 when there is none.
ULONGLONG creationTime(DWORD pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return 0;
    FILETIME created, exited, kernel, user;
    const ULONGLONG time =
        GetProcessTimes(process, &created, &exited, &kernel, &user) ? asNumber(created) : 0;
    CloseHandle(process);
    return time;
}

bool createdBefore(DWORD pid, ULONGLONG time)
{
    const ULONGLONG created = creationTime(pid);
    return created != 0 && created <= time;
}

// The stand-in renderers this process started and that still run. A
// process whose parent had this process's id before it is older than this
// process.
std::vector<DWORD> standinChildren()
{
    std::vector<DWORD> pids;
    const ULONGLONG self = creationTime(GetCurrentProcessId());
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return pids;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID == GetCurrentProcessId() &&
            lstrcmpiW(entry.szExeFile, kRendererProgram) == 0 && creationTime(entry.th32ProcessID) >= self) {
            pids.push_back(entry.th32ProcessID);
        }
    }
    CloseHandle(snapshot);
    return pids;
}

void check(LONG status, const char* what)
{
    if (status != ERROR_SUCCESS) throw std::runtime_error(std::string(what) + " failed");
}

HKEY createKey(HKEY root, const std::wstring& path)
{
    HKEY key = nullptr;
    check(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
          "RegCreateKeyExW");
    return key;
}

void setValue(HKEY root, const std::wstring& subkey, const std::wstring& name, DWORD type, const void* data,
              DWORD size)
{
    HKEY key = createKey(root, L"SOFTWARE\\Kovane" + (subkey.empty() ? L"" : L"\\" + subkey));
    LONG status = RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    check(status, "RegSetValueExW");
}

void removeTree(const std::wstring& path)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring child = path + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeTree(child);
            } else {
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(path.c_str());
}

}  // namespace

RegistrySandbox::RegistrySandbox()
{
    // Straight under Software, with no parent of its own: a parent shared by
    // the sandboxes of parallel tests, removed by one when empty, could
    // vanish while another creates its sandbox below it.
    // A key left by an ended process would bring its values along.
    for (int attempt = 0;; ++attempt) {
        path_ = L"Software\\" + uniqueName(L"KovLiveTest-");
        HKEY key = nullptr;
        DWORD disposition = 0;
        check(RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              &disposition),
              "RegCreateKeyExW");
        RegCloseKey(key);
        if (disposition == REG_CREATED_NEW_KEY) break;
        if (attempt == kNameAttempts) throw std::runtime_error("no free registry sandbox name");
    }
    user_ = createKey(HKEY_CURRENT_USER, path_ + L"\\user");
    machine_ = createKey(HKEY_CURRENT_USER, path_ + L"\\machine");
    outer_ = innermostSandbox;
    innermostSandbox = this;
    redirect();
}

void RegistrySandbox::redirect()
{
    check(RegOverridePredefKey(HKEY_CURRENT_USER, user_), "RegOverridePredefKey");
    check(RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine_), "RegOverridePredefKey");
}

RegistrySandbox::~RegistrySandbox()
{
    innermostSandbox = outer_;
    if (outer_) {
        outer_->redirect();
    } else {
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    }
    RegCloseKey(user_);
    RegCloseKey(machine_);
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
}

void RegistrySandbox::setText(HKEY root, const std::wstring& subkey, const std::wstring& name,
                              const std::wstring& text)
{
    setValue(root, subkey, name, REG_SZ, text.c_str(),
             static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void RegistrySandbox::setDword(HKEY root, const std::wstring& subkey, const std::wstring& name, DWORD value)
{
    setValue(root, subkey, name, REG_DWORD, &value, sizeof value);
}

void RegistrySandbox::setBinary(HKEY root, const std::wstring& subkey, const std::wstring& name, DWORD type,
                                const std::vector<BYTE>& bytes)
{
    setValue(root, subkey, name, type, bytes.data(), static_cast<DWORD>(bytes.size()));
}

void RegistrySandbox::install(HKEY root, int version, const std::wstring& binName,
                              const std::wstring& resourceFolder)
{
    std::wstring subkey = L"Tessaro " + std::to_wstring(version);
    setText(root, subkey, L"BinName", binName);
    setText(root, subkey, L"ResourceFolder", resourceFolder);
}

ScratchFolder::ScratchFolder()
{
    wchar_t temp[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    std::wstring base(temp, n);
    if (!base.empty() && base.back() == L'\\') base.pop_back();
    for (int attempt = 0;; ++attempt) {
        path_ = base + L"\\" + uniqueName(L"kovlive-");
        if (CreateDirectoryW(path_.c_str(), nullptr)) return;
        if (GetLastError() != ERROR_ALREADY_EXISTS || attempt == kNameAttempts) {
            throw std::runtime_error("CreateDirectoryW failed, error " + std::to_string(GetLastError()));
        }
    }
}

ScratchFolder::~ScratchFolder() { removeTree(path_); }

ScopedEnvironment::ScopedEnvironment(const wchar_t* name, const std::wstring& value) : name_(name)
{
    SetEnvironmentVariableW(name, value.c_str());
}

ScopedEnvironment::~ScopedEnvironment() { SetEnvironmentVariableW(name_.c_str(), nullptr); }

StandinRenderer::StandinRenderer(const std::wstring& folder, const std::wstring& options)
{
    std::wstring exe = standinRendererPath();
    // The renderer reads its scratch folder from the environment.
    SetEnvironmentVariableW(L"KOV_STANDIN_DIR", folder.c_str());
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!startProcess(exe.c_str(), L"\"" + exe + L"\" " + options, FALSE, startup, info)) {
        throw std::runtime_error("cannot start the stand-in renderer, error " +
                                 std::to_string(GetLastError()));
    }
    CloseHandle(info.hThread);
    folder_ = folder;
    process_ = info.hProcess;
    pid_ = info.dwProcessId;
    if (options.find(L"--after") != std::wstring::npos) return;
    // Until it is ready, or has ended without (said, for the test's output).
    const std::wstring ready = folder + L"\\ready-" + std::to_wstring(pid_) + L".txt";
    const DWORD begin = GetTickCount();
    while (!(ready_ = waitForFile(ready, 0)) && GetTickCount() - begin < 60000) {
        if (WaitForSingleObject(process_, 20) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(process_, &code);
            ready_ = waitForFile(ready, 0);
            if (!ready_)
                std::fprintf(stderr, "the stand-in renderer ended before it was ready, exit code %lu\n",
                             code);
            return;
        }
    }
}

StandinRenderer::~StandinRenderer()
{
    TerminateProcess(process_, 0);
    WaitForSingleObject(process_, kEndMs);
    CloseHandle(process_);
    // What a renderer that ends by itself takes back: a killed one's id may
    // soon belong to another process, and its entries would pass for live.
    for (const std::wstring& name : listFiles(folder_, L"instance-" + std::to_wstring(pid_) + L"-*.txt")) {
        DeleteFileW((folder_ + L"\\" + name).c_str());
    }
}

BOOL startProcess(const wchar_t* program, const std::wstring& commandLine, BOOL inheritHandles,
                  STARTUPINFOW& startup, PROCESS_INFORMATION& info)
{
    for (int attempt = 1;; ++attempt) {
        std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
        line.push_back(L'\0');
        if (CreateProcessW(program, line.data(), nullptr, nullptr, inheritHandles, 0, nullptr, nullptr,
                           &startup, &info)) {
            return TRUE;
        }
        if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == 5) return FALSE;
        Sleep(100);
    }
}

void stopAllRenderers(const std::wstring& folder)
{
    writeFile(folder + L"\\stop", "");
    std::set<DWORD> pids;
    for (const std::wstring& name : listFiles(folder, L"started-*.txt")) {
        const DWORD pid = static_cast<DWORD>(_wtoi(name.c_str() + 8));  // after "started-"
        // Only the process that wrote the file: an id whose process was
        // made after it has been handed out again.
        if (createdBefore(pid, lastWrite(folder + L"\\" + name))) pids.insert(pid);
    }
    // Launched renderers that have not announced their start yet (the launch
    // does not wait for it): they would write into the folder after it is
    // gone.
    for (DWORD pid : standinChildren()) pids.insert(pid);
    for (DWORD pid : pids) {
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
        if (!process) continue;
        if (WaitForSingleObject(process, kEndMs) == WAIT_TIMEOUT) {
            TerminateProcess(process, 1);
            WaitForSingleObject(process, kEndMs);
        }
        CloseHandle(process);
    }
}

std::wstring binFolder()
{
    wchar_t path[MAX_PATH + 1];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH + 1);
    std::wstring text(path, n);
    return text.substr(0, text.find_last_of(L"\\/"));
}

std::wstring standinFolder() { return binFolder() + L"\\tessaro"; }

std::wstring standinRendererPath() { return standinFolder() + L"\\" + kRendererProgram; }

std::wstring testLogFolder(const wchar_t* name)
{
    std::wstring folder = binFolder() + L"\\live-test-logs";
    CreateDirectoryW(folder.c_str(), nullptr);
    folder += L"\\" + std::wstring(name);
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

int freePort()
{
    // Below the ports the system hands out by itself (from 32768 on Linux,
    // from 49152 on Windows): one of those can be taken by a connection any
    // process makes before the renderer listens on it, and a closed
    // connection holds its port for a while. Each process starts at a place
    // of its own and goes on from the last port it gave; a port counts as
    // free when it can be bound as the renderer binds it.
    const int first = 20000, count = 12000;
    static int next = -1;
    if (next < 0) next = static_cast<int>((GetCurrentProcessId() * 2654435761u + GetTickCount()) % count);
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    int found = 0;
    for (int tried = 0; tried < count && found == 0; ++tried) {
        const int port = first + next;
        next = (next + 1) % count;
        const SOCKET s = standinBindLoopback(port);
        if (s != INVALID_SOCKET) {
            found = port;
            closesocket(s);
        }
    }
    WSACleanup();
    return found;
}

bool fileExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string readFile(const std::wstring& path)
{
    std::string bytes;
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f) return bytes;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

void writeFile(const std::wstring& path, const std::string& bytes)
{
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) throw std::runtime_error("cannot write a test file");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

bool waitForFile(const std::wstring& path, DWORD timeoutMs)
{
    // Until it opens for reading: a file the renderer has just renamed into
    // place refuses to open while the renamer still holds it.
    DWORD begin = GetTickCount();
    for (;;) {
        if (FILE* f = _wfopen(path.c_str(), L"rb")) {
            std::fclose(f);
            return true;
        }
        if (GetTickCount() - begin > timeoutMs) return false;
        Sleep(20);
    }
}

std::vector<std::wstring> listFiles(const std::wstring& folder, const std::wstring& pattern)
{
    return standinListFiles(folder, pattern);
}

std::wstring widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

}  // namespace kovtest
