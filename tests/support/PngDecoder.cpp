/*
 * Turns the bytes of a PNG file into RGBA pixels, reporting the outcome as text: an empty string
 * for success, otherwise the first problem met. DecodePng walks the chunks, checks each CRC and
 * joins the IDAT data. Inflate then unpacks that zlib stream block by block through one shared bit
 * cursor, with Huffman tables that are either fixed or read from the stream. Last, the row filters
 * are undone from top to bottom, since a row may be predicted from the decoded row above it.
 */
#include "PngDecoder.h"

#include <cstdlib>

namespace kovtest {
namespace {

// Needs four readable bytes at p. Each byte is widened before its shift, because a first byte of
// 0x80 or more shifted left by 24 would overflow an int. Bytes 00 00 01 02 give 258.
std::uint32_t BigEndian(const unsigned char* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Bitwise CRC-32 in its reflected form, low bit first. The factor 0u - (crc & 1u) is all ones when
// the low bit is set and zero otherwise, so the polynomial is applied without a branch.
std::uint32_t Crc32(const unsigned char* data, size_t size)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The bits of a deflate stream, least significant first.
class Bits {
public:
    // Keeps only a reference, so the string must outlive the cursor.
    Bits(const std::string& data, size_t start) : data_(data), byte_(start) {}
    // -1 past the end.
    int Read(int count)
    {
        // The first bit read becomes the lowest bit of the result: 1, 0, 1 gives 5. A count of 0
        // gives 0 even at the end of the data, which codes without extra bits rely on. Once a read
        // has failed the cursor stays at the end, so a later read of one or more bits fails too,
        // and callers may check several reads together.
        int value = 0;
        for (int i = 0; i < count; ++i) {
            if (byte_ >= data_.size()) return -1;
            value |= ((static_cast<unsigned char>(data_[byte_]) >> bit_) & 1) << i;
            if (++bit_ == 8) {
                bit_ = 0;
                ++byte_;
            }
        }
        return value;
    }
    // Skips the unread rest of a partly used byte. On a byte boundary it must not move, or a whole
    // byte of data would be lost.
    void ToByte()
    {
        if (bit_ != 0) {
            bit_ = 0;
            ++byte_;
        }
    }
    size_t Byte() const { return byte_; }
    void Seek(size_t byte)
    {
        byte_ = byte;
        bit_ = 0;
    }

private:
    const std::string& data_;
    size_t byte_;
    int bit_ = 0;
};

// A canonical Huffman code: how many codes of each length, and the symbols
// in code order.
struct Huffman {
    int count[16] = {};
    std::vector<int> symbols;

    // Lengths must lie in 0 to 15, with 0 for a symbol that has no code. For example, lengths {2,
    // 1, 3, 3} give symbols {1, 0, 2, 3}, standing for the codes 0, 10, 110 and 111.
    explicit Huffman(const std::vector<int>& lengths)
    {
        for (int length : lengths) ++count[length];
        // Symbols without a code must not take up room, or the offsets of all the real lengths
        // would be shifted.
        count[0] = 0;
        int offsets[16] = {};
        for (int length = 1; length < 16; ++length) offsets[length] = offsets[length - 1] + count[length - 1];
        symbols.assign(lengths.size(), 0);
        for (size_t symbol = 0; symbol < lengths.size(); ++symbol) {
            if (lengths[symbol] != 0) symbols[size_t(offsets[lengths[symbol]]++)] = int(symbol);
        }
    }

    // -1 on a code that the table does not hold or past the end.
    int Decode(Bits& bits) const
    {
        // Here first is the smallest code of the current length and index is the place of its
        // symbol. With the lengths {2, 1, 3, 3}, the bits 110 fail at length 1 (code 1, first 0)
        // and at length 2 (code 3, first 2), then match at length 3 (code 6, first 6, index 2),
        // which gives symbol 2.
        int code = 0, first = 0, index = 0;
        for (int length = 1; length < 16; ++length) {
            const int bit = bits.Read(1);
            if (bit < 0) return -1;
            code |= bit;
            if (code - first < count[length]) return symbols[size_t(index + code - first)];
            index += count[length];
            first = (first + count[length]) << 1;
            code <<= 1;
        }
        return -1;
    }
};

// Smallest copy length for the symbols 257 to 285; the extra bits are added to it. Symbol 266 has
// base 13 and one extra bit, so it means 13 or 14.
const int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Distances work the same way: symbol 6 has base 9 and two extra bits, so it covers 9 to 12.
const int kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                               33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                               1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const int kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Decodes one block's symbols up to its end marker, 256. The output of earlier blocks must already
// be in out, because a copy may reach back into it.
std::string InflateCodes(Bits& bits, const Huffman& lengths, const Huffman& distances, std::string& out)
{
    for (;;) {
        int symbol = lengths.Decode(bits);
        if (symbol < 0) return "bad literal/length code";
        if (symbol < 256) {
            out += char(symbol);
            continue;
        }
        if (symbol == 256) return "";
        symbol -= 257;
        if (symbol >= 29) return "bad length symbol";
        // The stream holds the length's extra bits, the distance symbol and the distance's extra
        // bits in this order, so the reads cannot be swapped.
        const int lengthExtra = bits.Read(kLengthExtra[symbol]);
        const int distanceSymbol = distances.Decode(bits);
        if (lengthExtra < 0 || distanceSymbol < 0 || distanceSymbol >= 30) return "bad distance code";
        const int distanceExtra = bits.Read(kDistanceExtra[distanceSymbol]);
        if (distanceExtra < 0) return "stream ends inside a distance";
        const size_t length = size_t(kLengthBase[symbol] + lengthExtra);
        const size_t distance = size_t(kDistanceBase[distanceSymbol] + distanceExtra);
        if (distance > out.size()) return "distance reaches before the start";
        // Copies byte by byte because source and target may overlap: the index is taken from the
        // growing size, so "ab" with distance 1 and length 3 becomes "abbbb".
        for (size_t i = 0; i < length; ++i) out += out[out.size() - distance];
    }
}

// Reads the two code tables of a dynamic block, which are themselves Huffman coded. The three
// counts are checked through the last one alone: if an earlier read hits the end, that one fails
// too and comes out as 3.
std::string DynamicTables(Bits& bits, std::vector<int>& lengths, std::vector<int>& distances)
{
    const int literalCount = bits.Read(5) + 257;
    const int distanceCount = bits.Read(5) + 1;
    const int codeLengthCount = bits.Read(4) + 4;
    if (codeLengthCount < 4) return "stream ends in a block header";
    // Code lengths are sent in this order, and those left out at the end stay 0.
    static const int kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    std::vector<int> codeLengths(19, 0);
    for (int i = 0; i < codeLengthCount; ++i) {
        const int length = bits.Read(3);
        if (length < 0) return "stream ends in a block header";
        codeLengths[size_t(kOrder[i])] = length;
    }
    const Huffman codeLengthCode(codeLengths);
    // Both tables are read as one list, since a repeat may start in the literal lengths and run on
    // into the distance lengths.
    std::vector<int> all;
    while (int(all.size()) < literalCount + distanceCount) {
        const int symbol = codeLengthCode.Decode(bits);
        if (symbol < 0) return "bad code length code";
        if (symbol < 16) {
            all.push_back(symbol);
            continue;
        }
        int repeat = 0, value = 0;
        if (symbol == 16) {
            if (all.empty()) return "repeat with nothing before";
            value = all.back();
            repeat = 3 + bits.Read(2);
        } else if (symbol == 17) {
            repeat = 3 + bits.Read(3);
        } else {
            repeat = 11 + bits.Read(7);
        }
        if (repeat < 3) return "stream ends in a block header";
        all.insert(all.end(), size_t(repeat), value);
    }
    if (int(all.size()) != literalCount + distanceCount) return "code lengths overrun";
    lengths.assign(all.begin(), all.begin() + literalCount);
    distances.assign(all.begin() + literalCount, all.end());
    return "";
}

std::string Inflate(const std::string& z, std::string& out)
{
    if (z.size() < 6) return "zlib stream too short";
    const unsigned cmf = static_cast<unsigned char>(z[0]), flg = static_cast<unsigned char>(z[1]);
    // The low four bits must name deflate, the two bytes as a big-endian number must divide by 31,
    // and no preset dictionary is accepted. For 78 9C the number is 30876, which is 31 * 996.
    if ((cmf & 0x0F) != 8 || (cmf * 256 + flg) % 31 != 0 || (flg & 0x20) != 0) return "bad zlib header";
    Bits bits(z, 2);
    for (bool last = false; !last;) {
        // At the end of the data this read gives -1, so last stays false, but the type is then -1
        // as well and the loop ends with an error.
        last = bits.Read(1) == 1;
        const int type = bits.Read(2);
        std::string error;
        if (type == 0) {
            bits.ToByte();
            const size_t at = bits.Byte();
            if (at + 4 > z.size()) return "stream ends in a stored block";
            const unsigned char* p = reinterpret_cast<const unsigned char*>(z.data()) + at;
            const unsigned length = p[0] | p[1] << 8, complement = p[2] | p[3] << 8;
            // The second number is the first with its 16 bits inverted: length 5 is stored as 05
            // 00 FA FF.
            if ((length ^ 0xFFFFu) != complement) return "stored block length and complement differ";
            if (at + 4 + length > z.size()) return "stream ends in a stored block";
            out.append(z, at + 4, length);
            bits.Seek(at + 4 + length);
        } else if (type == 1) {
            // The fixed table has 288 entries to make the code complete; InflateCodes rejects the
            // last two symbols if they turn up.
            std::vector<int> lengths(288, 8);
            for (int i = 144; i < 256; ++i) lengths[size_t(i)] = 9;
            for (int i = 256; i < 280; ++i) lengths[size_t(i)] = 7;
            error = InflateCodes(bits, Huffman(lengths), Huffman(std::vector<int>(30, 5)), out);
        } else if (type == 2) {
            std::vector<int> lengths, distances;
            error = DynamicTables(bits, lengths, distances);
            if (error.empty()) error = InflateCodes(bits, Huffman(lengths), Huffman(distances), out);
        } else {
            return "bad block type";
        }
        if (!error.empty()) return error;
    }
    bits.ToByte();
    const size_t at = bits.Byte();
    // Exactly the four checksum bytes must remain, so both a cut stream and trailing bytes are
    // refused.
    if (at + 4 != z.size()) return "zlib stream does not end after its checksum";
    std::uint32_t a = 1, b = 0;
    for (char c : out) {
        a = (a + static_cast<unsigned char>(c)) % 65521;
        b = (b + a) % 65521;
    }
    if (BigEndian(reinterpret_cast<const unsigned char*>(z.data()) + at) != (b << 16 | a))
        return "bad Adler-32";
    return "";
}

// Picks the neighbour nearest to a + b - c. Ties go to a, then b, and this order must match the
// encoder's. For 50, 60, 40 the estimate is 70, so b wins with a difference of 10.
int Paeth(int a, int b, int c)
{
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace

// On an error the image may already hold the new size or some of the rows, so use it only after an
// empty result.
std::string DecodePng(const std::string& file, PngImage& image)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(file.data());
    if (file.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) != 0) return "no PNG signature";
    std::string header, z;
    bool ended = false;
    for (size_t at = 8; at < file.size();) {
        if (ended) return "bytes after IEND";
        if (at + 12 > file.size()) return "truncated chunk";
        const std::uint32_t length = BigEndian(bytes + at);
        // The check before this one keeps the subtraction from wrapping below zero.
        if (length > file.size() - at - 12) return "truncated chunk";
        const std::string type = file.substr(at + 4, 4);
        // The CRC covers the type and the data but not the length field, hence length + 4 from the
        // type onwards.
        if (Crc32(bytes + at + 4, length + 4) != BigEndian(bytes + at + 8 + length))
            return "bad CRC of " + type;
        const std::string data = file.substr(at + 8, length);
        if (header.empty() && type != "IHDR") return "first chunk is not IHDR";
        if (type == "IHDR") {
            if (!header.empty()) return "second IHDR";
            header = data;
        } else if (type == "IDAT") {
            // Chunk borders may fall anywhere in the zlib stream, so it is unpacked only once all
            // the pieces are joined.
            z += data;
        } else if (type == "IEND") {
            ended = true;
        } else if ((type[0] & 0x20) == 0) {
            return "unknown critical chunk " + type;
        }
        at += 12 + length;
    }
    if (!ended) return "no IEND";
    if (header.size() != 13) return "IHDR of the wrong size";
    const unsigned char* h = reinterpret_cast<const unsigned char*>(header.data());
    // The unfiltering below depends on this format: four bytes to a pixel, rows stored in order.
    if (h[8] != 8 || h[9] != 6 || h[10] != 0 || h[11] != 0 || h[12] != 0)
        return "not 8-bit RGBA without interlace";
    image.width = BigEndian(h);
    image.height = BigEndian(h + 4);
    std::string raw;
    const std::string error = Inflate(z, raw);
    if (!error.empty()) return error;
    const size_t stride = size_t(image.width) * 4;
    // Each row has one filter byte before its pixels: a width of 3 needs 13 bytes per row.
    if (raw.size() != size_t(image.height) * (stride + 1)) return "image data of the wrong size";
    image.rgba.assign(size_t(image.height) * stride, 0);
    for (size_t y = 0; y < image.height; ++y) {
        const int filter = static_cast<unsigned char>(raw[y * (stride + 1)]);
        const unsigned char* in = reinterpret_cast<const unsigned char*>(raw.data()) + y * (stride + 1) + 1;
        std::uint8_t* row = image.rgba.data() + y * stride;
        const std::uint8_t* up = y > 0 ? row - stride : nullptr;
        for (size_t i = 0; i < stride; ++i) {
            // Neighbours are the decoded bytes to the left, above, and above left, one pixel (four
            // bytes) apart; those outside the image count as 0.
            const int a = i >= 4 ? row[i - 4] : 0, b = up ? up[i] : 0, c = up && i >= 4 ? up[i - 4] : 0;
            int predicted = 0;
            switch (filter) {
                case 0:
                    break;
                case 1:
                    predicted = a;
                    break;
                case 2:
                    predicted = b;
                    break;
                case 3:
                    predicted = (a + b) / 2;
                    break;
                case 4:
                    predicted = Paeth(a, b, c);
                    break;
                default:
                    return "bad filter type";
            }
            // The sum wraps modulo 256, as the filters require: 200 + 100 gives 44.
            row[i] = std::uint8_t(in[i] + predicted);
        }
    }
    return "";
}

}  // namespace kovtest
