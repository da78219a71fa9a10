// The tests' PNG reader against files another encoder wrote: a fixed-code
// and a dynamic-code stream with every scanline filter, and files with one
// byte wrong.
#include <gtest/gtest.h>

#include "PngDecoder.h"

namespace {

using kovtest::DecodePng;
using kovtest::PngImage;

// Pixel (x, y) of both files.
std::vector<std::uint8_t> Pixel(unsigned x, unsigned y)
{
    return {std::uint8_t(x * 20), std::uint8_t(y * 30), std::uint8_t((x + y) * 7), std::uint8_t(255 - x)};
}

// 3 x 2, filters none and sub, one fixed-code block.
const std::string kFixed(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x03\x00\x00\x00\x02"
    "\x08\x06\x00\x00\x00\x9d\x74\x66\x1a\x00\x00\x00\x1c\x49\x44\x41\x54\x78\xda\x63\x60\x60\x60\xf8"
    "\x2f\xc2\xc0\xfe\x4f\x83\x81\xef\x2f\x23\x83\x1c\x3b\x88\x03\xc6\x00\x4d\x0f\x06\xa5\x4f\xa0\xa2"
    "\x03\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    85);

// 10 x 15, the filters none, sub, up, average and Paeth in turn, one
// dynamic-code block with back references.
const std::string kDynamic(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x0a\x00\x00\x00\x0f\x08"
    "\x06\x00\x00\x00\xdd\xff\x5e\x0e\x00\x00\x00\xb6\x49\x44\x41\x54\x78\xda\xad\xcf\xad\x0e\x82\x60\x18"
    "\xc5\xf1\xe3\xc7\xc6\x66\xc0\x82\xcd\x39\x37\x0b\x63\x4f\xa1\x11\xde\x8d\x46\x70\x63\x63\x8e\x46\x63"
    "\x14\x9b\x4d\x92\xb3\x38\x0b\xf9\xc9\x5c\xc4\x7b\x6d\xf2\x0d\xa2\x37\x00\xe1\x0d\xff\x76\x4e\xf8\x01"
    "\xc0\x60\x40\xeb\x4d\xe8\x9d\xc0\xae\x0d\xb0\x6f\x12\x9c\xea\x14\x56\x95\xc1\x2e\x73\x38\x85\x84\xfb"
    "\x59\xe0\xa0\xfd\x86\x93\x2d\xc7\x21\xe6\xb4\x82\xd0\x9f\x9b\xad\x86\xa9\xd6\xff\x07\xe6\xc4\xa7\xc1"
    "\x60\xab\x37\xd9\xee\x04\x3b\x6d\xc0\x6e\x93\xb0\x57\xa7\xec\x57\x19\x87\x65\xce\x51\x21\x39\x1e\x31"
    "\xd2\x52\x8d\x79\x1f\x55\x63\xc8\x1b\x0c\xf2\x7b\x93\xc2\x4e\x50\xd4\x06\x14\x37\x09\x5d\xeb\x94\x6e"
    "\x55\x46\xf7\x32\xa7\x47\x21\xe9\x35\x62\xce\xbe\x6a\xcc\xc5\x56\x8b\xf9\x02\x5e\x94\x65\x90\xab\xea"
    "\x6b\xcc\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    239);

void ExpectPixels(const std::string& file, unsigned width, unsigned height)
{
    PngImage image;
    ASSERT_EQ(DecodePng(file, image), "");
    ASSERT_EQ(image.width, width);
    ASSERT_EQ(image.height, height);
    ASSERT_EQ(image.rgba.size(), size_t(width) * height * 4);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            const std::uint8_t* p = &image.rgba[(size_t(y) * width + x) * 4];
            EXPECT_EQ(std::vector<std::uint8_t>(p, p + 4), Pixel(x, y)) << "pixel " << x << ", " << y;
        }
    }
}

TEST(PngDecoder, FixedAndDynamicCodesWithEveryFilter)
{
    ExpectPixels(kFixed, 3, 2);
    ExpectPixels(kDynamic, 10, 15);
}

TEST(PngDecoder, OneWrongByteIsAnError)
{
    struct Case {
        size_t at;
        const char* error;
    };
    const Case cases[] = {
        {0, "no PNG signature"},
        {20, "bad CRC of IHDR"},                 // the height
        {50, "bad CRC of IDAT"},                 // compressed data
        {kFixed.size() - 1, "bad CRC of IEND"},  // its CRC
    };
    for (const Case& c : cases) {
        std::string file = kFixed;
        file[c.at] = char(file[c.at] ^ 0x10);
        PngImage image;
        EXPECT_EQ(DecodePng(file, image), c.error) << "byte " << c.at;
    }
}

}  // namespace
