// Shared by the options and plug-in host tests: a scratch plug-in configuration folder and
// the ten switches as one readable string.
#pragma once

#include <windows.h>

#include <string>

#include "LiveFixtures.h"
#include "Options.h"
#include "kov_standin_host.h"

namespace kovtest {

// A fresh scratch folder, made the host's plug-in configuration folder.
class ScratchConfigFolder {
public:
    ScratchConfigFolder()
    {
        KovStandin_Reset();
        KovStandin_SetDir(APP_PLUGCFG_DIR, folder.path().c_str());
    }
    const std::wstring& Path() const { return folder.path(); }
    std::wstring IniPath() const { return folder.file(L"tessaroexport7.ini"); }
    bool IniExists() const { return GetFileAttributesW(IniPath().c_str()) != INVALID_FILE_ATTRIBUTES; }

    // Writes the ini file with these bytes (8-bit text, as a user would edit it).
    void WriteIni(const std::string& bytes) const
    {
        HANDLE file = CreateFileW(IniPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }

    // A key of the ini file as the Win32 profile functions read it; "<none>"
    // when it is missing.
    std::wstring IniValue(const wchar_t* section, const wchar_t* key) const
    {
        wchar_t value[64];
        GetPrivateProfileStringW(section, key, L"<none>", value, 64, IniPath().c_str());
        return value;
    }

private:
    ScratchFolder folder;
};

// The ten switches in ini order (HairAndFur ... Layers) as ten '0'/'1'.
inline std::string Switches(const Kov::Options& o)
{
    const bool fields[] = {
        o.hairAndFur,          o.generalCurves,    o.photometricLights, o.skyLights, o.bones,
        o.transformAnimations, o.cameraAnimations, o.deformable,        o.cameras,   o.layers};
    std::string bits;
    for (bool f : fields) bits += f ? '1' : '0';
    return bits;
}

inline void SetSwitches(Kov::Options& o, const std::string& bits)
{
    bool* fields[] = {
        &o.hairAndFur,          &o.generalCurves,    &o.photometricLights, &o.skyLights, &o.bones,
        &o.transformAnimations, &o.cameraAnimations, &o.deformable,        &o.cameras,   &o.layers};
    for (size_t i = 0; i < 10; ++i) *fields[i] = bits.at(i) == '1';
}

}  // namespace kovtest
