// What the stand-in renderer, the stand-in live library and the tests agree
// on. Everything lives in one scratch folder named by KOV_STANDIN_DIR:
//   instance-<pid>-<port>.txt   a running renderer's entry of the instance list
//   session-<port>-<n>.txt      the hello line of the n-th accepted connection
//   received-<port>-<n>.zev     every byte received after the hello line
//   calls.txt                   one line per call the live library received
//   started-<pid>.txt           a renderer process started ("arguments=<n>")
//   ready-<pid>.txt             that renderer listens
//   stop                        asks every stand-in renderer to end
// On the wire the library sends "KOVLINK id=<id> mode=<mode>\n"; the renderer
// answers "OK\n" (accepted) or "NO\n" (refused), then reads the scene text
// until the library ends its side of the connection, and answers "DONE\n"
// once it has stored all of it. The library's disconnect succeeds only with
// that answer, within its time limit for sending.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

// Scratch folder of one test.
#define KOV_STANDIN_DIR_VARIABLE L"KOV_STANDIN_DIR"
// Arguments of a renderer started without any (as the launch starts it).
#define KOV_STANDIN_LAUNCH_VARIABLE L"KOV_STANDIN_LAUNCH"
// Library switches: "1" makes queryApi, linkedApi or the entry answer null.
#define KOV_STANDIN_NOQUERY_VARIABLE L"KOV_STANDIN_NOQUERY"
#define KOV_STANDIN_NOLINKED_VARIABLE L"KOV_STANDIN_NOLINKED"
#define KOV_STANDIN_NULLROOT_VARIABLE L"KOV_STANDIN_NULLROOT"

// The library's time limit in milliseconds for sending the scene and getting
// the renderer's answer at disconnect (default 10000).
#define KOV_STANDIN_SEND_LIMIT_VARIABLE L"KOV_STANDIN_SEND_LIMIT_MS"

#define KOV_STANDIN_HELLO "KOVLINK"
#define KOV_STANDIN_DONE "DONE\n"

// Names in a folder matching a pattern such as L"instance-*.txt", sorted.
inline std::vector<std::wstring> standinListFiles(const std::wstring& folder, const std::wstring& pattern)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\" + pattern).c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            names.push_back(found.cFileName);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A TCP socket bound to a loopback port (0: one the system picks) the way
// the renderer binds its ports, exclusively; INVALID_SOCKET where the port
// cannot be had. Winsock must be started.
inline SOCKET standinBindLoopback(int port)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return s;
    BOOL exclusive = TRUE;
    setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
               sizeof exclusive);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}
