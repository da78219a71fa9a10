// Finds the installed Tessaro through the Windows registry, reads the values
// of its installation key, parses the list of running renderers that the live
// library hands out and starts the renderer. Windows only; holds no state.
#pragma once

#include <set>
#include <string>

#include "Platform.h"

class RendererRegistry {
public:
    // Status of a search: an installation was found / none was.
    static const long kFound = 0;
    static const long kNotFound = 1168;  // ERROR_NOT_FOUND

    // "SOFTWARE\Kovane\", the key under which every installation lies.
    static const std::wstring& baseKeyName();

    // The best installation of a version in [minVersion, maxVersion] under the
    // current user and the local machine; the higher version wins, the current
    // user's on a tie. On kFound, key and version are set; else left unchanged.
    static long openInstallKey(int minVersion, int maxVersion, kov::RegKey& key, int& version);

    // The steps of the search under one root.
    static long openInstallKeyUnder(HKEY root, int minVersion, int maxVersion, kov::RegKey& key,
                                    int& version);
    static long findByActivePath(HKEY root, kov::RegKey& key, int& version);
    static long findByVersionValue(HKEY root, kov::RegKey& key, int& version);
    static long findByScan(HKEY root, int minVersion, int maxVersion, kov::RegKey& key, int& version);
    static long validateInstallKey(const std::wstring& subkey, HKEY root, kov::RegKey& key);
    static int versionFromPath(const std::wstring& path);

    // Values of the best installation, at whatever length the registry holds
    // them; empty when there is none or the value cannot be read. binFolder sets *version only when an installation was
    // found.
    static std::wstring binFolder(int minVersion, int maxVersion, int* version = nullptr);
    static std::wstring binName(int minVersion, int maxVersion);
    static std::wstring resourceFolder(int minVersion, int maxVersion);

    // "FarlinkPort" and "FarlinkMaxPort": status 0 both read, -1 only the port,
    // -2 no port, -3 no installation.
    static int farlinkPorts(int minVersion, int maxVersion, int& port, int& maxPort);

    // The ports of the listed renderers whose major version is at least
    // minMajor.
    static std::set<int> parseRunningInstances(std::string list, int minMajor);

    // Starts the renderer's executable of the best installation; true when the
    // process was created.
    static bool launch(int minVersion, int maxVersion);

    // Every wait of the live connection goes through sleepMs, which calls the
    // system's sleep unless a test has put another function in its place
    // (setSleep; nullptr puts the system's back). setSleep returns the
    // function it replaced.
    typedef void (*SleepFunction)(unsigned milliseconds);
    static SleepFunction setSleep(SleepFunction sleep);
    static void sleepMs(unsigned milliseconds);
};
