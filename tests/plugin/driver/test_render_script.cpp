// The Python render script of "Export Animation ": its text, its file name,
// and paths that must not change what the script does.
#include "RenderScript.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "FileFailures.h"
#include "ZevOutput.h"

namespace {

// Reads a file by its wide name, byte for byte; empty when it cannot be read.
std::string ReadWide(const std::wstring& path)
{
    std::string bytes;
    if (FILE* file = _wfopen(path.c_str(), L"rb")) {
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, n);
        std::fclose(file);
    }
    return bytes;
}

// A script that must be written.
void Write(const std::string& base, int frames)
{
    std::string reason;
    EXPECT_TRUE(WriteRenderScript(base, frames, reason)) << reason;
}

class RenderScript : public testing::Test {
protected:
    void SetUp() override
    {
        CreateDirectoryW(L"render_script", nullptr);
        CreateDirectoryW(L"render_script\\new", nullptr);
    }
};

const char kScript[] =
    "# -*- coding: utf-8 -*-\r\n"
    "import os\r\n"
    "\r\n"
    "\r\n"
    "def cleanExt(ext):\r\n"
    "    while ext.startswith(\".\"):\r\n"
    "        ext = ext[1:]\r\n"
    "    return ext\r\n"
    "\r\n"
    "\r\n"
    "def main():\r\n"
    "    values = [\r\n"
    "        (\"oext\", kov.DIALOG_TEXT, \"Output image format:\", \"png\"),\r\n"
    "        (\"width\", kov.DIALOG_INTEGER, \"Render width:\", 500, (1, 10000)),\r\n"
    "        (\"height\", kov.DIALOG_INTEGER, \"Render height:\", 500, (1, 10000)),\r\n"
    "        (\"max_samples\", kov.DIALOG_INTEGER, \"Max Render Samples:\", 32, (0, 10000)),\r\n"
    "        (\"max_time\", kov.DIALOG_INTEGER, \"Max Render Time (Seconds):\", 0, (0, 100000)),\r\n"
    "        (\"cam\", kov.DIALOG_TEXT, \"Use camera. Leave blank for current:\", kov.getCamera()),\r\n"
    "    ]\r\n"
    "    result = kov.getInputDialog(title=\"Render 3ds max frames\", desc=\"\", values=values)\r\n"
    "    if not result:\r\n"
    "        return\r\n"
    "\r\n"
    "    if result[\"oext\"] == \"\":\r\n"
    "        raise Exception(\"Output extension cannot be empty!\")\r\n"
    "    ext = cleanExt(result[\"oext\"])\r\n"
    "\r\n"
    "    max_samples = result[\"max_samples\"]\r\n"
    "    max_time = result[\"max_time\"]\r\n"
    "    if (max_samples == 0 and max_time == 0) or (max_samples != 0 and max_time != 0):\r\n"
    "        raise Exception(\"Use either max samples or max time!\")\r\n"
    "\r\n"
    "    first_frame = 1\r\n"
    "    last_frame = 3\r\n"
    "    cam = result[\"cam\"]\r\n"
    "\r\n"
    "    import_options = kov.getImportOptions()\r\n"
    "    import_options.adjust_camera_look_at = False\r\n"
    "    import_options.adjust_environment = False\r\n"
    "    import_options.import_type = 1\r\n"
    "    import_options.merge = True\r\n"
    "    import_options.camera_import = True\r\n"
    "    import_options.new_import = False\r\n"
    "\r\n"
    "    render_options = kov.getRenderOptions()\r\n"
    "    render_options.setAddToQueue(True)\r\n"
    "    if max_samples > 0:\r\n"
    "        render_options.setMaxSamplesRendering(max_samples)\r\n"
    "    if max_time > 0:\r\n"
    "        render_options.setMaxTimeRendering(max_time)\r\n"
    "\r\n"
    "    for i in range(first_frame, last_frame + 1):\r\n"
    "        import_path = u\"render_script/shot\" + str(i).zfill(4) + \".zev\"\r\n"
    "        print(\"Importing {}\".format(import_path))\r\n"
    "        if not kov.importFile(import_path, False, True, import_options):\r\n"
    "            raise Exception(\"Error in import! User cancelled?\")\r\n"
    "        if cam != \"\":\r\n"
    "            kov.setCamera(cam)\r\n"
    "        kov.setAnimationFrame(i)\r\n"
    "        image_path = u\"render_script/shot\" + str(i).zfill(5) + \".\" + ext\r\n"
    "        print(\"Rendering {}\".format(image_path))\r\n"
    "        if not kov.renderImage(image_path, result[\"width\"], result[\"height\"], render_options):\r\n"
    "            raise Exception(\"Error in Render! User cancelled?\")\r\n"
    "\r\n"
    "\r\n"
    "main()\r\n";

// The script file is named from the base with its backslashes; inside, the
// path has slashes. An existing script is overwritten, not appended to.
TEST_F(RenderScript, WholeScriptOverwritesAnOldOne)
{
    {
        FILE* old = std::fopen("render_script\\shot.py", "wb");
        ASSERT_NE(old, nullptr);
        std::fputs("an older and much longer script than the one that replaces it, surely", old);
        std::fclose(old);
    }
    Write("render_script\\shot", 3);
    EXPECT_BYTES(kScript, kovtest::readFile("render_script\\shot.py"));
}

// The frame count is the script's last frame: 0 imports nothing, 100 the
// files 0001 to 0100.
TEST_F(RenderScript, LastFrameIsTheFrameCount)
{
    for (int frames : {0, 100}) {
        Write("render_script\\count", frames);
        const std::string script = kovtest::readFile("render_script\\count.py");
        EXPECT_NE(script.find("    first_frame = 1\r\n    last_frame = " + std::to_string(frames) + "\r\n"),
                  std::string::npos)
            << frames;
    }
}

// Paths that would break a naive script (those that Windows allows in file
// names): each stands as a Python literal in both places, and the file is
// made under the path's own (wide) name.
TEST_F(RenderScript, HostilePathsStayLiterals)
{
    struct Case {
        const char* what;
        std::wstring folder;  // made first, under render_script
        std::string base;     // UTF-8
        std::string literal;  // as it stands in the script
    };
    const Case cases[] = {
        {"apostrophes", L"render_script", "render_script\\it's ''' x", "u\"render_script/it's ''' x\""},
        {"backslash sequences", L"render_script\\new\\x41", "render_script\\new\\x41\\u00e9",
         "u\"render_script/new/x41/u00e9\""},
        {"non-ASCII", L"render_script\\\u00d1and\u00fa",
         "render_script\\\xc3\x91"
         "and\xc3\xba\\\xe6\x97\xa5\xe6\x9c\xac",
         "u\"render_script/\xc3\x91"
         "and\xc3\xba/\xe6\x97\xa5\xe6\x9c\xac\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CreateDirectoryW(c.folder.c_str(), nullptr);
        const std::wstring wideBase = [&] {
            std::wstring w(c.base.size(), L'\0');
            w.resize(size_t(
                MultiByteToWideChar(CP_UTF8, 0, c.base.data(), int(c.base.size()), &w[0], int(w.size()))));
            return w;
        }();
        DeleteFileW((wideBase + L".py").c_str());
        Write(c.base, 2);
        const std::string script = ReadWide(wideBase + L".py");
        EXPECT_NE(script.find("        import_path = " + c.literal + " + str(i).zfill(4) + \".zev\"\r\n"),
                  std::string::npos)
            << kovtest::Escaped(script);
        EXPECT_NE(script.find("        image_path = " + c.literal + " + str(i).zfill(5) + \".\" + ext\r\n"),
                  std::string::npos);
    }
}

TEST(PythonStringLiteral, EscapesWhatWouldEndOrBendTheLiteral)
{
    struct Case {
        std::string text;
        std::string literal;
    };
    const Case cases[] = {
        {"", "u\"\""},
        {"C:/plain path/x_1.zev", "u\"C:/plain path/x_1.zev\""},
        {"a\"b", "u\"a\\\"b\""},
        {"a\\nb", "u\"a\\\\nb\""},
        {"line\nfeed\rtab\t\x7f", "u\"line\\x0afeed\\x0dtab\\x09\\x7f\""},
        // Well-formed UTF-8 of two, three and four bytes stays as it is.
        {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "u\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
        // No UTF-8: a stray continuation byte, a cut sequence, an overlong
        // slash, an encoded surrogate and a byte that never starts one.
        {"\x80x\xe2\x82", "u\"\\x80x\\xe2\\x82\""},
        {"\xc0\xaf", "u\"\\xc0\\xaf\""},
        {"\xed\xa0\x80", "u\"\\xed\\xa0\\x80\""},
        {"\xff", "u\"\\xff\""},
    };
    for (const Case& c : cases)
        EXPECT_BYTES(c.literal, PythonStringLiteral(c.text)) << kovtest::Escaped(c.text);
}

// A script that cannot be created answers false with the reason: the
// system's for a missing folder and for a folder in the script's place, a
// word of its own for a name that is no UTF-8.
TEST_F(RenderScript, UnopenableFileGivesTheReason)
{
    CreateDirectoryW(L"render_script\\taken.py", nullptr);
    const struct {
        const char* base;
        DWORD error;  // 0: any text
    } cases[] = {
        {"render_script\\no such folder\\shot", ERROR_PATH_NOT_FOUND},
        {"render_script\\taken", ERROR_ACCESS_DENIED},
        {"render_script\\bad \xff\xfe", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        std::string reason;
        EXPECT_NO_THROW(EXPECT_FALSE(WriteRenderScript(c.base, 3, reason)));
        if (c.error)
            EXPECT_EQ(reason, kovtest::SystemErrorText(c.error));
        else
            EXPECT_FALSE(reason.empty());
    }
    EXPECT_EQ(GetFileAttributesW(L"render_script\\no such folder\\shot.py"), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
