#include "Utilities.h"

#include <cfloat>
#include <cmath>

std::string WideToNarrow(const wchar_t* text)
{
    const size_t kMaxUnits = 1023;
    std::string narrow;
    for (size_t i = 0; i < kMaxUnits && text[i] != 0; ++i) {
        const char byte = char(text[i] & 0xFF);
        if (byte == 0) break;
        narrow.push_back(byte);
    }
    return narrow;
}

std::string PathToUtf8(const wchar_t* path)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, path, -1, nullptr, 0, nullptr, nullptr);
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
        out[size_t(row * 4 + 3)] = row == 3 ? 1.0 : 0.0;
    }
    return out;
}

Matrix3 IdentityMatrix3()
{
#if MAX_RELEASE >= 24000
    return Matrix3();
#else
    Matrix3 m;
    m.IdentityMatrix();
    return m;
#endif
}

Point3 MatrixRow(const Matrix3& m, int i)
{
#if MAX_RELEASE >= 24000
    return m.GetRow(i);
#else
    return m[i];
#endif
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
    counts.emplace_back(what, count);
}

void ReplacedValues::Merge(const ReplacedValues& other)
{
    for (const auto& entry : other.counts) Add(entry.first.c_str(), entry.second);
}

std::string ReplacedValues::Text(const char* kind, const std::string& name) const
{
    std::string text = std::string(kind) + " " + name + ":";
    for (size_t i = 0; i < counts.size(); ++i)
        text += (i ? "; " : " ") + std::to_string(counts[i].second) + " x " + counts[i].first;
    return SafeErrorText(text);
}

std::string SafeErrorText(std::string text)
{
    for (char& c : text) {
        if (c == '"') c = '\'';
        if (c == '\n' || c == '\r') c = ' ';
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
    return std::int32_t((std::int64_t(t) - start) / ticksPerFrame * 33);
}

float GetMeterScale()
{
    int type = -1;
    float scale = 1.0f;
#if MAX_RELEASE >= 24000
    GetSystemUnitInfo(&type, &scale);
#else
    GetMasterUnitInfo(&type, &scale);
#endif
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
