/*
 * Locates an installation by combining three searches under two registry roots, then serves its
 * values, ports and executable to callers. openInstallKey() compares the results of
 * openInstallKeyUnder() for the current user and the local machine; each candidate key has to pass
 * validateInstallKey() before it counts. The value readers, farlinkPorts() and launch() repeat
 * that search on each call, so nothing found is cached. Parsing the list of running renderers is
 * independent of the registry. The only changeable state is the sleep function pointer at the end.
 */
#include "RendererRegistry.h"

#include <windows.h>

#include <climits>
#include <vector>

using kov::readRegistryText;
using kov::RegKey;

namespace {

// Buffer sizes of the registry reads that validate or search, in bytes.
const DWORD kPathBuffer = 2048;     // active path, version value, BinName, ResourceFolder
const DWORD kPortTextBuffer = 512;  // a port written as text

// A port value: a 32-bit number, or anything else read as decimal text.
bool readPort(HKEY key, const wchar_t* name, int& port)
{
    // The first query asks only for the type, which decides how the value is read. On any failure
    // port keeps its old value.
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    if (type == REG_DWORD) {
        DWORD value = 0;
        size = sizeof value;
        if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
                ERROR_SUCCESS ||
            size != sizeof value) {
            return false;
        }
        port = static_cast<int>(value);
        return true;
    }
    std::wstring text;
    if (!readRegistryText(key, name, kPortTextBuffer, text)) return false;
    // Text without a leading number gives 0 and still counts as read.
    long value = kov::toLong(text, 10);
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    port = static_cast<int>(value);
    return true;
}

bool openBaseKey(HKEY root, RegKey& base)
{
    // A copy, because the shared name must keep its trailing backslash for the callers that append
    // a subkey to it.
    std::wstring name = RendererRegistry::baseKeyName();
    name.pop_back();  // the key itself, without the trailing separator
    base = RegKey::open(root, name);
    return bool(base);
}

// A text value of the base key; the key is closed again at once.
bool readBaseValue(HKEY root, const wchar_t* name, std::wstring& text)
{
    RegKey base;
    return openBaseKey(root, base) && readRegistryText(base.get(), name, kPathBuffer, text);
}

std::wstring installKeyName(int version)
{
    // Version 12 gives "SOFTWARE\Kovane\Tessaro 12", with one blank before the number.
    return RendererRegistry::baseKeyName() + L"Tessaro " + kov::intToWString(version);
}

// The text value of the best installation in the range, whatever its length.
std::wstring installValue(int minVersion, int maxVersion, const wchar_t* name, int* version)
{
    RegKey key;
    int found = 0;
    if (RendererRegistry::openInstallKey(minVersion, maxVersion, key, found) != RendererRegistry::kFound) {
        return std::wstring();
    }
    // Set before the value is read, so the caller can get a version together with an empty text
    // when the installation exists but the value cannot be read.
    if (version) *version = found;
    std::wstring text;
    if (!readRegistryText(key.get(), name, 0, text)) text.clear();
    return text;
}

// The runtime's atoi, but saturating instead of overflowing.
int parseInt(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The cap is one above INT_MAX so that a minus sign can still reach INT_MIN. "3000000000"
        // is held at 2147483648 and ends as 2147483647, while "-3000000000" ends as -2147483648.
        // Capping at each digit also keeps the long long from overflowing on long input.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

}  // namespace

const std::wstring& RendererRegistry::baseKeyName()
{
    static const std::wstring name = L"SOFTWARE\\Kovane\\";
    return name;
}

long RendererRegistry::openInstallKey(int minVersion, int maxVersion, RegKey& key, int& version)
{
    RegKey best;
    int bestVersion = 0;
    const HKEY roots[] = {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE};
    for (HKEY root : roots) {
        RegKey candidate;
        int candidateVersion = 0;
        if (openInstallKeyUnder(root, minVersion, maxVersion, candidate, candidateVersion) != kFound) {
            continue;
        }
        // The strict comparison keeps the current user's key on a tie, because that root is tried
        // first. Since bestVersion starts at 0, a version of 0 or less is not chosen.
        if (candidateVersion > bestVersion) {
            best = std::move(candidate);
            bestVersion = candidateVersion;
        }
    }
    if (!best) return kNotFound;
    key = std::move(best);
    version = bestVersion;
    return kFound;
}

long RendererRegistry::openInstallKeyUnder(HKEY root, int minVersion, int maxVersion, RegKey& key,
                                           int& version)
{
    RegKey active, named, scanned;
    int activeVersion = 0, namedVersion = 0, scannedVersion = 0;
    // All three searches run, and the order of the tests below sets the priority: active path,
    // version value, scan. With a range of 5 to 20, an active version 12 is taken even if the scan
    // found 14 under the same root. The first two searches know nothing of the range, so it is
    // checked here. Keys that are not moved out are closed on return.
    long activeStatus = findByActivePath(root, active, activeVersion);
    long namedStatus = findByVersionValue(root, named, namedVersion);
    long scannedStatus = findByScan(root, minVersion, maxVersion, scanned, scannedVersion);
    auto inRange = [&](int v) { return v >= minVersion && v <= maxVersion; };
    if (activeStatus == kFound && inRange(activeVersion)) {
        key = std::move(active);
        version = activeVersion;
    } else if (namedStatus == kFound && inRange(namedVersion)) {
        key = std::move(named);
        version = namedVersion;
    } else if (scannedStatus == kFound) {
        key = std::move(scanned);
        version = scannedVersion;
    } else {
        return kNotFound;
    }
    return kFound;
}

long RendererRegistry::findByActivePath(HKEY root, RegKey& key, int& version)
{
    std::wstring path;
    if (!readBaseValue(root, L"TessaroActivePath", path)) return kNotFound;
    int found = versionFromPath(path);
    // A path that yields no version gives -1, which is looked up like any other number and
    // rejected when no such key validates. Key is set only by a successful validation, so both
    // outputs stay unchanged on failure.
    if (validateInstallKey(installKeyName(found), root, key) != kFound) return kNotFound;
    version = found;
    return kFound;
}

long RendererRegistry::findByVersionValue(HKEY root, RegKey& key, int& version)
{
    std::wstring name;
    if (!readBaseValue(root, L"TessaroVersion", name)) return kNotFound;
    // Held apart from the caller's key until the number has been checked as well, so a failure
    // leaves both outputs unchanged.
    RegKey candidate;
    if (validateInstallKey(baseKeyName() + name, root, candidate) != kFound) return kNotFound;
    // The value is itself the name of the subkey. In "Tessaro 12" the blank is at index 7, so "12"
    // is parsed; a name without a blank is parsed whole.
    std::size_t blank = name.find(L' ');
    long found = kov::toLong(blank == std::wstring::npos ? name : name.substr(blank + 1), 10);
    if (found <= 0 || found > INT_MAX) return kNotFound;
    key = std::move(candidate);
    version = static_cast<int>(found);
    return kFound;
}

long RendererRegistry::findByScan(HKEY root, int minVersion, int maxVersion, RegKey& key, int& version)
{
    RegKey base;
    if (!openBaseKey(root, base)) return kNotFound;
    // Counting down makes the first valid key the highest version in the range. An empty range,
    // with minVersion above maxVersion, finds nothing.
    for (long v = maxVersion; v >= minVersion; --v) {
        if (validateInstallKey(installKeyName(static_cast<int>(v)), root, key) == kFound) {
            version = static_cast<int>(v);
            return kFound;
        }
    }
    return kNotFound;
}

long RendererRegistry::validateInstallKey(const std::wstring& subkey, HKEY root, RegKey& key)
{
    RegKey candidate = RegKey::open(root, subkey);
    if (!candidate) return kNotFound;
    std::wstring text;
    // The registry entry alone is not enough: the executable must open for reading and the
    // resource folder must exist, so an entry whose files are gone is passed over. Both values
    // must also fit in kPathBuffer bytes here, although installValue() later reads them at any
    // length.
    bool hasExecutable =
        readRegistryText(candidate.get(), L"BinName", kPathBuffer, text) && kov::fileExists(text);
    bool hasResources =
        readRegistryText(candidate.get(), L"ResourceFolder", kPathBuffer, text) && kov::isDirectory(text);
    if (!hasExecutable || !hasResources) return kNotFound;
    key = std::move(candidate);
    return kFound;
}

int RendererRegistry::versionFromPath(const std::wstring& path)
{
    // The set search stops at the last character that is one of the letters T, e, s, a, r or o. In
    // "C:\Tessaro 12\bin" that is index 9 and the last separator is at 13, so " 12" between them
    // gives 12. In "C:\Tessaro 12" the separator lies before the letter and the rest of the path
    // is parsed, again giving 12.
    std::size_t letter = path.find_last_of(L"Tessaro");
    if (letter == std::wstring::npos) return -1;
    std::size_t separator = path.rfind(L'/');
    if (separator == std::wstring::npos) separator = path.rfind(L'\\');
    if (separator == std::wstring::npos) return -1;
    // Nothing stands between the letter and the separator, as in "C:\Tessaro\bin", so there is no
    // number to read.
    if (separator == letter + 1) return -1;
    std::wstring text =
        separator > letter ? path.substr(letter + 1, separator - letter - 1) : path.substr(letter + 1);
    long value = kov::toLong(text, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::wstring RendererRegistry::binFolder(int minVersion, int maxVersion, int* version)
{
    return installValue(minVersion, maxVersion, L"BinFolder", version);
}

std::wstring RendererRegistry::binName(int minVersion, int maxVersion)
{
    return installValue(minVersion, maxVersion, L"BinName", nullptr);
}

std::wstring RendererRegistry::resourceFolder(int minVersion, int maxVersion)
{
    return installValue(minVersion, maxVersion, L"ResourceFolder", nullptr);
}

int RendererRegistry::farlinkPorts(int minVersion, int maxVersion, int& port, int& maxPort)
{
    RegKey key;
    int version = 0;
    if (openInstallKey(minVersion, maxVersion, key, version) != kFound) return -3;
    if (!readPort(key.get(), L"FarlinkPort", port)) return -2;
    // When this read fails, port has already been overwritten and maxPort keeps its old value.
    if (!readPort(key.get(), L"FarlinkMaxPort", maxPort)) return -1;
    return 0;
}

std::set<int> RendererRegistry::parseRunningInstances(std::string list, int minMajor)
{
    static const std::string instanceTag = "<tessaro_instance>";
    static const std::string majorTag = "<version_major>";
    static const std::string majorEnd = "</version_major>";
    static const std::string portTag = "<farlink_port>";
    static const std::string portEnd = "</farlink_port>";
    const std::size_t npos = std::string::npos;

    // A set, so a port listed twice is returned once and the ports come out in ascending order.
    std::set<int> ports;
    std::size_t i = list.find(instanceTag);
    while (i != npos) {
        std::size_t major = list.find(majorTag, i);
        if (major == npos) break;
        std::size_t k = major + majorTag.size();
        std::size_t end = list.find(majorEnd, k);
        // When the end tag is missing the rest of the list is passed on; parseInt() stops at the
        // first character that is not a digit.
        int version = parseInt(list.substr(k, end == npos ? npos : end - k));
        // Older renderers are skipped without looking at their port. With minMajor 5, entries of
        // version 4 on port 9000 and version 12 on port 9001 give just 9001.
        if (version >= minMajor) {
            std::size_t open = list.find(portTag, k);
            if (open == npos) break;
            std::size_t text = open + portTag.size();
            std::size_t close = list.find(portEnd, text);
            // An incomplete entry ends the parsing, and the ports collected so far are still
            // returned.
            if (close == npos) break;
            if (close > text) ports.insert(parseInt(list.substr(text, close - text)));
            k = text;
        }
        // The search resumes behind the text just read, so k grows with each round and the loop
        // ends.
        i = list.find(instanceTag, k + 1);
    }
    return ports;
}

bool RendererRegistry::launch(int minVersion, int maxVersion)
{
    std::wstring executable = binName(minVersion, maxVersion);
    if (executable.empty()) return false;
    // The command line names the program, quoted, so that a path with blanks
    // does not reach the renderer as arguments.
    std::wstring commandText = L"\"" + executable + L"\"";
    // CreateProcessW may write into its command line argument, so it gets a modifiable buffer with
    // its own terminating zero instead of the string's constant data.
    std::vector<wchar_t> commandLine(commandText.begin(), commandText.end());
    commandLine.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return false;
    }
    // Closing the handles does not stop the renderer; it only gives up this process's references,
    // which would otherwise stay open. A true result means the process was created, not that it is
    // ready for a connection.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

namespace {

// Sleep has the Windows calling convention and a DWORD parameter, so this wrapper supplies a
// function of the SleepFunction type.
void systemSleep(unsigned milliseconds) { Sleep(milliseconds); }

// Starts at the system's sleep and is never set to null, which lets sleepMs() call it without a
// test.
RendererRegistry::SleepFunction currentSleep = &systemSleep;

}  // namespace

RendererRegistry::SleepFunction RendererRegistry::setSleep(SleepFunction sleep)
{
    // Passing the returned pointer back to setSleep() restores the earlier function. The pointer
    // is swapped without a lock, so replace it before other threads start to wait.
    SleepFunction replaced = currentSleep;
    currentSleep = sleep ? sleep : &systemSleep;
    return replaced;
}

void RendererRegistry::sleepMs(unsigned milliseconds) { currentSleep(milliseconds); }
