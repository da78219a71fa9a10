// Renderer modules: a request that the renderer load one of its extensions,
// written as a load block named after the module that holds the module's
// options. DefaultRTModule is the renderer's scene import module with its
// twelve import options; the scene pass builds one, sets its options, writes
// it before the root group and drops it when the pass ends.
#pragma once

#include "LightNode.h"

#include <cstdint>
#include <string>

namespace kov {

class LightModule : public LightNode {
public:
    // The load block: the module name, then writeOptions.
    void write(kovSceneapi_oo& writer) override;
    void define(kovSceneapi_oo& writer) override;
    bool isDefined() const override;
    ~LightModule() override;

    /* 5 */ virtual void writeOptions(kovSceneapi_oo& writer) = 0;

protected:
    explicit LightModule(std::string moduleName);

private:
    std::string moduleName_;
};

// "kovrtopt.so". The options are written in the order of the fields; the
// renderer gives them their meaning, the scene library passes them on.
class DefaultRTModule : public LightModule {
public:
    DefaultRTModule();
    ~DefaultRTModule() override;

    void writeOptions(kovSceneapi_oo& writer) override;

    void setImportMode(bool on);
    void setMergeGroups(bool on);
    void setMergeObjects(bool on);
    void setUpVector(std::int32_t axis);
    // Host units per metre.
    void setMeterScale(float scale);
    void setKeepOriginal(bool on);
    void setCenterGeometry(bool on);
    void setAdjustCamera(bool on);
    void setAdjustEnvironment(bool on);
    void setExt(bool on);

private:
    bool importMode_ = true;
    bool mergeGroups_ = true;
    bool mergeObjects_ = true;
    std::int32_t upVector_ = 0;
    float meterScale_ = 1.0f;
    bool keepOriginal_ = false;
    bool centerGeometry_ = true;
    bool snapToGround_ = false;  // no setter: always written off
    bool adjustCamera_ = true;
    bool adjustEnvironment_ = true;
    std::string useCamera_;  // no setter: written only when not empty, so never
    bool ext_ = true;
};

}  // namespace kov
