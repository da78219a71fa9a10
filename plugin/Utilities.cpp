/*
 * Turns what the host hands out into the forms the exporter writes: wide strings into bytes,
 * matrices into row-major doubles, ticks into frame-based times, the system unit into a scale.
 * IsLatin1 decides whether a text becomes one byte per character or UTF-8, and ScenePath tells its
 * caller through a flag when a path ended up as UTF-8. NodeError and ReplacedValues::Text both
 * finish in SafeErrorText. The functions keep no state between calls; a ReplacedValues object
 * gathers counts through Add and Merge until Text prints them.
 */
#include "Utilities.h"

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The lead byte carries the top bits and each following byte six more: 0xE9 gives 0xC3 0xA9.
// Surrogates must be resolved before the call, as nothing here rejects them.
void AppendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The whole text as UTF-8, at most kMaxSceneCharacters of it; a surrogate
// without its partner stands for U+FFFD.
std::string ToUtf8(const wchar_t* text)
{
    std::string utf8;
    // A surrogate pair advances text twice but n once, so it counts as one character towards the
    // limit.
    for (size_t n = 0; n < kMaxSceneCharacters && *text != 0; ++n, ++text) {
        std::uint32_t c = std::uint32_t(*text);
        // text[1] can be read because *text is not the terminator; at the end of the text it is
        // the 0, which is no low surrogate.
        if (IsHighSurrogate(*text) && IsLowSurrogate(text[1])) {
            // 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (std::uint32_t(text[1]) - 0xDC00);
            ++text;
        } else if (IsHighSurrogate(*text) || IsLowSurrogate(*text)) {
            c = 0xFFFD;
        }
        AppendUtf8(utf8, c);
    }
    return utf8;
}

}  // namespace

bool IsLatin1(const wchar_t* text)
{
    for (; *text != 0; ++text)
        if (std::uint32_t(*text) > 0xFF) return false;
    return true;
}

std::string WideToNarrow(const wchar_t* text)
{
    // One character above 0xFF switches the whole text to UTF-8, so the two encodings never mix in
    // one result: 0xE9 is a single byte in a Latin-1 text and two bytes otherwise.
    if (!IsLatin1(text)) return ToUtf8(text);
    std::string narrow;
    for (size_t i = 0; i < kMaxSceneCharacters && text[i] != 0; ++i) narrow.push_back(char(text[i]));
    return narrow;
}

std::string ScenePath(const wchar_t* path, bool& utf8)
{
    utf8 = false;
    if (IsLatin1(path)) return WideToNarrow(path);
    // The first call returns the size with the terminator, or 0 on failure, for instance when the
    // path does not exist; that case falls through to UTF-8.
    const DWORD size = GetShortPathNameW(path, nullptr, 0);
    if (size > 0) {
        std::vector<wchar_t> shortPath(size);
        const DWORD length = GetShortPathNameW(path, shortPath.data(), size);
        // On success the second call returns the length without the terminator, hence less than
        // size; a larger value means the buffer was too small.
        bool ascii = length > 0 && length < size;
        for (DWORD i = 0; ascii && i < length; ++i) ascii = shortPath[i] < 0x80;
        if (ascii) return std::string(shortPath.begin(), shortPath.begin() + length);
    }
    utf8 = true;
    return WideToNarrow(path);
}

std::string Utf8PathError(const char* what, const std::string& path)
{
    return std::string(what) + " " + path + " has no short form in plain ASCII and is written as UTF-8";
}

std::string NodeError(const wchar_t* nodeName, const std::string& text)
{
    return SafeErrorText(WideToNarrow(nodeName) + ": " + text);
}

std::string PathToUtf8(const wchar_t* path)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, path, -1, nullptr, 0, nullptr, nullptr);
    // The length includes the terminator, so 1 is an empty path and 0 a failed conversion; both
    // give an empty string.
    if (length <= 1) return std::string();
    std::string utf8(size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path, -1, &utf8[0], length, nullptr, nullptr);
    utf8.resize(size_t(length - 1));
    return utf8;
}

std::wstring Widen(const std::string& text)
{
    if (text.empty()) return std::wstring();
    UINT codePage = CP_UTF8;
    int length =
        MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0);
    // Bytes that are not valid UTF-8, such as a lone 0xE9 from a Latin-1 name, are read in the
    // system's ANSI code page instead.
    if (length <= 0) {
        codePage = CP_ACP;
        length = MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), nullptr, 0);
    }
    std::wstring wide(size_t(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), &wide[0], length);
    return wide;
}

std::array<double, 16> Matrix3ToRowMajor(const Matrix3& m)
{
    std::array<double, 16> out{};
    for (int row = 0; row < 4; ++row) {
        const Point3 r = MatrixRow(m, row);
        out[size_t(row * 4 + 0)] = double(r.x);
        out[size_t(row * 4 + 1)] = double(r.y);
        out[size_t(row * 4 + 2)] = double(r.z);
        // The translation is row 3, so it lands in out[12] to out[14], and the last column reads
        // 0, 0, 0, 1.
        out[size_t(row * 4 + 3)] = row == 3 ? 1.0 : 0.0;
    }
    return out;
}

bool IsFinite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool IsFinite(const Matrix3& m)
{
    for (int i = 0; i < 4; ++i)
        if (!IsFinite(MatrixRow(m, i))) return false;
    return true;
}

bool IsInvertible(const Matrix3& m)
{
    if (!IsFinite(m)) return false;
    const Point3 a = MatrixRow(m, 0);
    const Point3 b = MatrixRow(m, 1);
    const Point3 c = MatrixRow(m, 2);
    // The triple product of the axes, in double so that it does not itself
    // overflow or vanish.
    const double det = double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) -
                       double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
                       double(a.z) * (double(b.x) * c.y - double(b.y) * c.x);
    // A uniform scale of 1e-12 passes with a determinant of 1e-36; 1e-13 gives 1e-39, below
    // FLT_MIN (about 1.18e-38), and counts as singular.
    return std::isfinite(det) && std::fabs(det) >= double(FLT_MIN);
}

void ReplacedValues::Add(const char* what, std::int64_t count)
{
    if (count <= 0) return;
    for (auto& entry : counts) {
        if (entry.first == what) {
            entry.second += count;
            return;
        }
    }
    // New kinds go to the end, so Text lists them in the order they were first added.
    counts.emplace_back(what, count);
}

void ReplacedValues::Merge(const ReplacedValues& other)
{
    for (const auto& entry : other.counts) Add(entry.first.c_str(), entry.second);
}

std::string ReplacedValues::Text(const std::string& name) const
{
    std::string text = name + ":";
    for (size_t i = 0; i < counts.size(); ++i)
        text += (i ? "; " : " ") + std::to_string(counts[i].second) + " x " + counts[i].first;
    return SafeErrorText(text);
}

std::string SafeErrorText(std::string text)
{
    // One line, and no quote to end the error's own quotes.
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
        if (c == '"') c = '\'';
    }
    return text;
}

float AnimationDuration(TimeValue start, TimeValue end, int ticksPerFrame)
{
    // The difference in 64 bits: a range across the whole time line does
    // not fit in 32.
    return (float(std::int64_t(end) - start) / float(ticksPerFrame) + 1.0f) * 33.0f * 0.001f;
}

std::int32_t AnimationKeyTime(TimeValue t, TimeValue start, int ticksPerFrame)
{
    // Dividing before multiplying drops part frames: with 160 ticks per frame, 400 ticks after
    // start is frame 2, hence 66. ticksPerFrame must not be 0.
    return std::int32_t((std::int64_t(t) - start) / ticksPerFrame * 33);
}

float GetMeterScale()
{
    // Matches no case below, so a type left unset ends in the default of 1.
    int type = -1;
    float scale = 1.0f;
    SystemUnitInfo(&type, &scale);
    switch (type) {
        case UNITS_INCHES:
            return 39.37008f;
        case UNITS_FEET:
            return 3.28084f;
        case UNITS_MILES:
            return 0.000621371f;
        case UNITS_MILLIMETERS:
            return 1000.0f;
        case UNITS_CENTIMETERS:
            return 100.0f;
        case UNITS_METERS:
            return 1.0f;
        case UNITS_KILOMETERS:
            return 0.001f;
        default:
            return 1.0f;
    }
}
