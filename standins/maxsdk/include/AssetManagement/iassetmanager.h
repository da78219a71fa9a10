// The host's asset manager: the folders in which it looks for files of each
// kind of asset.
#pragma once

#include "../coreexp.h"
#include "../strbasic.h"

namespace MaxSDK {
namespace AssetManagement {

// Kinds of asset; the folders are kept per kind.
enum AssetType {
    kOtherAsset = 0,
    kBitmapAsset = 1,
    kXRefAsset = 2,
    kPhotometricAsset = 3,
};

class IAssetManager {
public:
    CoreExport static IAssetManager* GetInstance();

    // The search folders of a kind, in the order the host searches them.
    virtual int GetNumAssetDirs(AssetType assetType) const = 0;
    // Null for an index out of range.
    virtual const MCHAR* GetAssetDir(int i, AssetType assetType) const = 0;

protected:
    virtual ~IAssetManager() {}
};

}  // namespace AssetManagement
}  // namespace MaxSDK
