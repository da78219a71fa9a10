// Light conversion: photometric point and IES lights and standard omni lights
// written straight through the scene interface, sky lights recorded for the
// camera export; the shaped photometric lights are in AreaLights.cpp.
#include "LightConverter.h"

#include <io.h>

#include <cmath>
#include <utility>

#include "ColorTemperature.h"
#include "SceneExporter.h"
#include "Utilities.h"
#include "kovScene_api.h"
#include "kovSceneapi_oo.h"

namespace {

const Class_ID kPhotometricLightClass(0x30331006, 0x02454BD3);
const Class_ID kSkyLightClass(0x7BF61478, 0x522E4705);
const Class_ID kOmniLightClass(0x1011, 0);
const Class_ID kBitmapTextureClass(BMTEX_CLASS_ID, 0);

// Photometric type codes.
const int kPointLight = 532;
const int kTargetPointLight = 533;
const int kAreaLight = 536;
const int kTargetAreaLight = 537;
const int kSphereLight = 541;
const int kCylinderLight = 543;

// The folders of web (photometric) files, and the web parameters of a
// photometric light's block 3.
const int kWebDistribution = 3;
const int kWebFileKind = MaxSDK::AssetManagement::kPhotometricAsset;
const BlockID kWebBlock = 3;
const ParamID kWebFileName = 0;
const ParamID kWebRotationX = 1;
const ParamID kWebRotationY = 2;
const ParamID kWebRotationZ = 3;
// The sky light's block parameter that holds its map.
const ParamID kSkyMap = 2;

const double kDegreesToRadians = 0.017453292519943295;

// The intensity truncated toward zero for the "power" parameter; a value
// beyond the 32-bit range gives the nearest bound rather than an undefined
// conversion, one that is not finite the default power.
std::int32_t TruncatedPower(float intensity, ReplacedValues& replaced)
{
    // This test comes first because NaN fails both comparisons below and would reach the cast.
    // Infinities also end here, so they give the default power and not a bound.
    if (!std::isfinite(intensity)) {
        replaced.Add("power not finite, set to the default");
        return std::int32_t(kDefaultLightPower);
    }
    // The literal rounds to 2147483648 as a float, so 2^31 itself is caught here; the largest
    // float that passes on to the cast is 2147483520.
    if (intensity >= 2147483647.0f) return 2147483647;
    // The bound is written as a subtraction because 2147483648 does not fit an int and so cannot
    // simply be negated as one.
    if (intensity <= -2147483648.0f) return -2147483647 - 1;
    return std::int32_t(intensity);
}

// Mode 0 asks only whether the path exists, not whether it can be read; a directory passes as
// well.
bool FileExists(const WStr& path) { return _waccess(path.data(), 0) == 0; }

// What a point light's shader says about it.
struct PointLightShader {
    const char* type;
    // Selects the fields that WritePointLight reads: file alone when true; lumen, power and color
    // when false.
    bool ies;
    std::int32_t lumen;
    std::int32_t power;
    std::array<float, 3> color;
    std::string file;  // the web file of an IES light
};

// A point light as a micro triangle with an emitting material, in place.
// transform is the web's orientation of an IES light, null for none.
void WritePointLight(kovScene_api* api, const std::string& objectName, const std::string& materialName,
                     const std::array<double, 16>* transform, const PointLightShader& shader,
                     const ReplacedValues& replaced)
{
    // Reported before beginObject, so the message stands ahead of the object it names and not
    // inside it.
    if (!replaced.empty()) api->error(replaced.Text(objectName).c_str());
    api->beginObject(objectName.c_str(), true);
    if (transform) api->transform(transform->data());

    api->beginGeometry("triangles");
    float vertices[9];
    // Vertex i has i * 0.001 in all three coordinates: (0, 0, 0), (0.001, 0.001, 0.001) and
    // (0.002, 0.002, 0.002).
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c) vertices[3 * i + c] = float(i) * 0.001f;
    const std::int32_t triangle[3] = {0, 1, 2};
    // The count is in elements of the type given to param, not in floats: the nine floats are 3
    // values of kovFloat3, while the index array below is 3 single ints.
    const kovArrayValue vertexArray{vertices, 3};
    const kovArrayValue triangleArray{triangle, 3};
    api->param("vertices", kovArray + kovFloat3, &vertexArray);
    api->param("triangles", kovArray + kovInt, &triangleArray);
    api->endGeometry();

    api->beginMaterial(materialName.c_str(), true);
    api->beginShader(nullptr, shader.type);
    if (shader.ies) {
        api->param("file", kovText, shader.file.c_str());
    } else {
        api->param("lumen", kovBool, &shader.lumen);
        api->param("power", kovInt, &shader.power);
        api->param("color", kovFloat3, shader.color.data());
    }
    api->endShader();
    // The block is fetched after endShader but before endMaterial, because shaderRef has to bind
    // it as the surface shader of the material that is still open.
    ShaderBlock* block = api->currentShader();
    api->shaderRef(kovSurfaceShader, block);
    api->endMaterial();
    api->endObject();
}

}  // namespace

float GetPhotometricIntensity(LightscapeLight* light, TimeValue t)
{
    // GetIntensity needs an interval to report validity in; the result is dropped, since each call
    // asks for one time only.
    Interval valid(0, 0);
    return light->GetIntensity(t, valid);
}

WStr ResolveMapFile(Interface* ip, int kind, WStr name)
{
    // The name is tried as given first, so a full path wins over the search directories, and a
    // relative one is looked up from the current directory.
    if (FileExists(name)) return name;
    const auto type = MaxSDK::AssetManagement::AssetType(kind);
    const int count = ip->GetAssetDirCount(type);
    for (int i = 0; i < count; ++i) {
        const MCHAR* dir = ip->GetAssetDir(i, type);
        if (!dir) continue;
        WStr path(dir);
        // Both "C:\maps" and "C:\maps\" lead to "C:\maps\a.ies" for the name "a.ies".
        if (!path.EndsWith(WStr(L"\\"))) path += WStr(L"\\");
        path += name;
        if (FileExists(path)) return path;
    }
    return WStr();
}

void EulerToMatrix(std::array<double, 16>& m, const double& ax, const double& ay, const double& az)
{
    // Multiplies m by r from the right. The sums go into a separate product because every entry of
    // a row still needs the old values of that row in m.
    auto multiply = [&m](const double(&r)[16]) {
        std::array<double, 16> product{};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                double sum = 0.0;
                for (int k = 0; k < 4; ++k) sum += m[size_t(4 * i + k)] * r[4 * k + j];
                product[size_t(4 * i + j)] = sum;
            }
        m = product;
    };
    const double cx = std::cos(ax), sx = std::sin(ax);
    // Row 1 is the image of the y axis: for ax of 90 degrees it is (0, 0, 1), so y turns to z.
    // With row vectors the x rotation acts first, then y, then z; swapping the multiply calls
    // changes the result.
    const double rx[16] = {1, 0, 0, 0, 0, cx, sx, 0, 0, -sx, cx, 0, 0, 0, 0, 1};
    multiply(rx);
    const double cy = std::cos(ay), sy = std::sin(ay);
    const double ry[16] = {cy, 0, -sy, 0, 0, 1, 0, 0, sy, 0, cy, 0, 0, 0, 0, 1};
    multiply(ry);
    const double cz = std::cos(az), sz = std::sin(az);
    const double rz[16] = {cz, sz, 0, 0, -sz, cz, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    multiply(rz);
}

// exportOptions must not be null: ConvertLight and IsSkyLight read through it without a test.
LightConverter::LightConverter(std::shared_ptr<Kov::Options> exportOptions, Interface* host)
    : options(std::move(exportOptions)), ip(host), lightCounter(0)
{
}

std::array<float, 3> LightConverter::KelvinToRgb(LightscapeLight* light, TimeValue time)
{
    Interval valid(0, 0);
    return TemperatureToRgb(light->GetKelvin(time, valid));
}

void LightConverter::ConvertLight(INode* node, kov::kovSceneapi_oo& writer, TimeValue time)
{
    kovScene_api* api = writer.api();
    Object* obj = node->EvalWorldState(time, TRUE).obj;
    const std::string objectName = WideToNarrow(node->GetName());
    // The number keeps the materials of equally named nodes apart: two nodes "Lamp" met at counter
    // 4 and 5 get "Lamp4" and "Lamp5".
    const std::string materialName = objectName + std::to_string(lightCounter);
    ++lightCounter;
    // The kind of a node is decided at time 0; at the export time the node
    // may show no light at all.
    if (!obj || obj->SuperClassID() != LIGHT_CLASS_ID) return;

    if (obj->ClassID() == kPhotometricLightClass) {
        // Returning here also keeps a photometric light from reaching the standard light tests
        // below when the option is off.
        if (!options->photometricLights) return;
        LightscapeLight* light = static_cast<LightscapeLight*>(obj);
        switch (light->Type()) {
            case kPointLight:
            case kTargetPointLight:
                // Only the two point types go on past the switch; the shaped types are handed over
                // whole, and an unlisted type writes nothing.
                break;
            case kAreaLight:
            case kTargetAreaLight:
                ConvertAreaLight(light, writer, time, objectName, materialName);
                return;
            case kSphereLight:
                ConvertSphereLight(light, writer, time, objectName, materialName);
                return;
            case kCylinderLight:
                ConvertCylinderLight(light, writer, time, objectName, materialName);
                return;
            default:
                return;
        }

        // An IES light needs a web distribution and a web file that is found.
        IParamBlock2* web = light->GetParamBlockByID(kWebBlock);
        // Stays empty unless the distribution, the extension and the file search all succeed; an
        // empty path makes the light a plain point light below instead of dropping it.
        WStr webPath;
        if (light->GetDistribution() == kWebDistribution && web) {
            const MCHAR* fileName = web->GetStr(kWebFileName, 0);
            // The false makes the comparison ignore case, so "LAMP.IES" is accepted too.
            if (fileName && WStr(fileName).EndsWith(WStr(L"ies"), false)) {
                webPath = ResolveMapFile(ip, kWebFileKind, WStr(fileName));
            }
        }

        PointLightShader shader{};
        if (webPath.Length() > 0) {
            ReplacedValues replaced;
            // A rotation that is not finite would leave no finite value in
            // the web's transform: it counts as no rotation.
            auto rotation = [&](ParamID id) {
                const float degrees = web->GetFloat(id, 0);
                if (std::isfinite(degrees)) return degrees;
                replaced.Add("web rotations not finite, set to 0");
                return 0.0f;
            };
            float rotationX = rotation(kWebRotationX);
            const float rotationY = rotation(kWebRotationY);
            const float rotationZ = rotation(kWebRotationZ);
            // Added after the finite check, so an X rotation that was replaced by 0 still ends at
            // 90 degrees; a web rotation of 30 gives 120.
            rotationX += 90.0f;
            const double ax = double(rotationX) * kDegreesToRadians;
            const double ay = double(rotationY) * kDegreesToRadians;
            const double az = double(rotationZ) * kDegreesToRadians;
            // Must start as the identity, because EulerToMatrix multiplies into what it is given.
            // The result holds rotation only, with no translation.
            std::array<double, 16> transform = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            EulerToMatrix(transform, ax, ay, az);
            shader.type = "kov_ies_light";
            shader.ies = true;
            if (IsLatin1(webPath.data())) {
                // The temporary returned by ToCStr lives until the end of this statement, which is
                // long enough for the string to copy its text.
                shader.file = webPath.ToCStr().data();
            } else {
                bool utf8 = false;
                shader.file = ScenePath(webPath.data(), utf8);
                if (utf8) writer.error(NodeError(node->GetName(), Utf8PathError("web file", shader.file)));
            }
            WritePointLight(api, objectName, materialName, &transform, shader, replaced);
        } else {
            shader.type = "kov_point_light";
            // Set for photometric lights and left 0 for omni lights, whose power is the host's
            // plain intensity.
            shader.lumen = 1;
            ReplacedValues replaced;
            shader.power = TruncatedPower(GetPhotometricIntensity(light, time), replaced);
            shader.color = KelvinToRgb(light, time);
            WritePointLight(api, objectName, materialName, nullptr, shader, replaced);
        }
        return;
    }

    LightObject* light = static_cast<LightObject*>(obj);
    // Tested before the omni branch, so a recorded sky light never becomes a point light.
    if (IsSkyLight(light)) {
        RecordEnvironmentMap(node, light, &writer, time);
        return;
    }
    if (light->CanConvertToType(kOmniLightClass)) {
        GenLight* omni = static_cast<GenLight*>(light);
        // Spot and directional lights leave here and write nothing.
        if (omni->Type() != OMNI_LIGHT) return;
        PointLightShader shader{};
        shader.type = "kov_point_light";
        shader.lumen = 0;
        ReplacedValues replaced;
        Interval valid(0, 0);
        shader.power = TruncatedPower(omni->GetIntensity(time, valid), replaced);
        // The host's colour runs from 0 to 1, as the renderer takes it.
        Interval colorValid(0, 0);
        Point3 color = omni->GetRGBColor(0, colorValid);
        if (!IsFinite(color)) {
            // One bad component replaces the whole colour, so no mixture of host and default
            // values is written.
            color = Point3(1.0f, 1.0f, 1.0f);
            replaced.Add("color not finite, set to white");
        }
        shader.color = {color.x, color.y, color.z};
        WritePointLight(api, objectName, materialName, nullptr, shader, replaced);
    }
}

bool LightConverter::IsSkyLight(LightObject* light) const
{
    // With the option off no light counts as a sky light, so environmentMap stays as it was in
    // both callers.
    return options->skyLights && light->CanConvertToType(kSkyLightClass);
}

void LightConverter::FindEnvironmentMap(INode* node, TimeValue time)
{
    Object* obj = node->EvalWorldState(time, TRUE).obj;
    // A photometric light is never taken for a sky light.
    if (!obj || obj->SuperClassID() != LIGHT_CLASS_ID || obj->ClassID() == kPhotometricLightClass) return;
    LightObject* light = static_cast<LightObject*>(obj);
    // The null writer keeps the UTF-8 path message from appearing here; ConvertLight reports it
    // when it handles the same node. The light counter is not touched, so this early pass does not
    // shift material names.
    if (IsSkyLight(light)) RecordEnvironmentMap(node, light, nullptr, time);
}

void LightConverter::RecordEnvironmentMap(INode* node, LightObject* light, kov::kovSceneapi_oo* writer,
                                          TimeValue time)
{
    // The loop does not stop at the first match: if several blocks hold a usable bitmap, the last
    // one sets environmentMap.
    for (int i = 0; i < light->NumRefs(); ++i) {
        ReferenceTarget* ref = light->GetReference(i);
        if (!ref || ref->SuperClassID() != PARAMETER_BLOCK2_CLASS_ID) continue;
        IParamBlock2* block = dynamic_cast<IParamBlock2*>(ref);
        if (!block) continue;
        Texmap* map = block->GetTexmap(kSkyMap, 0);
        if (!map || map->ClassID() != kBitmapTextureClass) continue;
        BitmapTex* bitmapMap = static_cast<BitmapTex*>(map);
        Bitmap* bitmap = bitmapMap->GetBitmap(time);
        const MCHAR* mapName = bitmapMap->GetMapName();
        // A map without a loaded bitmap is skipped, which leaves the path recorded from an earlier
        // block or sky light in place.
        if (!bitmap || !mapName) continue;
        BitmapInfo info(mapName);
        TheManager->GetImageInfo(&info, mapName);
        const MaxSDK::Util::Path path = info.GetPathEx().GetResolvedAbsolutePath();
        bool utf8 = false;
        environmentMap = ScenePath(path.GetCStr(), utf8);
        if (utf8 && writer)
            writer->error(NodeError(node->GetName(), Utf8PathError("sky-light image", environmentMap)));
    }
}
