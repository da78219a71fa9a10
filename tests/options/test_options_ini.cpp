// The export options' ini file, through the Win32 profile functions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FileFailures.h"
#include "MessageBoxWatcher.h"
#include "OptionsTestSupport.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using kovtest::ScratchConfigFolder;
using kovtest::SetSwitches;
using kovtest::Switches;

namespace {

// Builds the text the test expects for one recorded profile read, so a call can be compared as a
// whole string. 260 is the size argument, in characters; the output buffer itself is left out of
// the text.
std::wstring Read(const std::wstring& section, const std::wstring& key, const std::wstring& def,
                  const std::wstring& path)
{
    return L"GetPrivateProfileStringW(\"" + section + L"\", \"" + key + L"\", \"" + def + L"\", 260, \"" +
           path + L"\")";
}

// Counterpart of Read for a recorded write. The value takes the place of the default, and there is
// no size argument.
std::wstring Write(const std::wstring& section, const std::wstring& key, const std::wstring& value,
                   const std::wstring& path)
{
    return L"WritePrivateProfileStringW(\"" + section + L"\", \"" + key + L"\", \"" + value + L"\", \"" +
           path + L"\")";
}

TEST(OptionsIni, MissingFileGivesTheDefaultsAndReadsTheTenKeysInOrder)
{
    ScratchConfigFolder folder;
    // Construction alone loads the ini: the reads checked below happen without a call to
    // LoadFromIni.
    Kov::Options options(GetCOREInterface());

    // One digit per switch, in the order the keys are read. The zeros at positions 2 and 10 are
    // GeneralCurves and Layers, the two keys whose default is "0".
    EXPECT_EQ(Switches(options), "1011111110");
    EXPECT_EQ(options.curveRadiusMultiplier, 1.0f);
    EXPECT_EQ(options.ip, GetCOREInterface());
    const std::wstring p = folder.IniPath();
    // ElementsAre fixes the number and order of the calls as well as their arguments, so adding,
    // dropping or moving a key in the load must be matched here.
    EXPECT_THAT(
        KovStandin_Calls(),
        ElementsAre(
            Read(L"Curves", L"HairAndFur", L"1", p), Read(L"Curves", L"GeneralCurves", L"0", p),
            Read(L"Lights", L"PhotometricLights", L"1", p), Read(L"Lights", L"SkyLights", L"1", p),
            Read(L"Animation", L"Bones", L"1", p), Read(L"Animation", L"TransformAnimations", L"1", p),
            Read(L"Animation", L"CameraAnimations", L"1", p), Read(L"Animation", L"Deformable", L"1", p),
            Read(L"General", L"cameras", L"1", p), Read(L"General", L"Layers", L"0", p)));
    // Loading must not create the file as a side effect.
    EXPECT_FALSE(folder.IniExists());
}

// One ini file, given as raw bytes, and the ten switch digits expected after loading it.
struct IniCase {
    const char* name;
    std::string file;
    const char* switches;  // HairAndFur ... Layers
};

class OptionsIniValues : public ::testing::TestWithParam<IniCase> {};

TEST_P(OptionsIniValues, OnlyTheValueOneSwitchesOn)
{
    ScratchConfigFolder folder;
    // The file has to be in place before the options are constructed, because the constructor
    // reads it.
    folder.WriteIni(GetParam().file);
    Kov::Options options(GetCOREInterface());
    EXPECT_EQ(Switches(options), GetParam().switches);
}

// A key that is present but not exactly "1" is off, even if its default is on: in OddValues the
// empty HairAndFur, "01" and the quoted " 1" all give 0, while the absent CameraAnimations keeps
// its 1. Keys outside their own section count as absent. NotText passes its length, 9, because the
// literal contains a zero byte that would otherwise end the string.
const IniCase kIniCases[] = {
    {"AllOff",
     "[Curves]\r\nHairAndFur=0\r\nGeneralCurves=0\r\n[Lights]\r\nPhotometricLights=0\r\n"
     "SkyLights=0\r\n[Animation]\r\nBones=0\r\nTransformAnimations=0\r\nCameraAnimations=0\r\n"
     "Deformable=0\r\n[General]\r\ncameras=0\r\nLayers=0\r\n",
     "0000000000"},
    {"DefaultOffKeysOn", "[Curves]\r\nGeneralCurves=1\r\n[General]\r\nLayers=1\r\n", "1111111111"},
    {"WordTrue", "[Curves]\r\nHairAndFur=true\r\n", "0011111110"},
    {"OddValues",
     "[Curves]\r\nHairAndFur=\r\nGeneralCurves=11\r\n[Lights]\r\nPhotometricLights=\" 1\"\r\n"
     "SkyLights=-1\r\n[Animation]\r\nBones=yes\r\nTransformAnimations=01\r\n",
     "0000001110"},
    {"KeysInTheWrongSection", "[General]\r\nHairAndFur=0\r\n[Curves]\r\ncameras=0\r\nLayers=1\r\n",
     "1011111110"},
    {"NoSections", "HairAndFur=0\r\nLayers=1\r\n", "1011111110"},
    {"LongValue", "[Curves]\r\nHairAndFur=1" + std::string(5000, '1') + "\r\n", "0011111110"},
    {"LongLinesAround",
     std::string(6000, 'x') + "\r\n[Lights]\r\nSkyLights=0\r\n" + std::string(6000, ';') +
         "\r\n[General]\r\nLayers=1\r\n",
     "1010111111"},
    {"NotText", std::string("\x01\x02\x7f\x80\x00\xfe\r\n\x1a", 9), "1011111110"},
};

// The case name becomes part of the test name, so it must be unique and limited to characters
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Files, OptionsIniValues, ::testing::ValuesIn(kIniCases),
                         [](const ::testing::TestParamInfo<IniCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(OptionsIni, SaveWritesAllTenKeysInFourSectionsAndReadsBack)
{
    ScratchConfigFolder folder;
    Kov::Options options(GetCOREInterface());
    SetSwitches(options, "0110100101");
    // Drops the ten reads made by the constructor, leaving only the writes of the save to compare.
    KovStandin_ClearCalls();

    EXPECT_TRUE(options.SaveToIni());

    const std::wstring p = folder.IniPath();
    EXPECT_THAT(
        KovStandin_Calls(),
        ElementsAre(
            Write(L"Curves", L"HairAndFur", L"0", p), Write(L"Curves", L"GeneralCurves", L"1", p),
            Write(L"Lights", L"PhotometricLights", L"1", p), Write(L"Lights", L"SkyLights", L"0", p),
            Write(L"Animation", L"Bones", L"1", p), Write(L"Animation", L"TransformAnimations", L"0", p),
            Write(L"Animation", L"CameraAnimations", L"0", p), Write(L"Animation", L"Deformable", L"1", p),
            Write(L"General", L"cameras", L"0", p), Write(L"General", L"Layers", L"1", p)));

    wchar_t sections[256] = {};
    // The names come back separated by zeros, and n leaves out the final terminator: 7 + 7 + 10 +
    // 8 = 32. Both strings below are built with a length because a plain conversion would stop
    // after "Curves".
    const DWORD n = GetPrivateProfileSectionNamesW(sections, 256, p.c_str());
    EXPECT_EQ(std::wstring(sections, n), std::wstring(L"Curves\0Lights\0Animation\0General\0", 32));
    EXPECT_EQ(folder.IniValue(L"Curves", L"HairAndFur"), L"0");
    EXPECT_EQ(folder.IniValue(L"Curves", L"GeneralCurves"), L"1");
    EXPECT_EQ(folder.IniValue(L"Lights", L"PhotometricLights"), L"1");
    EXPECT_EQ(folder.IniValue(L"Lights", L"SkyLights"), L"0");
    EXPECT_EQ(folder.IniValue(L"Animation", L"Bones"), L"1");
    EXPECT_EQ(folder.IniValue(L"Animation", L"TransformAnimations"), L"0");
    EXPECT_EQ(folder.IniValue(L"Animation", L"CameraAnimations"), L"0");
    EXPECT_EQ(folder.IniValue(L"Animation", L"Deformable"), L"1");
    EXPECT_EQ(folder.IniValue(L"General", L"cameras"), L"0");
    EXPECT_EQ(folder.IniValue(L"General", L"Layers"), L"1");

    // A new start of the plug-in reads back what was saved; saving again
    // overwrites the keys in place.
    Kov::Options again(GetCOREInterface());
    EXPECT_EQ(Switches(again), "0110100101");
    // The exact complement of the first pattern, so each of the ten keys has to change and a stale
    // value would show.
    SetSwitches(again, "1001011010");
    again.SaveToIni();
    EXPECT_EQ(Switches(Kov::Options(GetCOREInterface())), "1001011010");
    // Still 32 characters: the second save added no further section.
    EXPECT_EQ(GetPrivateProfileSectionNamesW(sections, 256, p.c_str()), 32u);
}

// A configuration folder as the host reports it, and the full ini path that must result.
struct PathCase {
    const char* name;
    std::wstring folder;
    std::wstring path;
};

class OptionsIniPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(OptionsIniPath, FolderSeparatorAndFileName)
{
    KovStandin_Reset();
    // Set before construction, since the constructor already asks for the path.
    KovStandin_SetDir(APP_PLUGCFG_DIR, GetParam().folder.c_str());
    Kov::Options options(GetCOREInterface());
    const auto calls = KovStandin_Calls();
    // Stops the test here if the count is wrong, so that calls[0] is never taken from an empty
    // list.
    ASSERT_EQ(calls.size(), 10u);
    EXPECT_EQ(calls[0], Read(L"Curves", L"HairAndFur", L"1", GetParam().path));
}

// A backslash is added unless the folder is empty or already ends in one; a forward slash does not
// count as a separator. LongestWithBackslash reaches the same limit with 241 units, as it needs no
// added separator: 241 + 18 + 1 = 260.
const PathCase kPathCases[] = {
    {"PlainFolder", L"C:\\plugcfg", L"C:\\plugcfg\\tessaroexport7.ini"},
    {"TrailingBackslash", L"C:\\plugcfg\\", L"C:\\plugcfg\\tessaroexport7.ini"},
    {"ForwardSlashGetsABackslash", L"C:/plugcfg/", L"C:/plugcfg/\\tessaroexport7.ini"},
    {"EmptyFolder", L"", L"tessaroexport7.ini"},
    // 240 units + separator + 18 + terminator = 260: just fits.
    {"LongestFolderThatFits", L"C:\\" + std::wstring(237, L'a'),
     L"C:\\" + std::wstring(237, L'a') + L"\\tessaroexport7.ini"},
    {"LongestWithBackslash", L"C:\\" + std::wstring(237, L'a') + L"\\",
     L"C:\\" + std::wstring(237, L'a') + L"\\tessaroexport7.ini"},
};

INSTANTIATE_TEST_SUITE_P(Folders, OptionsIniPath, ::testing::ValuesIn(kPathCases),
                         [](const ::testing::TestParamInfo<PathCase>& info) {
                             return std::string(info.param.name);
                         });

// A folder too long for the 260-unit path is not cut (that would name
// another file): nothing is read or written, the switches stay as they are,
// and the failed save is told with the system's reason.
TEST(OptionsIni, FolderTooLongForThePathReadsAndWritesNothing)
{
    // The first two folders miss by a single unit, without and with their own backslash: 241 + 1 +
    // 18 + 1 = 261 and 242 + 18 + 1 = 261. The third is far beyond the limit.
    for (const std::wstring& folder :
         {L"C:\\" + std::wstring(238, L'a'), L"C:\\" + std::wstring(239, L'a') + L"\\",
          L"C:\\" + std::wstring(5000, L'a')}) {
        SCOPED_TRACE(folder.size());
        KovStandin_Reset();
        KovStandin_SetDir(APP_PLUGCFG_DIR, folder.c_str());
        Kov::Options options(GetCOREInterface());
        EXPECT_EQ(Switches(options), "1011111110");
        // Differs from the defaults, so a failed load that reset the switches would be noticed
        // below.
        SetSwitches(options, "0000000001");
        EXPECT_FALSE(options.LoadFromIni());
        // Created just before the save, so the single box expected below belongs to the save and
        // not to the load.
        kovtest::MessageBoxWatcher boxes;
        EXPECT_FALSE(options.SaveToIni());
        EXPECT_EQ(Switches(options), "0000000001");
        // Nothing was cleared since the reset, so this covers the constructor, the load and the
        // save together.
        EXPECT_THAT(KovStandin_Calls(), IsEmpty());
        ASSERT_EQ(boxes.shown.size(), 1u);
        // The message names the full path that was too long, with the separator added only where
        // the folder lacks one.
        EXPECT_EQ(boxes.shown[0].text,
                  L"The settings could not be saved to \"" + folder + (folder.back() == L'\\' ? L"" : L"\\") +
                      L"tessaroexport7.ini\":\n" + kovtest::SystemErrorTextW(ERROR_FILENAME_EXCED_RANGE));
    }
}

}  // namespace
