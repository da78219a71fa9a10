// Stand-in Tessaro renderer: listens on loopback TCP ports, announces each
// port as a running instance in the scratch folder, and stores what every
// accepted connection sends. Ends on a "stop" file, on the end of its
// lifetime, or when killed.
//
// Options (from the command line, or from KOV_STANDIN_LAUNCH when started
// without arguments):
//   --port N       listen on N (repeatable; 0 picks a free port)
//   --major N      major version announced (default 10)
//   --refuse       answer every connection with a refusal
//   --after NAME   wait until the file NAME is in the scratch folder before
//                  listening and announcing
//   --hidden       listen without announcing
//   --lifetime-ms N  end after this long at the latest (default 60000)
//   --stop-reading   accept, then never read (nor answer) on the connection
//   --close-after N  accept, read N bytes of the scene, then close
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "standin_protocol.h"

namespace {

struct Options {
    std::vector<int> ports;
    int major = 10;
    bool refuse = false;
    bool hidden = false;
    bool stopReading = false;
    long long closeAfter = -1;  // bytes; -1 reads the whole scene
    std::wstring after;
    DWORD lifetimeMs = 60000;
    int argumentCount = 0;
};

std::wstring folder;
DWORD startTick = 0;
Options options;

std::wstring environment(const wchar_t* name)
{
    wchar_t buffer[4096];
    DWORD n = GetEnvironmentVariableW(name, buffer, 4096);
    return n > 0 && n < 4096 ? std::wstring(buffer, n) : std::wstring();
}

bool parse(const std::vector<std::wstring>& args, Options& out)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::wstring& a = args[i];
        bool hasValue = i + 1 < args.size();
        if (a == L"--port" && hasValue) {
            out.ports.push_back(_wtoi(args[++i].c_str()));
        } else if (a == L"--major" && hasValue) {
            out.major = _wtoi(args[++i].c_str());
        } else if (a == L"--after" && hasValue) {
            out.after = args[++i];
        } else if (a == L"--lifetime-ms" && hasValue) {
            out.lifetimeMs = static_cast<DWORD>(_wtoi(args[++i].c_str()));
        } else if (a == L"--close-after" && hasValue) {
            out.closeAfter = _wtoi64(args[++i].c_str());
        } else if (a == L"--stop-reading") {
            out.stopReading = true;
        } else if (a == L"--refuse") {
            out.refuse = true;
        } else if (a == L"--hidden") {
            out.hidden = true;
        } else {
            std::fwprintf(stderr, L"standin renderer: unknown argument %ls\n", a.c_str());
            return false;
        }
    }
    return true;
}

std::vector<std::wstring> splitWords(const std::wstring& text)
{
    std::vector<std::wstring> words;
    std::wstring word;
    for (wchar_t c : text) {
        if (c == L' ') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

std::wstring inFolder(const std::wstring& name) { return folder + L"\\" + name; }

// Written beside, then renamed, so a reader never sees half a file.
void writeFileAtomically(const std::wstring& path, const std::string& bytes)
{
    std::wstring partial = path + L".part";
    FILE* f = _wfopen(partial.c_str(), L"wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

bool shouldEnd()
{
    if (GetTickCount() - startTick >= options.lifetimeMs) return true;
    return GetFileAttributesW(inFolder(L"stop").c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Waits in small steps so that a stop request is seen.
bool waitForFile(const std::wstring& path)
{
    while (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (shouldEnd()) return false;
        Sleep(10);
    }
    return !shouldEnd();
}

std::wstring announcementName(int port)
{
    return L"instance-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(port) + L".txt";
}

// Reads the hello line; false on a closed or silent connection.
bool readHello(SOCKET s, std::string& hello)
{
    char c = 0;
    while (hello.size() < 256) {
        int n = recv(s, &c, 1, 0);
        if (n != 1) return false;
        if (c == '\n') return true;
        hello.push_back(c);
    }
    return false;
}

void serve(SOCKET client, int port, int sequence)
{
    DWORD timeout = 500;
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    std::string hello;
    if (!readHello(client, hello)) return;
    std::wstring tag = std::to_wstring(port) + L"-" + std::to_wstring(sequence);
    // The session is on file before the answer, so a client that got its
    // answer finds it.
    writeFileAtomically(inFolder(L"session-" + tag + L".txt"),
                        hello + (options.refuse ? " refused\n" : " accepted\n"));
    const char* answer = options.refuse ? "NO\n" : "OK\n";
    send(client, answer, 3, 0);
    if (options.refuse) return;
    if (options.stopReading) {
        while (!shouldEnd()) Sleep(50);
        return;
    }
    std::string received;
    char buffer[65536];
    bool ended = false;
    for (;;) {
        int want = static_cast<int>(sizeof buffer);
        if (options.closeAfter >= 0) {
            long long left = options.closeAfter - static_cast<long long>(received.size());
            if (left <= 0) break;
            if (left < want) want = static_cast<int>(left);
        }
        int n = recv(client, buffer, want, 0);
        if (n > 0) {
            received.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            ended = true;
            break;
        } else if (WSAGetLastError() != WSAETIMEDOUT || shouldEnd()) {
            break;
        }
    }
    writeFileAtomically(inFolder(L"received-" + tag + L".zev"), received);
    if (ended) send(client, KOV_STANDIN_DONE, static_cast<int>(std::strlen(KOV_STANDIN_DONE)), 0);
}

}  // namespace

int main()
{
    startTick = GetTickCount();
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::wstring> args;
    for (int i = 1; argv && i < argc; ++i) args.push_back(argv[i]);
    if (argv) LocalFree(argv);
    options.argumentCount = static_cast<int>(args.size());
    if (args.empty()) args = splitWords(environment(KOV_STANDIN_LAUNCH_VARIABLE));
    folder = environment(KOV_STANDIN_DIR_VARIABLE);
    if (!folder.empty()) {
        writeFileAtomically(inFolder(L"started-" + std::to_wstring(GetCurrentProcessId()) + L".txt"),
                            "arguments=" + std::to_string(options.argumentCount) + "\n");
    }
    if (folder.empty() || !parse(args, options) || options.ports.empty()) {
        std::fputs("standin renderer: needs KOV_STANDIN_DIR and at least one --port\n", stderr);
        return 2;
    }
    if (!options.after.empty() && !waitForFile(inFolder(options.after))) return 0;

    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return 3;
    struct Listener {
        SOCKET socket;
        int port;
        int sequence;
    };
    std::vector<Listener> listeners;
    for (int port : options.ports) {
        SOCKET s = standinBindLoopback(port);
        if (s == INVALID_SOCKET || listen(s, 4) != 0) {
            std::fprintf(stderr, "standin renderer: cannot listen on port %d\n", port);
            return 4;
        }
        sockaddr_in address = {};
        int length = sizeof address;
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
        listeners.push_back({s, ntohs(address.sin_port), 0});
    }

    std::vector<std::wstring> announcements;
    if (!options.hidden) {
        for (const Listener& l : listeners) {
            std::string entry = "<tessaro_instance><version_major>" + std::to_string(options.major) +
                                "</version_major><farlink_port>" + std::to_string(l.port) +
                                "</farlink_port><pid>" + std::to_string(GetCurrentProcessId()) +
                                "</pid></tessaro_instance>\n";
            std::wstring path = inFolder(announcementName(l.port));
            writeFileAtomically(path, entry);
            announcements.push_back(path);
        }
    }

    writeFileAtomically(inFolder(L"ready-" + std::to_wstring(GetCurrentProcessId()) + L".txt"), "");

    while (!shouldEnd()) {
        fd_set readable;
        FD_ZERO(&readable);
        for (const Listener& l : listeners) FD_SET(l.socket, &readable);
        timeval wait = {0, 100000};
        if (select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
        for (Listener& l : listeners) {
            if (!FD_ISSET(l.socket, &readable)) continue;
            SOCKET client = accept(l.socket, nullptr, nullptr);
            if (client == INVALID_SOCKET) continue;
            serve(client, l.port, ++l.sequence);
            closesocket(client);
        }
    }

    for (const std::wstring& path : announcements) DeleteFileW(path.c_str());
    for (const Listener& l : listeners) closesocket(l.socket);
    WSACleanup();
    return 0;
}
