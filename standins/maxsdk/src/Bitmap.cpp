// The stand-in host's paths, bitmap descriptions, bitmaps and bitmap
// manager, and the PNG writer behind Bitmap::Write.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <string>
#include <vector>

#include "Path.h"
#include "StandinBitmap.h"
#include "StandinHost.h"
#include "bitmap.h"
#include "kov_standin_material.h"

namespace MaxSDK {
namespace Util {

Path::Path() : resolved(nullptr) {}
Path::Path(const MCHAR* path) : text(path ? path : L""), resolved(nullptr) {}
// The cached absolute path is not copied: each Path deletes its own, and a shared pointer would be
// deleted twice.
Path::Path(const Path& other) : text(other.text), resolved(nullptr) {}
Path& Path::operator=(const Path& other)
{
    if (this == &other) return *this;
    text = other.text;
    delete resolved;
    resolved = nullptr;
    return *this;
}
Path::~Path() { delete resolved; }

// Works out the path afresh on each call, against the current directory. Empty text, or a failed
// size query, gives the text unchanged. The returned reference points into this object's cache:
// the next call overwrites it, and assignment to or destruction of this Path ends it.
const Path& Path::GetResolvedAbsolutePath() const
{
    Path absolute(*this);
    // With no buffer the call returns the size needed, terminator included, which is what the
    // vector must hold.
    const DWORD size = text.Length() == 0 ? 0 : GetFullPathNameW(text.data(), 0, nullptr, nullptr);
    if (size > 0) {
        std::vector<wchar_t> full(size);
        GetFullPathNameW(text.data(), size, full.data(), nullptr);
        absolute = Path(full.data());
    }
    if (!resolved) resolved = new Path;
    *resolved = absolute;
    return *resolved;
}

const MCHAR* Path::GetCStr() const { return text.data(); }

}  // namespace Util
}  // namespace MaxSDK

BitmapInfo::BitmapInfo() : width(0), height(0), type(0) {}
BitmapInfo::BitmapInfo(const MCHAR* name) : path(name), width(0), height(0), type(0) {}
BitmapInfo::BitmapInfo(const BitmapInfo& other) = default;
BitmapInfo& BitmapInfo::operator=(const BitmapInfo& other) = default;
BitmapInfo::~BitmapInfo() {}
const MCHAR* BitmapInfo::Name() const { return path.GetCStr(); }
void BitmapInfo::SetName(const MCHAR* name) { path = MaxSDK::Util::Path(name); }
const MaxSDK::Util::Path& BitmapInfo::GetPathEx() const { return path; }

namespace kovstandin {
namespace {

// Raised by the manager's Create and lowered by DeleteThis, so it balances only when bitmaps are
// released through DeleteThis.
int liveBitmaps = 0;
bool createFails = false;

// The reflected CRC-32 that PNG chunks use; its table is filled on the first call. Since the value
// is inverted on entry and on return, passing an earlier result as crc continues the sum over
// further data.
std::uint32_t Crc32(const unsigned char* data, size_t size, std::uint32_t crc = 0)
{
    static std::uint32_t table[256];
    static bool made = false;
    if (!made) {
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        made = true;
    }
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Most significant byte first, as PNG fields and the zlib checksum require: 258 becomes 00 00 01
// 02.
void PutBE32(std::string& out, std::uint32_t v)
{
    out += char((v >> 24) & 0xFF);
    out += char((v >> 16) & 0xFF);
    out += char((v >> 8) & 0xFF);
    out += char(v & 0xFF);
}

// The length counts the data alone, but the CRC covers type and data. An empty IEND thus has
// length 0 and a CRC over its four type letters. type must supply four characters.
void Chunk(std::string& out, const char* type, const std::string& data)
{
    PutBE32(out, std::uint32_t(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    PutBE32(out, Crc32(reinterpret_cast<const unsigned char*>(body.data()), body.size()));
}

bool EndsWithPng(const std::wstring& name)
{
    if (name.size() < 4) return false;
    std::wstring ext = name.substr(name.size() - 4);
    for (auto& c : ext) c = wchar_t(std::towlower(c));
    return ext == L".png";
}

}  // namespace

// pixels must hold width * height entries, row by row from the top. The whole file is built in
// memory before the path is opened.
bool WritePng(const std::wstring& path, int width, int height, const std::vector<BMM_Color_64>& pixels)
{
    // Raw scanlines: filter byte 0, then RGBA, 8 bits each.
    std::string raw;
    // One filter byte plus four bytes per pixel in each row: a 2 x 2 image takes 2 * (2 * 4 + 1) =
    // 18 bytes.
    raw.reserve(size_t(height) * (size_t(width) * 4 + 1));
    for (int y = 0; y < height; ++y) {
        raw += '\0';
        for (int x = 0; x < width; ++x) {
            const BMM_Color_64& p = pixels[size_t(y) * size_t(width) + size_t(x)];
            // Keeps the high byte of each 16-bit channel, so 0xFFFF becomes 255 and 0x00FF becomes
            // 0.
            raw += char(p.r >> 8);
            raw += char(p.g >> 8);
            raw += char(p.b >> 8);
            raw += char(p.a >> 8);
        }
    }
    // zlib stream of stored deflate blocks.
    std::string z("\x78\x01", 2);
    size_t at = 0;
    // The body runs at least once, so that even an empty image gets the final block that ends the
    // stream.
    do {
        // A stored block has a 16-bit length, hence at most 65535 bytes: 100000 bytes go out as
        // 65535 and then 34465, and only the second is marked last.
        const size_t len = raw.size() - at < 65535 ? raw.size() - at : 65535;
        const bool last = at + len == raw.size();
        z += char(last ? 1 : 0);
        z += char(len & 0xFF);
        z += char((len >> 8) & 0xFF);
        // Deflate requires the one's complement of the length after it, low byte first like the
        // length itself.
        z += char(~len & 0xFF);
        z += char((~len >> 8) & 0xFF);
        z.append(raw, at, len);
        at += len;
    } while (at < raw.size());
    // Adler-32 over the raw scanlines, not over the block headers. Reducing after every byte keeps
    // both sums below 65521, so they fit in 16 bits each.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutBE32(z, (b << 16) | a);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    PutBE32(header, std::uint32_t(width));
    PutBE32(header, std::uint32_t(height));
    // The explicit count matters: the text holds zero bytes, and without it the string would end
    // after the second byte.
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", std::string());

    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // The file is closed even after a short write, and a failing close counts as failure because
    // buffered data may reach the disk only then.
    return std::fclose(f) == 0 && written;
}

StandinBitmap::StandinBitmap(int w, int h)
    : width(w > 0 ? w : 0),
      height(h > 0 ? h : 0),
      pixels(size_t(width) * size_t(height), BMM_Color_64{0, 0, 0, 0})
{
}

StandinBitmap::~StandinBitmap() {}

// A run starting outside the bitmap stores nothing; one passing the right edge is cut, not
// wrapped. With width 10, x 8 and count 5, two pixels are stored and 2 is returned.
int StandinBitmap::PutPixels(int x, int y, int count, const BMM_Color_64* p)
{
    if (y < 0 || y >= height || x < 0 || x >= width || count <= 0) return 0;
    const int n = count < width - x ? count : width - x;
    for (int i = 0; i < n; ++i) pixels[size_t(y) * size_t(width) + size_t(x + i)] = p[i];
    return n;
}

BMMRES StandinBitmap::OpenOutput(BitmapInfo* bi)
{
    Record(L"Bitmap::OpenOutput(" + Text(bi ? bi->Name() : nullptr) + L")");
    if (!bi) return BMMRES_ERRORTAKESPLACE;
    openOutputs.push_back(bi->Name());
    return BMMRES_SUCCESS;
}

// Succeeds only between OpenOutput and Close for exactly the same name, compared with case, and
// only for a .png name. The frame is recorded but does not change the file.
BMMRES StandinBitmap::Write(BitmapInfo* bi, DWORD frame)
{
    Record(L"Bitmap::Write(" + Text(bi ? bi->Name() : nullptr) + L", " + Num(static_cast<long>(frame)) +
           L")");
    if (!bi) return BMMRES_ERRORTAKESPLACE;
    const std::wstring name = bi->Name();
    bool open = false;
    for (const auto& o : openOutputs) open = open || o == name;
    if (!open || !EndsWithPng(name)) return BMMRES_ERRORTAKESPLACE;
    return WritePng(name, width, height, pixels) ? BMMRES_SUCCESS : BMMRES_ERRORTAKESPLACE;
}

BMMRES StandinBitmap::Close(BitmapInfo* bi, int flag)
{
    Record(L"Bitmap::Close(" + Text(bi ? bi->Name() : nullptr) + L", " + Num(flag) + L")");
    if (!bi) return BMMRES_ERRORTAKESPLACE;
    for (auto it = openOutputs.begin(); it != openOutputs.end(); ++it) {
        if (*it == bi->Name()) {
            // Removes one entry only, so a name opened twice stays writable until its second
            // Close.
            openOutputs.erase(it);
            return BMMRES_SUCCESS;
        }
    }
    return BMMRES_ERRORTAKESPLACE;
}

void StandinBitmap::DeleteThis()
{
    Record(L"Bitmap::DeleteThis()");
    --liveBitmaps;
    delete this;
}

namespace {

class StandinBitmapManager final : public BitmapManager {
public:
    Bitmap* Create(BitmapInfo* bi) override
    {
        Record(L"BitmapManager::Create(" + Text(bi ? bi->Name() : nullptr) + L", " +
               Num(bi ? bi->Width() : 0) + L", " + Num(bi ? bi->Height() : 0) + L", " +
               Num(bi ? bi->Type() : 0) + L")");
        if (!bi || createFails) return nullptr;
        ++liveBitmaps;
        return new StandinBitmap(bi->Width(), bi->Height());
    }

    BMMRES GetImageInfo(BitmapInfo* bi, const MCHAR* filename) override
    {
        std::wstring file;
        const std::wstring name = filename ? filename : L"";
        // Material images are looked up before sky images. On success the caller's name is
        // replaced by the file found, and the size is always reported as 1 x 1 without reading the
        // image.
        if (!bi || name.empty() || !(MaterialImageFile(name, file) || SkyImageFile(name, file)))
            return BMMRES_ERRORTAKESPLACE;
        bi->SetName(file.c_str());
        bi->SetWidth(1);
        bi->SetHeight(1);
        return BMMRES_SUCCESS;
    }
};

StandinBitmapManager theManager;

}  // namespace
}  // namespace kovstandin

BitmapManager* TheManager = &kovstandin::theManager;

extern "C" {

void KovStandin_SetBitmapCreateFails(bool fails) { kovstandin::createFails = fails; }
int KovStandin_LiveBitmaps() { return kovstandin::liveBitmaps; }

}  // extern "C"
