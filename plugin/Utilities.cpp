#include "Utilities.h"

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
#if MAX_RELEASE >= 24000
        const Point3 r = m.GetRow(row);
#else
        const Point3& r = m[row];
#endif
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

float AnimationDuration(TimeValue start, TimeValue end, int ticksPerFrame)
{
    return (float(end - start) / float(ticksPerFrame) + 1.0f) * 33.0f * 0.001f;
}

std::int32_t AnimationKeyTime(TimeValue t, TimeValue start, int ticksPerFrame)
{
    return (t - start) / ticksPerFrame * 33;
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
