// Files that cannot be written, as a test makes them: the system's text for
// an error code, a folder on a disk that is full, and what a folder holds.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace kovtest {

// What Windows says for the error code, without the line break.
inline std::wstring SystemErrorTextW(DWORD code)
{
    wchar_t text[512] = {};
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                  0, text, 512, nullptr);
    while (length > 0 && (text[length - 1] == L'\r' || text[length - 1] == L'\n' || text[length - 1] == L' '))
        --length;
    return std::wstring(text, length);
}

// The same in UTF-8.
inline std::string SystemErrorText(DWORD code)
{
    const std::wstring text = SystemErrorTextW(code);
    char utf8[1024] = {};
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), utf8, int(sizeof utf8),
                                          nullptr, nullptr);
    return std::string(utf8, size_t(bytes > 0 ? bytes : 0));
}

// The names in a folder, sorted.
inline std::vector<std::wstring> FilesIn(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

// While it lives, the disk of `folder` has room for `room` more bytes: the
// runtime library's writes to files in the folder fail with ERROR_DISK_FULL
// once the room is used up, after writing what still fits, as on a disk
// that fills up. Every other file is written as usual. It takes the place of
// WriteFile in the import table of the runtime library (msvcrt), through
// which every file stream of the process writes.
class FullDisk {
public:
    FullDisk(const std::wstring& folder, long long room)
    {
        wchar_t full[MAX_PATH] = {};
        GetFullPathNameW(folder.c_str(), MAX_PATH, full, nullptr);
        State().folder = full;
        if (!State().folder.empty() && State().folder.back() != L'\\') State().folder += L'\\';
        State().room = room;
        patched = Patch(reinterpret_cast<void*>(&FullDisk::Write));
    }
    ~FullDisk() { Patch(reinterpret_cast<void*>(State().original)); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // False when the runtime library's import of WriteFile was not found:
    // the disk is not full then.
    bool active() const { return patched; }

private:
    typedef BOOL(WINAPI* WriteFn)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
    struct Disk {
        std::wstring folder;  // full path, ending in a backslash
        long long room = 0;
        WriteFn original = nullptr;
    };
    static Disk& State()
    {
        static Disk disk;
        return disk;
    }

    // The file's full path without the "\\?\" prefix, or "" for no file.
    static std::wstring PathOf(HANDLE file)
    {
        if (GetFileType(file) != FILE_TYPE_DISK) return std::wstring();
        wchar_t path[1024] = {};
        if (!GetFinalPathNameByHandleW(file, path, 1024, 0)) return std::wstring();
        std::wstring text = path;
        if (text.compare(0, 4, L"\\\\?\\") == 0) text.erase(0, 4);
        return text;
    }

    static BOOL WINAPI Write(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped)
    {
        Disk& disk = State();
        const std::wstring path = PathOf(file);
        const bool inFolder = path.size() > disk.folder.size() &&
                              _wcsnicmp(path.c_str(), disk.folder.c_str(), disk.folder.size()) == 0;
        if (!inFolder || (long long)size <= disk.room) {
            if (inFolder) disk.room -= size;
            return disk.original(file, data, size, written, overlapped);
        }
        DWORD done = 0;
        if (disk.room > 0) disk.original(file, data, DWORD(disk.room), &done, overlapped);
        disk.room = 0;
        if (written) *written = done;
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }

    // Points the runtime library's imports of WriteFile at `to`; true when
    // there was one.
    static bool Patch(void* to)
    {
        HMODULE runtime = GetModuleHandleW(L"msvcrt.dll");
        if (!runtime) return false;
        void* const targets[] = {
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "WriteFile")),
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernelbase.dll"), "WriteFile")),
            reinterpret_cast<void*>(&FullDisk::Write),
        };
        BYTE* base = reinterpret_cast<BYTE*>(runtime);
        const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
            base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
        const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        if (!imports.VirtualAddress) return false;
        bool found = false;
        for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name;
             ++d) {
            for (auto* t = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk); t->u1.Function; ++t) {
                void* const current = reinterpret_cast<void*>(t->u1.Function);
                bool match = false;
                for (void* target : targets) match = match || (target && current == target);
                if (!match || current == to) continue;
                if (current != reinterpret_cast<void*>(&FullDisk::Write))
                    State().original = reinterpret_cast<WriteFn>(current);
                DWORD protection = 0;
                VirtualProtect(&t->u1.Function, sizeof t->u1.Function, PAGE_READWRITE, &protection);
                t->u1.Function = reinterpret_cast<ULONG_PTR>(to);
                VirtualProtect(&t->u1.Function, sizeof t->u1.Function, protection, &protection);
                found = true;
            }
        }
        return found;
    }

    bool patched = false;
};

}  // namespace kovtest
