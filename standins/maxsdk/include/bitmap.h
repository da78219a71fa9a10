// Bitmaps: the description of an image file (BitmapInfo), an image in
// memory (Bitmap) and the bitmap manager that makes them (TheManager).
//
// Stand-in: a bitmap keeps 64-bit pixels in memory; writing supports the
// ".png" extension only (32-bit RGBA, stored without compression) and
// fails, writing nothing, for any other name or a folder that does not
// exist.
#pragma once

#include <windows.h>

#include "Path.h"
#include "kov_standin_export.h"
#include "strclass.h"

#define BMMExport KOV_MAXSDK_API

typedef unsigned short BMMRES;
#define BMMRES_SUCCESS 0
#define BMMRES_ERRORTAKESPLACE 1

// Bitmap types.
#define BMM_TRUE_32 6
// The frame argument of a single image.
#define BMM_SINGLEFRAME -2000000L
// Close flags.
#define BMM_CLOSE_COMPLETE 0
#define BMM_CLOSE_ABANDON 1

struct BMM_Color_64 {
    WORD r, g, b, a;
};

class BMMExport BitmapInfo {
public:
    BitmapInfo();
    explicit BitmapInfo(const MCHAR* name);
    BitmapInfo(const BitmapInfo& other);
    BitmapInfo& operator=(const BitmapInfo& other);
    ~BitmapInfo();

    const MCHAR* Name() const;
    void SetName(const MCHAR* name);
    // The file of the image, as a path.
    const MaxSDK::Util::Path& GetPathEx() const;

    WORD Width() const { return width; }
    WORD Height() const { return height; }
    int Type() const { return type; }
    void SetWidth(WORD w) { width = w; }
    void SetHeight(WORD h) { height = h; }
    void SetType(int t) { type = t; }

private:
    MaxSDK::Util::Path path;
    WORD width;
    WORD height;
    int type;
};

class Bitmap {
public:
    virtual int Width() = 0;
    virtual int Height() = 0;
    // Stores `count` pixels from (x, y) along the row; the number stored.
    virtual int PutPixels(int x, int y, int count, const BMM_Color_64* pixels) = 0;
    virtual BMMRES OpenOutput(BitmapInfo* bi) = 0;
    virtual BMMRES Write(BitmapInfo* bi, DWORD frame = DWORD(BMM_SINGLEFRAME)) = 0;
    virtual BMMRES Close(BitmapInfo* bi, int flag = BMM_CLOSE_COMPLETE) = 0;
    virtual void DeleteThis() = 0;

protected:
    virtual ~Bitmap() {}
};

class BitmapManager {
public:
    // A new bitmap of bi's size and type; null when it cannot be made.
    virtual Bitmap* Create(BitmapInfo* bi) = 0;
    // Fills bi with the description of the image file `filename` (the file
    // the host finds under that name, its size); BMMRES_SUCCESS (0) when it
    // knows the file, else an error code, leaving bi alone.
    virtual BMMRES GetImageInfo(BitmapInfo* bi, const MCHAR* filename) = 0;

protected:
    virtual ~BitmapManager() {}
};

extern BMMExport BitmapManager* TheManager;
