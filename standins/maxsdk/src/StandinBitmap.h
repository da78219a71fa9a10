// The stand-in host's bitmap: 64-bit pixels in memory, written as PNG.
#pragma once

#include <string>
#include <vector>

#include "bitmap.h"

namespace kovstandin {

class StandinBitmap final : public Bitmap {
public:
    // source: the file the bitmap stands for ("" for none).
    StandinBitmap(const std::wstring& source, int width, int height);
    ~StandinBitmap() override;

    int Width() override { return width; }
    int Height() override { return height; }
    BOOL GetImageInfo(BitmapInfo* bi) override;
    int PutPixels(int x, int y, int count, const BMM_Color_64* pixels) override;
    BMMRES OpenOutput(BitmapInfo* bi) override;
    BMMRES Write(BitmapInfo* bi, DWORD frame) override;
    BMMRES Close(BitmapInfo* bi, int flag) override;
    void DeleteThis() override;

    // Whether GetImageInfo knows the source file.
    void SetSourceKnown(bool known) { sourceKnown = known; }

private:
    std::wstring source;
    bool sourceKnown = true;
    int width;
    int height;
    std::vector<BMM_Color_64> pixels;
    std::vector<std::wstring> openOutputs;
};

// The PNG file of 8-bit RGBA pixels (stored deflate blocks); false when the
// file cannot be written.
bool WritePng(const std::wstring& path, int width, int height, const std::vector<BMM_Color_64>& pixels);

}  // namespace kovstandin
