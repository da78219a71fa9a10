// A PNG reader for tests that check written images: 8-bit RGBA only, but
// every byte of the file checked as a reader would check it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kovtest {

struct PngImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel
};

// Decodes a whole file: signature, chunk CRCs, the header (8-bit RGBA, not
// interlaced), the zlib stream of the IDAT chunks (stored, fixed and dynamic
// blocks, Adler-32) and the scanline filters. Empty on success, else what is
// wrong with the file.
std::string DecodePng(const std::string& file, PngImage& image);

}  // namespace kovtest
