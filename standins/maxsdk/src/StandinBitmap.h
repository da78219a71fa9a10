// The stand-in host's bitmap: 64-bit pixels in memory, written as PNG.
#pragma once

#include <string>
#include <vector>

#include "bitmap.h"

namespace kovstandin {

class StandinBitmap final : public Bitmap {
public:
    StandinBitmap(int width, int height);
    ~StandinBitmap() override;

    int Width() override { return width; }
    int Height() override { return height; }
    int PutPixels(int x, int y, int count, const BMM_Color_64* pixels) override;
    BMMRES OpenOutput(BitmapInfo* bi) override;
    BMMRES Write(BitmapInfo* bi, DWORD frame) override;
    BMMRES Close(BitmapInfo* bi, int flag) override;
    void DeleteThis() override;

private:
    int width;
    int height;
    std::vector<BMM_Color_64> pixels;
    std::vector<std::wstring> openOutputs;
};

// The image files BitmapManager::GetImageInfo knows: the file a loaded
// bitmap texture (Materials.cpp) or sky map (Lights.cpp) of that file name
// was loaded from. False when none knows the name.
bool MaterialImageFile(const std::wstring& name, std::wstring& file);
bool SkyImageFile(const std::wstring& name, std::wstring& file);

// The PNG file of 8-bit RGBA pixels (stored deflate blocks); false when the
// file cannot be written.
bool WritePng(const std::wstring& path, int width, int height, const std::vector<BMM_Color_64>& pixels);

}  // namespace kovstandin
