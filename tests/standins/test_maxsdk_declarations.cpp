// Declarations of the host SDK stand-in that must be as the SDK has them,
// not more lenient: code that compiles against the stand-in must compile
// against the SDK. Most checks are made by the compiler.

// maxversion.h alone: the host's version, which the resource compiler reads;
// the numbers a plug-in reports to the host come from plugapi.h.
#include <maxversion.h>
#if defined(MAX_RELEASE) || defined(MAX_API_NUM) || defined(VERSION_3DSMAX)
#error "MAX_RELEASE, MAX_API_NUM and VERSION_3DSMAX belong to plugapi.h"
#endif
const int kVersionMajor = MAX_VERSION_MAJOR;
const int kProductYear = MAX_PRODUCT_YEAR_NUMBER;

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

#include <ISceneEventManager.h>
#include <Path.h>
#include <bitmap.h>
#include <custattrib.h>
#include <gup.h>
#include <imtl.h>
#include <max.h>
#include <maxapi.h>
#include <maxscript/maxscript.h>
#include <mesh.h>
#include <plugapi.h>

#include "kov_standin_material.h"

// The scene-event key exists only as a nested type: this declaration would
// clash with a global one.
struct CallbackKey;

namespace {

// ---- a plug-in object that does not free itself

struct BareGup : GUP {
    // Start and Stop get bodies and DeleteThis is left out on purpose, so whether the class is
    // abstract shows whether GUP itself supplies one.
    DWORD Start() override { return 0; }
    void Stop() override {}
};
// Comparing the two truth values checks both directions: abstract from 24000 on, and not abstract
// below it.
static_assert(std::is_abstract<BareGup>::value == (MAX_RELEASE >= 24000),
              "GUP::DeleteThis is pure in 2022 and has a body before");

// ---- the scene-event key

static_assert(std::is_same<ISceneEventManager::CallbackKey, DWORD>::value, "the key is a DWORD");
// The same key reached through the other class name; both have to be the identical type, not just
// convertible.
static_assert(std::is_same<SceneEventNamespace::CallbackKey, DWORD>::value, "the key is a DWORD");

// ---- members that are callable only on a non-const object

template <class T, class = void>
struct MatIdOnConst : std::false_type {
};
// Chosen only if the call compiles on a const object. A non-const member makes the substitution
// fail, which is no error, and the false primary template is used.
template <class T>
struct MatIdOnConst<T, decltype(void(std::declval<const T&>().getMatID()))> : std::true_type {
};
template <class T, class = void>
struct SmGroupOnConst : std::false_type {
};
template <class T>
struct SmGroupOnConst<T, decltype(void(std::declval<const T&>().getSmGroup()))> : std::true_type {
};

// These traits would also be false if the members did not exist. The two checks below rule that
// out by making the same calls on a non-const Face and fixing the result types.
static_assert(!MatIdOnConst<Face>::value && !SmGroupOnConst<Face>::value,
              "Face::getMatID and Face::getSmGroup are not const");
static_assert(std::is_same<decltype(std::declval<Face&>().getMatID()), MtlID>::value, "");
static_assert(std::is_same<decltype(std::declval<Face&>().getSmGroup()), DWORD>::value, "");

// ---- global names of the SDK

// Defined at global scope as in the SDK, so that a plug-in type of one of
// these names is a redefinition at global scope, and ambiguous wherever it
// is used outside the unnamed namespace that holds it.
template <class... T>
constexpr bool DefinedClasses()
{
    return (... && (std::is_class<T>::value && sizeof(T) > 0));
}
static_assert(DefinedClasses<::Edge, ::Point2, ::Point4, ::IPoint2, ::IPoint3, ::Quat, ::AngAxis, ::AColor,
                             ::BitArray>(),
              "the SDK's global classes are defined");

// ---- mesh counts through the getters every release has

static_assert(std::is_same<decltype(&Mesh::getNumVerts), int (Mesh::*)() const>::value, "");
static_assert(std::is_same<decltype(&Mesh::getNumFaces), int (Mesh::*)() const>::value, "");
static_assert(std::is_same<decltype(&Mesh::getNumMapVerts), int (Mesh::*)(int) const>::value, "");
static_assert(std::is_same<decltype(&MeshMap::getNumVerts), int (MeshMap::*)() const>::value, "");
static_assert(std::is_same<decltype(&MeshMap::getNumFaces), int (MeshMap::*)() const>::value, "");

// ---- asset folders and image files

static_assert(MaxSDK::AssetManagement::kPhotometricAsset == 3, "web files are photometric assets");
// Comparing member pointer types demands the exact signature: a const qualifier or a different
// parameter type fails, even where ordinary calls would still compile.
static_assert(std::is_same<decltype(&Interface::GetAssetDirCount),
                           int (Interface::*)(MaxSDK::AssetManagement::AssetType)>::value,
              "");
// The index comes first here and the asset type second.
static_assert(std::is_same<decltype(&Interface::GetAssetDir),
                           const MCHAR* (Interface::*)(int, MaxSDK::AssetManagement::AssetType)>::value,
              "");

template <class T, class = void>
struct HasImageInfo : std::false_type {
};
// Tries the call with the description as the only argument, the form that Bitmap must not offer.
template <class T>
struct HasImageInfo<T, decltype(void(std::declval<T&>().GetImageInfo(std::declval<BitmapInfo*>())))>
    : std::true_type {
};
static_assert(!HasImageInfo<Bitmap>::value, "a bitmap does not describe its file; the manager does");
static_assert(std::is_same<decltype(&BitmapManager::GetImageInfo),
                           BMMRES (BitmapManager::*)(BitmapInfo*, const MCHAR*)>::value,
              "");
// With success at 0, a result used directly as a condition is true on failure, so callers have to
// compare it.
static_assert(BMMRES_SUCCESS == 0, "success is 0");

// decltype keeps the reference, so a version returning a copy would fail, as would one that cannot
// be called on a const path.
static_assert(std::is_same<decltype(std::declval<const MaxSDK::Util::Path&>().GetResolvedAbsolutePath()),
                           const MaxSDK::Util::Path&>::value,
              "");

// ---- the releases' forms of names and scripts

template <class T, class = void>
struct OneArgumentSlotName : std::false_type {
};
// True when one argument is enough, so a second parameter with a default value would count too.
// The check below thereby also keeps such a default out of the newer form.
template <class T>
struct OneArgumentSlotName<T, decltype(void(std::declval<T&>().GetSubTexmapSlotName(0)))> : std::true_type {
};
template <class T, class = void>
struct NoArgumentName : std::false_type {
};
template <class T>
struct NoArgumentName<T, decltype(void(std::declval<T&>().GetName()))> : std::true_type {
};
static_assert(OneArgumentSlotName<MtlBase>::value == (MAX_RELEASE < 24000),
              "from 2022 on the slot name is asked for with the localised flag");
static_assert(NoArgumentName<CustAttrib>::value == (MAX_RELEASE < 24000),
              "from 2022 on the attribute name is asked for with the localised flag");

#if MAX_RELEASE >= 24000
// The casts allow for a scoped enumeration, which does not convert to int by itself.
static_assert(int(MAXScript::ScriptSource::NotSpecified) == 0 &&
                  int(MAXScript::ScriptSource::Embedded) == 1 &&
                  int(MAXScript::ScriptSource::NonEmbedded) == 2 &&
                  int(MAXScript::ScriptSource::Dynamic) == 3,
              "the SDK's order of script sources");
#endif

// The host's version is its release number in thousands, its product year
// the release's name.
TEST(MaxVersion, VersionHeaderNamesTheHostRelease)
{
    EXPECT_EQ(kProductYear, KOV_MAXSDK_RELEASE);
    EXPECT_EQ(kVersionMajor, (KOV_EXPECTED_VERSION_WORD >> 16) / 1000);
    EXPECT_EQ(MAX_VERSION_MINOR, 0);
    EXPECT_EQ(MAX_VERSION_POINT, 0);
}

TEST(BitmapManager, ImageInfoOfTheFileALoadedBitmapCameFrom)
{
    KovStandin_ClearMaterials();
    KovStandin_AddBitmapTex(L"Loaded", L"C:\\maps\\wood.png", 1);
    Texmap* unknown = KovStandin_AddBitmapTex(L"Unknown", L"C:\\maps\\gone.png", 1);
    // The file stays in the list but its query must now fail. That makes two kinds of failure
    // below: gone.png is listed in this state, never.png was never added.
    KovStandin_SetBitmapState(unknown, 2);

    // The starting name differs from every path used, so a description that was filled in can be
    // told from one left alone.
    BitmapInfo info(L"before");
    EXPECT_EQ(TheManager->GetImageInfo(&info, L"C:\\maps\\wood.png"), BMMRES_SUCCESS);
    EXPECT_STREQ(info.Name(), L"C:\\maps\\wood.png");
    // Failures leave the description alone.
    BitmapInfo other(L"before");
    EXPECT_NE(TheManager->GetImageInfo(&other, L"C:\\maps\\gone.png"), BMMRES_SUCCESS);
    EXPECT_NE(TheManager->GetImageInfo(&other, L"C:\\maps\\never.png"), BMMRES_SUCCESS);
    EXPECT_STREQ(other.Name(), L"before");
    // The materials are shared state, so they are cleared at the end as well as at the start.
    KovStandin_ClearMaterials();
}

TEST(Mesh, ACopyHasNoSpecifiedNormals)
{
    Mesh mesh;
    mesh.setNumVerts(3);
    mesh.setNumFaces(1);
    mesh.faces[0].setVerts(0, 1, 2);
    mesh.SpecifyNormals();
    // Without normals in the source, their absence from the copy would prove nothing, so the test
    // stops here if there are none.
    ASSERT_NE(mesh.GetSpecifiedNormals(), nullptr);

    Mesh copy(mesh);
    EXPECT_EQ(copy.getNumFaces(), 1);
    EXPECT_EQ(copy.GetSpecifiedNormals(), nullptr);
    Mesh assigned;
    // The target gets normals of its own first: assignment has to remove those too, not merely
    // skip the source's.
    assigned.SpecifyNormals();
    assigned = mesh;
    EXPECT_EQ(assigned.GetSpecifiedNormals(), nullptr);
}

}  // namespace
