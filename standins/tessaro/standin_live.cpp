// Stand-in of Tessaro's live library (kovtessarolive6_64.so / _32.so): its
// scene interface is the project's text writer over a temporary file, and
// whatever the writer produces while connected is sent to the stand-in
// renderer over TCP. Its instance query lists the stand-in renderers that
// announced themselves in the scratch folder. Every call is noted in
// calls.txt there.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "kovScene_api_file.h"
#include "standin_protocol.h"
#include "tessarolive_loader.h"

namespace {

// Unset, empty and overlong values all come back as an empty string: for a value of 4096
// characters or more the system returns the size it needs, which is above the limit, and leaves no
// usable text.
std::wstring environment(const wchar_t* name)
{
    wchar_t buffer[4096];
    DWORD n = GetEnvironmentVariableW(name, buffer, 4096);
    return n > 0 && n < 4096 ? std::wstring(buffer, n) : std::wstring();
}

bool switchedOn(const wchar_t* name) { return environment(name) == L"1"; }

// Opens and closes the file on every call, so each line is on file before the noted call goes on.
// Without a scratch folder nothing is noted.
void note(const std::string& line)
{
    std::wstring folder = environment(KOV_STANDIN_DIR_VARIABLE);
    if (folder.empty()) return;
    FILE* f = _wfopen((folder + L"\\calls.txt").c_str(), L"ab");
    if (!f) return;
    std::fputs((line + "\n").c_str(), f);
    std::fclose(f);
}

bool processAlive(DWORD pid)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!process) return false;
    // A process handle becomes signaled when the process ends, so a zero wait that times out means
    // it still runs.
    bool alive = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return alive;
}

bool sendAll(SOCKET s, const char* data, std::size_t size)
{
    while (size > 0) {
        // send may take only part of the data, hence the loop. The cap of 1 MiB keeps the size
        // within int.
        int n = send(s, data, static_cast<int>(std::min<std::size_t>(size, 1 << 20)), 0);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Milliseconds left until a deadline of GetTickCount, 0 once it passed.
DWORD remaining(DWORD deadline)
{
    DWORD now = GetTickCount();
    // The signed difference stays right when the tick count wraps: with now at 0xFFFFFFFB and a
    // deadline of 5, the difference is 10 and 10 ms are left.
    return static_cast<LONG>(deadline - now) > 0 ? deadline - now : 0;
}

// Waits until the socket is writable (or readable) before the deadline.
bool waitUntil(SOCKET s, bool write, DWORD deadline)
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    DWORD left = remaining(deadline);
    // 2500 ms left become 2 s and 500000 microseconds. With nothing left the wait is zero and
    // select only polls.
    timeval wait = {static_cast<long>(left / 1000), static_cast<long>((left % 1000) * 1000)};
    return select(0, write ? nullptr : &set, write ? &set : nullptr, nullptr, &wait) == 1;
}

// Sends on a non-blocking socket; false when the peer fails or the deadline
// passes first.
bool sendBefore(SOCKET s, const char* data, std::size_t size, DWORD deadline)
{
    while (size > 0) {
        if (!waitUntil(s, true, deadline)) return false;
        int n = send(s, data, static_cast<int>(std::min<std::size_t>(size, 1 << 20)), 0);
        // A socket reported writable can still refuse the data; going back to waitUntil keeps the
        // retry under the deadline instead of spinning.
        if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Reads the renderer's answer that it stored the whole scene.
bool doneBefore(SOCKET s, DWORD deadline)
{
    const std::string expected = KOV_STANDIN_DONE;
    std::string answer;
    while (answer.size() < expected.size()) {
        if (!waitUntil(s, false, deadline)) return false;
        char buffer[16];
        // Asks only for the bytes still missing, at most the five of the expected answer, so the
        // small buffer is enough and nothing beyond the answer is read.
        int n = recv(s, buffer, static_cast<int>(expected.size() - answer.size()), 0);
        if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) continue;
        if (n <= 0) return false;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    return answer == expected;
}

DWORD sendLimitMs()
{
    std::wstring text = environment(KOV_STANDIN_SEND_LIMIT_VARIABLE);
    // Only an unset or empty variable gives the default; text that does not start with a number
    // counts as 0 ms.
    return text.empty() ? 10000 : static_cast<DWORD>(_wtoi(text.c_str()));
}

// The text writer, writing into a temporary file; connect and disconnect
// carry what it wrote to the renderer.
class StandinLiveApi : public kovScene_api_file {
public:
    // The base writes to the same stream that pump reads back. The stream is not closed here; it
    // belongs to the TemporaryFile in StandinRoot.
    explicit StandinLiveApi(FILE* buffer) : kovScene_api_file(buffer, true), buffer_(buffer) {}
    ~StandinLiveApi() override { closeSocket(); }

    bool connect(const char* host, std::int32_t port, std::int32_t mode) override
    {
        // A connection still open is dropped without pump, so what was written for it is not sent.
        closeSocket();
        bool accepted = open(host, port, mode);
        note("connect " + std::string(host ? host : "(null)") + " " + std::to_string(port) + " " +
             std::to_string(mode) + (accepted ? " accepted" : " failed"));
        if (!accepted) closeSocket();
        return accepted;
    }

    bool disconnect() override
    {
        note("disconnect");
        if (socket_ == INVALID_SOCKET) return false;
        bool delivered = pump();
        closeSocket();
        if (!delivered) note("scene not delivered");
        return delivered;
    }

    void id(std::uint32_t value) override
    {
        // The value travels in the hello line, so it must be set before connect; a later change
        // shows only at the next connection.
        id_ = value;
        note("id " + std::to_string(value));
    }

private:
    bool open(const char* host, std::int32_t port, std::int32_t mode)
    {
        if (!winsock_) {
            WSADATA wsa;
            if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return false;
            winsock_ = true;
        }
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<u_short>(port));
        if (!host || inet_pton(AF_INET, host, &address.sin_addr) != 1) return false;
        socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (socket_ == INVALID_SOCKET) return false;
        // The :: is needed because the member connect hides the Winsock function. On failure the
        // socket stays in socket_ and the calling connect closes it.
        if (::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            return false;
        }
        DWORD timeout = 5000;
        setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
        std::string hello = std::string(KOV_STANDIN_HELLO) + " id=" + std::to_string(id_) +
                            " mode=" + std::to_string(mode) + "\n";
        if (!sendAll(socket_, hello.data(), hello.size())) return false;
        char answer[3] = {};
        int got = 0;
        // TCP may deliver the answer in pieces. Refusal and acceptance are both three bytes long,
        // so the loop ends for either.
        while (got < 3) {
            int n = recv(socket_, answer + got, 3 - got, 0);
            if (n <= 0) return false;
            got += n;
        }
        if (std::string(answer, 3) != "OK\n") return false;
        // Only what is written from now on goes to this renderer.
        if (buffer_) {
            std::fflush(buffer_);
            std::fseek(buffer_, 0, SEEK_END);
            sent_ = std::ftell(buffer_);
        }
        return true;
    }

    // Sends what was written since the connection was made, ends the sending
    // side and waits for the renderer's answer, all within the time limit.
    bool pump()
    {
        if (!buffer_) return false;
        const DWORD deadline = GetTickCount() + sendLimitMs();
        std::fflush(buffer_);
        std::fseek(buffer_, 0, SEEK_END);
        long end = std::ftell(buffer_);
        // If 120 bytes existed at connect and the file now ends at 500, 380 bytes are read; if
        // nothing was added, the vector is empty and fread is skipped.
        std::vector<char> bytes(static_cast<std::size_t>(end > sent_ ? end - sent_ : 0));
        std::fseek(buffer_, sent_, SEEK_SET);
        std::size_t n = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), buffer_);
        // A stream open for both needs a positioning call between reading and writing, and the
        // writer must go on at the end.
        std::fseek(buffer_, 0, SEEK_END);
        sent_ = end;
        u_long nonBlocking = 1;
        // In blocking mode send could hang past the deadline on a renderer that accepts but does
        // not read.
        if (ioctlsocket(socket_, FIONBIO, &nonBlocking) != 0) return false;
        if (!sendBefore(socket_, bytes.data(), n, deadline)) return false;
        // The renderer reads until the stream ends, so without this it would not answer. The
        // receiving side stays open for that answer.
        shutdown(socket_, SD_SEND);
        return doneBefore(socket_, deadline);
    }

    void closeSocket()
    {
        if (socket_ != INVALID_SOCKET) closesocket(socket_);
        socket_ = INVALID_SOCKET;
    }

    FILE* buffer_;
    long sent_ = 0;
    SOCKET socket_ = INVALID_SOCKET;
    bool winsock_ = false;
    // Sent as 4294967295 when id was not called before connect.
    std::uint32_t id_ = 0xFFFFFFFFu;
};

class StandinQuery : public InstanceQuery {
public:
    // The text belongs to this object and is replaced by the next call. Null means no scratch
    // folder; an empty string means no live renderer.
    const char* instanceList() override
    {
        std::wstring folder = environment(KOV_STANDIN_DIR_VARIABLE);
        note("instanceList");
        if (folder.empty()) return nullptr;
        list_.clear();
        for (const std::wstring& name : standinListFiles(folder, L"instance-*.txt")) {
            // For "instance-1234-5000.txt" the number parsed is 1234, as _wtoi stops at the dash.
            DWORD pid = static_cast<DWORD>(_wtoi(name.c_str() + 9));  // after "instance-"
            // A killed renderer leaves its entry behind, so the file alone does not prove an
            // instance.
            if (!processAlive(pid)) continue;
            FILE* f = _wfopen((folder + L"\\" + name).c_str(), L"rb");
            if (!f) continue;
            char buffer[1024];
            std::size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) list_.append(buffer, n);
            std::fclose(f);
        }
        return list_.c_str();
    }
    void reserved1() override { note("reserved1"); }
    bool afterConnectCheck() override
    {
        note("afterConnectCheck");
        return true;
    }
    bool afterConnect() override
    {
        note("afterConnect");
        return true;
    }

private:
    std::string list_;
};

// A temporary file in the user's temporary folder, removed when closed.
struct TemporaryFile {
    TemporaryFile()
    {
        wchar_t folder[MAX_PATH + 1], path[MAX_PATH + 1];
        if (GetTempPathW(MAX_PATH + 1, folder) && GetTempFileNameW(folder, L"kov", 0, path)) {
            // D deletes the file on close, w+ lets pump read back what was written, and b keeps
            // ftell offsets equal to byte counts.
            file = _wfopen(path, L"w+bD");
        }
    }
    ~TemporaryFile()
    {
        if (file) std::fclose(file);
    }
    FILE* file = nullptr;
};

class StandinRoot : public LiveRoot {
public:
    // Members are built in declaration order, so buffer_ must stay declared before api_ for the
    // stream to be open here.
    StandinRoot() : api_(buffer_.file) {}
    ~StandinRoot() override { note("unload"); }
    // The switch is read on every call. The returned object is a member of the root and must not
    // be used after the root is deleted.
    kovScene_api* linkedApi() override { return switchedOn(KOV_STANDIN_NOLINKED_VARIABLE) ? nullptr : &api_; }
    InstanceQuery* queryApi() override
    {
        return switchedOn(KOV_STANDIN_NOQUERY_VARIABLE) ? nullptr : &query_;
    }

private:
    TemporaryFile buffer_;  // outlives the writer over it
    StandinLiveApi api_;
    StandinQuery query_;
};

}  // namespace

// C linkage keeps the exported name free of C++ decoration for lookup by name. Each successful
// call makes a new root, which nothing here deletes.
extern "C" __declspec(dllexport) LiveRoot* tessaro_live_initialize()
{
    note("initialize");
    if (switchedOn(KOV_STANDIN_NULLROOT_VARIABLE)) return nullptr;
    return new StandinRoot;
}
