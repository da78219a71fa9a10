/*
 * Generates a Python script that imports a numbered series of scene files and renders each to an
 * image. WriteRenderScript uses the base path in two forms: WidePath makes the UTF-16 name that
 * opens the file, and PythonStringLiteral makes the quoted text placed inside the script, asking
 * Utf8SequenceLength which bytes may stay as they are. The script is assembled in memory and then
 * written with one call. A failure comes back as false with its text in reason.
 */
#include "RenderScript.h"

#include <windows.h>

#include <cstdio>
#include <sstream>

#include "SystemError.h"

namespace {

// UTF-8 as UTF-16 for the runtime's wide file functions; false for text
// that is no UTF-8.
bool WidePath(const std::string& text, std::wstring& wide)
{
    // This first call only measures. The length is passed explicitly, so no terminator is counted
    // or written.
    const int length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0);
    // Zero means malformed UTF-8 or an empty text, as the function rejects a source length of 0.
    if (length <= 0) return false;
    wide.assign(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), &wide[0], length);
    return true;
}

// Length of the well-formed UTF-8 sequence at text[i] (2 to 4), or 0 when
// the bytes there are none: a stray continuation byte, a truncated sequence,
// an overlong form, a surrogate or a code point above U+10FFFF.
size_t Utf8SequenceLength(const std::string& text, size_t i)
{
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    unsigned long codePoint = 0;
    // 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only start overlong forms, so
    // two-byte leads begin at 0xC2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07u;
    } else {
        return 0;
    }
    // Must come before the loop, which reads up to text[i + length - 1].
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    // The lead byte alone does not rule these out: E0 80 80 decodes to 0 and ED A0 80 to 0xD800.
    if (length == 3 && (codePoint < 0x800 || (codePoint >= 0xD800 && codePoint <= 0xDFFF))) return 0;
    // Likewise F0 80 80 80 decodes to 0 and F4 90 80 80 to 0x110000.
    if (length == 4 && (codePoint < 0x10000 || codePoint > 0x10FFFF)) return 0;
    return length;
}

}  // namespace

// The result includes the u prefix and both quotes, so it can be inserted wherever Python expects
// an expression. Empty text gives u"".
std::string PythonStringLiteral(const std::string& text)
{
    std::string literal = "u\"";
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Unescaped, a quote would end the literal and a backslash would start an escape.
        if (c == '\\' || c == '"') {
            literal += '\\';
            literal += char(c);
            ++i;
        } else if (c >= 0x20 && c < 0x7F) {
            literal += char(c);
            ++i;
        } else if (const size_t length = c >= 0x80 ? Utf8SequenceLength(text, i) : 0) {
            // Copied raw, which relies on the utf-8 coding line at the top of the script.
            literal.append(text, i, length);
            i += length;
        } else {
            // Control characters, 0x7F and malformed bytes end here; a line feed becomes \x0a,
            // keeping the literal on one line. Four characters and the terminator fit the buffer.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", unsigned(c));
            literal += escaped;
            ++i;
        }
    }
    literal += '"';
    return literal;
}

// base has no extension: the script adds its own endings to it. frames is the last frame number,
// counted from 1; with 0 or less the script's loop does nothing. reason is set only when the
// result is false.
bool WriteRenderScript(std::string base, int frames, std::string& reason)
{
    // Only the path inside the script gets forward slashes; the file is opened with base as given.
    // Replacing single bytes is sound because 0x5C never occurs within a multi-byte UTF-8
    // sequence.
    std::string slashPath = base;
    for (char& c : slashPath) {
        if (c == '\\') c = '/';
    }
    // Already quoted, so the script text below adds no quotes around it. For base C:\out\a, frame
    // 1 is imported from C:/out/a0001.zev and, with png chosen, rendered to C:/out/a00001.png:
    // four digits for scenes, five for images.
    const std::string path = PythonStringLiteral(slashPath);

    // A base that is no UTF-8 names no file: that, too, is a script that
    // cannot be opened.
    std::wstring file;
    if (!WidePath(base + ".py", file)) {
        reason = kov::systemErrorText(ERROR_INVALID_NAME);
        return false;
    }
    // Text mode: the system's line ends (CR LF on Windows).
    kov::clearFileErrors();
    // An existing script of the same name is replaced.
    std::FILE* out = _wfopen(file.c_str(), L"w");
    if (!out) {
        reason = kov::lastFileError();
        return false;
    }

    std::ostringstream script;
    script
        << "# -*- coding: utf-8 -*-\n"
           "import os\n"
           "\n"
           "\n"
           "def cleanExt(ext):\n"
           "    while ext.startswith(\".\"):\n"
           "        ext = ext[1:]\n"
           "    return ext\n"
           "\n"
           "\n"
           "def main():\n"
           "    values = [\n"
           "        (\"oext\", kov.DIALOG_TEXT, \"Output image format:\", \"png\"),\n"
           "        (\"width\", kov.DIALOG_INTEGER, \"Render width:\", 500, (1, 10000)),\n"
           "        (\"height\", kov.DIALOG_INTEGER, \"Render height:\", 500, (1, 10000)),\n"
           "        (\"max_samples\", kov.DIALOG_INTEGER, \"Max Render Samples:\", 32, (0, 10000)),\n"
           "        (\"max_time\", kov.DIALOG_INTEGER, \"Max Render Time (Seconds):\", 0, (0, 100000)),\n"
           "        (\"cam\", kov.DIALOG_TEXT, \"Use camera. Leave blank for current:\", kov.getCamera()),\n"
           "    ]\n"
           "    result = kov.getInputDialog(title=\"Render 3ds max frames\", desc=\"\", values=values)\n"
           "    if not result:\n"
           "        return\n"
           "\n"
           "    if result[\"oext\"] == \"\":\n"
           "        raise Exception(\"Output extension cannot be empty!\")\n"
           "    ext = cleanExt(result[\"oext\"])\n"
           "\n"
           "    max_samples = result[\"max_samples\"]\n"
           "    max_time = result[\"max_time\"]\n"
           "    if (max_samples == 0 and max_time == 0) or (max_samples != 0 and max_time != 0):\n"
           "        raise Exception(\"Use either max samples or max time!\")\n"
           "\n"
           "    first_frame = 1\n"
           "    last_frame = "
        << frames
        << "\n"
           "    cam = result[\"cam\"]\n"
           "\n"
           "    import_options = kov.getImportOptions()\n"
           "    import_options.adjust_camera_look_at = False\n"
           "    import_options.adjust_environment = False\n"
           "    import_options.import_type = 1\n"
           "    import_options.merge = True\n"
           "    import_options.camera_import = True\n"
           "    import_options.new_import = False\n"
           "\n"
           "    render_options = kov.getRenderOptions()\n"
           "    render_options.setAddToQueue(True)\n"
           "    if max_samples > 0:\n"
           "        render_options.setMaxSamplesRendering(max_samples)\n"
           "    if max_time > 0:\n"
           "        render_options.setMaxTimeRendering(max_time)\n"
           "\n"
           "    for i in range(first_frame, last_frame + 1):\n"
           "        import_path = "
        << path
        << " + str(i).zfill(4) + \".zev\"\n"
           "        print(\"Importing {}\".format(import_path))\n"
           "        if not kov.importFile(import_path, False, True, import_options):\n"
           "            raise Exception(\"Error in import! User cancelled?\")\n"
           "        if cam != \"\":\n"
           "            kov.setCamera(cam)\n"
           "        kov.setAnimationFrame(i)\n"
           "        image_path = "
        << path
        << " + str(i).zfill(5) + \".\" + ext\n"
           "        print(\"Rendering {}\".format(image_path))\n"
           "        if not kov.renderImage(image_path, result[\"width\"], result[\"height\"], render_options):\n"
           "            raise Exception(\"Error in Render! User cancelled?\")\n"
           "\n"
           "\n"
           "main()\n";
    // The count from fwrite refers to these bytes, before text mode expands line ends, so it can
    // be compared with text.size().
    const std::string text = script.str();
    // The bytes reach the disk by the flush at the latest: a full disk shows
    // there, or at the close.
    bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
    // Fetched before fclose, which could overwrite the error.
    if (!written) reason = kov::lastFileError();
    // The file is closed whether or not the write succeeded. A failed close counts only after a
    // good write, so the first failure keeps its reason.
    if (std::fclose(out) != 0 && written) {
        written = false;
        reason = kov::lastFileError();
    }
    return written;
}
