#include "LiveFixtures.h"
#include "standin_protocol.h"

#include <winsock2.h>

#include <cstdio>
#include <stdexcept>

namespace kovtest {

namespace {

int counter = 0;
RegistrySandbox* innermostSandbox = nullptr;

std::wstring uniqueName(const wchar_t* prefix)
{
    return prefix + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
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
    path_ = L"Software\\" + uniqueName(L"KovLiveTest-");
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
    path_ = base + L"\\" + uniqueName(L"kovlive-");
    if (!CreateDirectoryW(path_.c_str(), nullptr)) throw std::runtime_error("CreateDirectoryW failed");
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
    std::wstring command = L"\"" + exe + L"\" " + options;
    std::vector<wchar_t> line(command.begin(), command.end());
    line.push_back(L'\0');
    // The renderer reads its scratch folder from the environment.
    SetEnvironmentVariableW(L"KOV_STANDIN_DIR", folder.c_str());
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info)) {
        throw std::runtime_error("cannot start the stand-in renderer");
    }
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    pid_ = info.dwProcessId;
    if (options.find(L"--after") == std::wstring::npos) {
        ready_ = waitForFile(folder + L"\\ready-" + std::to_wstring(pid_) + L".txt", 15000);
    }
}

StandinRenderer::~StandinRenderer()
{
    TerminateProcess(process_, 0);
    WaitForSingleObject(process_, 5000);
    CloseHandle(process_);
}

void stopAllRenderers(const std::wstring& folder)
{
    writeFile(folder + L"\\stop", "");
    for (const std::wstring& name : listFiles(folder, L"started-*.txt")) {
        DWORD pid = static_cast<DWORD>(_wtoi(name.c_str() + 8));  // after "started-"
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
        if (!process) continue;
        if (WaitForSingleObject(process, 5000) == WAIT_TIMEOUT) {
            TerminateProcess(process, 1);
            WaitForSingleObject(process, 5000);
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

std::wstring standinRendererPath() { return standinFolder() + L"\\kovtessaro_standin.exe"; }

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
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    closesocket(s);
    WSACleanup();
    return ntohs(address.sin_port);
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
