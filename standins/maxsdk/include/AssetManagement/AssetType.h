// Kinds of asset: the host keeps its search folders per kind
// (Interface::GetAssetDirCount, Interface::GetAssetDir).
#pragma once

namespace MaxSDK {
namespace AssetManagement {

enum AssetType {
    kOtherAsset = 0,
    kBitmapAsset = 1,
    kXRefAsset = 2,
    kPhotometricAsset = 3,
};

}  // namespace AssetManagement
}  // namespace MaxSDK
