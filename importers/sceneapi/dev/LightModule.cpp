/*
 * Writes a load block that asks the renderer for one extension. LightModule::write fixes the
 * frame, opening the block with the module name and closing it, and the derived class fills it
 * through writeOptions. DefaultRTModule keeps its options in fields that start with defaults, so
 * its setters must run before write to have an effect.
 */
#include "LightModule.h"

#include "kovScene_api.h"
#include "kovSceneapi_oo.h"

#include <utility>

namespace kov {

LightModule::LightModule(std::string moduleName) : moduleName_(std::move(moduleName)) {}

LightModule::~LightModule() = default;

void LightModule::write(kovSceneapi_oo& writer)
{
    kovScene_api* api = writer.api();
    api->beginLoad(moduleName_.c_str());
    // Called between beginLoad and endLoad, so an override should only write parameters and leave
    // the block open.
    writeOptions(writer);
    api->endLoad();
}

// A module is not tracked as defined, so each write produces the whole block.
void LightModule::define(kovSceneapi_oo&) {}

bool LightModule::isDefined() const { return false; }

DefaultRTModule::DefaultRTModule() : LightModule("kovrtopt.so") {}

DefaultRTModule::~DefaultRTModule() = default;

void DefaultRTModule::setImportMode(bool on) { importMode_ = on; }
void DefaultRTModule::setMergeGroups(bool on) { mergeGroups_ = on; }
void DefaultRTModule::setMergeObjects(bool on) { mergeObjects_ = on; }
void DefaultRTModule::setUpVector(std::int32_t axis) { upVector_ = axis; }
void DefaultRTModule::setMeterScale(float scale) { meterScale_ = scale; }
void DefaultRTModule::setKeepOriginal(bool on) { keepOriginal_ = on; }
void DefaultRTModule::setCenterGeometry(bool on) { centerGeometry_ = on; }
void DefaultRTModule::setAdjustCamera(bool on) { adjustCamera_ = on; }
void DefaultRTModule::setAdjustEnvironment(bool on) { adjustEnvironment_ = on; }
void DefaultRTModule::setExt(bool on) { ext_ = on; }

void DefaultRTModule::writeOptions(kovSceneapi_oo& writer)
{
    // Options go out even when they still hold their defaults, so the block does not depend on
    // which setters were called.
    writer.param("import_mode", importMode_);
    writer.param("import_merge_groups", mergeGroups_);
    writer.param("import_merge_objects", mergeObjects_);
    writer.param("import_up_vector", upVector_);
    writer.param("meter_scale", meterScale_);
    writer.param("import_keep_original", keepOriginal_);
    writer.param("import_center_geometry", centerGeometry_);
    writer.param("import_snap_to_ground", snapToGround_);
    writer.param("import_adjust_camera", adjustCamera_);
    writer.param("import_adjust_environment", adjustEnvironment_);
    if (!useCamera_.empty()) writer.param("import_use_camera", useCamera_);
    writer.param("ext", ext_);
}

}  // namespace kov
