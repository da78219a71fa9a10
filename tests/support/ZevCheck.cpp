#include "ZevCheck.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>

namespace kovtest {

namespace {

// An open block or array.
struct Open {
    char bracket;         // '{' or '['
    std::string keyword;  // the bare word before the block ("geometry", "group", ...)
    std::string name;     // its first quoted name, or the array's parameter
    // Kept because an unclosed block is only noticed at the end of the input, far from where it
    // opened.
    std::size_t line;
    // Arrays: the scalars written and, for integer arrays, their values.
    std::size_t scalars = 0;
    // Can be shorter than scalars, as Binary stops storing at a value that is not finite but still
    // adds the whole count.
    std::vector<double> values;
    // Geometry blocks: scalars of each array parameter.
    std::map<std::string, std::size_t> arrays;
    // The index values themselves, copied here because the array's own entry is gone from the
    // stack by the time the geometry is checked.
    std::vector<double> triangles;
    // Groups: the timestamps of a deformable animation in them, and the
    // frame meshes they hold.
    long long timestamps = -1;
    long long frameMeshes = 0;
};

// Needed beside IsNumber because strtod accepts these words as numbers. Case and one leading sign
// are ignored, so "-NaN" matches, while a longer word such as "nano" does not.
bool IsNanOrInf(std::string token)
{
    for (char& c : token) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (!token.empty() && (token[0] == '-' || token[0] == '+')) token.erase(0, 1);
    return token == "nan" || token == "inf" || token == "infinity" || token.compare(0, 4, "nan(") == 0;
}

// strtod stops at the first character it cannot use, so the whole token must be consumed: "12" is
// a number, "12ab" is a word.
bool IsNumber(const std::string& token, double& value)
{
    if (token.empty()) return false;
    char* end = nullptr;
    value = std::strtod(token.c_str(), &end);
    return end && *end == 0;
}

// Reads byte by byte, so neither alignment nor the host's byte order matters. The caller makes
// sure that four bytes exist from at on.
std::uint32_t Le32(const std::string& b, std::size_t at)
{
    return std::uint32_t(static_cast<unsigned char>(b[at])) |
           std::uint32_t(static_cast<unsigned char>(b[at + 1])) << 8 |
           std::uint32_t(static_cast<unsigned char>(b[at + 2])) << 16 |
           std::uint32_t(static_cast<unsigned char>(b[at + 3])) << 24;
}

class Checker {
public:
    // Only a reference is kept, so the string must outlive the checker. The scan position is never
    // reset, so one checker serves one Run.
    explicit Checker(const std::string& b) : bytes(b) {}

    // After Run: every array closed, with its name and values.
    std::vector<std::pair<std::string, std::vector<double>>> arrays;

    std::vector<std::string> Run()
    {
        while (pos < bytes.size()) Step();
        // Fault prefixes the line reached, here the last one, so the text adds the line where the
        // block opened.
        for (const Open& open : stack)
            Fault(std::string("'") + open.bracket + "' of " + Describe(open) + " from line " +
                  std::to_string(open.line) + " never closes");
        return faults;
    }

private:
    // The line is where the scan stands, so a fault in a geometry's arrays carries the line of its
    // closing brace.
    void Fault(const std::string& text) { faults.push_back("line " + std::to_string(line) + ": " + text); }

    static std::string Describe(const Open& open)
    {
        return (open.keyword.empty() ? std::string("array") : open.keyword) + " \"" + open.name + "\"";
    }

    // Looks at the top of the stack only and gives null if that is the other kind of bracket. The
    // pointer is good until the next push or pop.
    Open* Innermost(char bracket)
    {
        return stack.empty() || stack.back().bracket != bracket ? nullptr : &stack.back();
    }

    void Step()
    {
        const char c = bytes[pos];
        if (c == '\n') {
            ++line;
            ++pos;
            atLineStart = true;
            return;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == ',') {
            ++pos;
            return;
        }
        // Blanks return before this point and leave the flag set, so an indented comment line
        // still counts as starting its line.
        const bool lineStart = atLineStart;
        atLineStart = false;
        if (lineStart && (bytes.compare(pos, 2, "//") == 0 || bytes.compare(pos, 6, "#print") == 0 ||
                          bytes.compare(pos, 6, "#error") == 0)) {
            // Texts of their own to the end of the line.
            while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
            return;
        }
        if (c == '"') {
            const std::size_t end = bytes.find('"', pos + 1);
            if (end == std::string::npos) {
                Fault("a name never closes");
                pos = bytes.size();
                return;
            }
            const std::string name = bytes.substr(pos + 1, end - pos - 1);
            if (name.find('\n') != std::string::npos) Fault("a name holds a line break");
            // The first name after a word is the block's type, the latest one an array's
            // parameter. In geometry "triangles" "floor" { the block is named "triangles"; in
            // "radius" 5 "vertices" [ the array is named "vertices".
            if (pendingName.empty()) pendingName = name;
            lastName = name;
            if (pendingKeyword == "object" && name.compare(0, 11, "kov_deform_") == 0) {
                // The object's own brace is not open yet, so the innermost block is the group that
                // holds the mesh.
                if (Open* group = Innermost('{')) ++group->frameMeshes;
            }
            pos = end + 1;
            return;
        }
        if (c == '{' || c == '[') {
            Open open;
            open.bracket = c;
            open.keyword = c == '{' ? pendingKeyword : "";
            open.name = c == '{' ? pendingName : lastName;
            open.line = line;
            stack.push_back(open);
            pendingKeyword.clear();
            pendingName.clear();
            ++pos;
            return;
        }
        if (c == '}' || c == ']') {
            Close(c);
            ++pos;
            return;
        }
        // Must come before the token scan, since payload bytes can look like quotes, brackets or
        // line breaks.
        if (c == '\x01' && bytes.compare(pos, 3, "\x01\x02\x03") == 0) {
            Binary();
            return;
        }
        std::size_t end = pos;
        while (end < bytes.size() && !std::strchr(" \t\r\n,{}[]\"", bytes[end])) ++end;
        const std::string token = bytes.substr(pos, end - pos);
        pos = end;
        if (IsNanOrInf(token)) Fault("the number token " + token);
        double value = 0.0;
        // Words inside an array are ignored, so they cannot replace the keyword that is pending
        // for a block.
        if (Open* array = Innermost('[')) {
            if (IsNumber(token, value)) {
                ++array->scalars;
                array->values.push_back(value);
            }
        } else if (!IsNumber(token, value) && token != "!") {
            pendingKeyword = token;
            pendingName.clear();
        }
    }

    void Close(char c)
    {
        const char opening = c == '}' ? '{' : '[';
        if (stack.empty() || stack.back().bracket != opening) {
            Fault(std::string("'") + c + "' closes nothing open");
            return;
        }
        const Open open = stack.back();
        stack.pop_back();
        if (opening == '[') {
            arrays.emplace_back(open.name, open.values);
            // The parameter's array, into the geometry or animation around it.
            if (Open* block = Innermost('{')) {
                block->arrays[open.name] = open.scalars;
                if (open.name == "triangles") block->triangles = open.values;
            }
            return;
        }
        if (open.keyword == "geometry" && open.name == "triangles") CheckGeometry(open);
        if (open.keyword == "animation" && open.name == "deformable") {
            if (Open* group = Innermost('{')) {
                const auto it = open.arrays.find("timestamps");
                group->timestamps = it == open.arrays.end() ? 0 : (long long)it->second;
            }
        }
        if (open.timestamps >= 0 && open.timestamps != open.frameMeshes)
            Fault(Describe(open) + " declares " + std::to_string(open.timestamps) + " timestamps for " +
                  std::to_string(open.frameMeshes) + " frame meshes");
    }

    void CheckGeometry(const Open& g)
    {
        // Leaves n untouched when the parameter is absent, so a geometry without vertices has 0 of
        // them and its first index is already out of range.
        const auto count = [&g](const char* name, long long& n) {
            const auto it = g.arrays.find(name);
            if (it == g.arrays.end()) return false;
            n = (long long)it->second;
            return true;
        };
        long long vertexScalars = 0;
        count("vertices", vertexScalars);
        if (vertexScalars % 3 != 0) Fault("vertices of " + std::to_string(vertexScalars) + " scalars");
        const long long vertices = vertexScalars / 3;
        if (g.triangles.size() % 3 != 0)
            Fault("triangles of " + std::to_string(g.triangles.size()) + " indices");
        for (double index : g.triangles) {
            // With 12 vertex scalars there are 4 vertices, so index 3 passes and 4 is a fault. One
            // message per geometry is enough.
            if (!(index >= 0 && index < double(vertices))) {
                Fault("triangle index " + std::to_string((long long)index) + " of " +
                      std::to_string(vertices) + " vertices");
                break;
            }
        }
        long long n = 0;
        long long ignored = 0;
        // Without their own indices, 4 vertices need 12 normal scalars and, below, 8 texture
        // scalars.
        if (count("normals", n) && !count("triangles_norm", ignored) && n != vertexScalars)
            Fault(std::to_string(n / 3) + " normals for " + std::to_string(vertices) + " vertices");
        if (count("uv_tex", n) && !count("triangles_uv", ignored) && n != 2 * vertices)
            Fault(std::to_string(n) + " texture scalars for " + std::to_string(vertices) + " vertices");
    }

    void Binary()
    {
        const std::size_t start = pos;
        // Three marker bytes, one type byte and a four-byte count come before the payload. This
        // test also keeps the subtraction of payload below from wrapping.
        if (start + 8 > bytes.size()) {
            Fault("a binary block without its count");
            pos = bytes.size();
            return;
        }
        const char type = bytes[start + 3];
        const std::uint32_t count = Le32(bytes, start + 4);
        const std::size_t size = type == 'r' ? 8 : 4;
        if (!std::strchr("cfri", type)) Fault(std::string("a binary block of type ") + type);
        if (type == 'c' && count % 3 != 0) Fault("a vector block of " + std::to_string(count) + " scalars");
        const std::size_t payload = start + 8;
        // Multiplied in 64 bits, since a count of 536870912 doubles would wrap to 0 bytes in 32.
        if (std::uint64_t(count) * size > bytes.size() - payload) {
            Fault("a binary block of " + std::to_string(count) + " scalars with " +
                  std::to_string(bytes.size() - payload) + " bytes left");
            pos = bytes.size();
            return;
        }
        Open* array = Innermost('[');
        if (!array) Fault("a binary block outside an array");
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t at = payload + std::size_t(i) * size;
            double value = 0.0;
            if (type == 'i') {
                value = double(std::int32_t(Le32(bytes, at)));
            } else if (type == 'r') {
                // memcpy because the payload can start at any address, aligned or not.
                std::memcpy(&value, bytes.data() + at, 8);
            } else {
                float f = 0.0f;
                std::memcpy(&f, bytes.data() + at, 4);
                value = double(f);
            }
            if (type != 'i' && !std::isfinite(value)) {
                Fault("a binary value that is not finite");
                break;
            }
            if (array) array->values.push_back(value);
        }
        if (array) array->scalars += count;
        // Step never sees the payload, so the line breaks in it are counted here.
        for (std::size_t i = payload; i < payload + std::size_t(count) * size; ++i)
            if (bytes[i] == '\n') ++line;
        pos = payload + std::size_t(count) * size;
    }

    const std::string& bytes;
    std::size_t pos = 0;
    std::size_t line = 1;
    bool atLineStart = true;
    std::vector<Open> stack;
    std::string pendingKeyword;
    std::string pendingName;
    std::string lastName;
    std::vector<std::string> faults;
};

}  // namespace

std::vector<std::string> CheckZev(const std::string& bytes) { return Checker(bytes).Run(); }

std::vector<std::vector<double>> ZevArrays(const std::string& bytes, const std::string& name)
{
    Checker checker(bytes);
    checker.Run();
    std::vector<std::vector<double>> found;
    for (const auto& array : checker.arrays)
        if (array.first == name) found.push_back(array.second);
    return found;
}

}  // namespace kovtest
