// Conversions of host texts, matrices and units into the scene library's
// forms; every conversion of the plug-in goes through these.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "MaxIncludes.h"
#include "ReleaseSupport.h"

// The characters of a host text that the scene keeps, a surrogate pair
// counting as one.
const std::size_t kMaxSceneCharacters = 1023;

// A host text as the scene's 8-bit text, at most 1023 characters of it. A
// text of Latin-1 characters alone (U+0000 to U+00FF) gives one byte per
// character, the byte the files and the renderer expect; any other text is
// written whole as UTF-8, a surrogate pair as one character, never cut
// inside one. `text` must not be null.
std::string WideToNarrow(const wchar_t* text);

// Whether every unit of the text lies in U+0000 to U+00FF.
bool IsLatin1(const wchar_t* text);

// A file path for the scene. A Latin-1 path is narrowed as WideToNarrow
// does; any other names its file by the file's short form when that is plain
// ASCII, and otherwise stays UTF-8, which sets utf8: the renderer may not
// find that file, and the scene has to say so.
std::string ScenePath(const wchar_t* path, bool& utf8);

// What a scene's "#error" line says of a path that ScenePath left in UTF-8;
// what is the kind of file ("texture").
std::string Utf8PathError(const char* what, const std::string& path);

// The text of a scene "#error" line about a node: its name, ": " and text,
// kept on one line and free of double quotes.
std::string NodeError(const wchar_t* nodeName, const std::string& text);

// The export path as the scene library takes it (UTF-8), from the host's
// wide path; what the action handler hands to SceneExporter::Export.
std::string PathToUtf8(const wchar_t* path);

// UTF-8 as UTF-16; text that is no UTF-8 is read in the system's code page.
std::wstring Widen(const std::string& text);

// The host matrix as 16 doubles, row-major for row vectors: rows 0 to 3 are
// the matrix's axes and translation, the last column is 0, 0, 0, 1.
std::array<double, 16> Matrix3ToRowMajor(const Matrix3& m);

// Whether every coordinate, or every value of the matrix, is a finite
// number.
bool IsFinite(const Point3& p);
bool IsFinite(const Matrix3& m);
// Whether the matrix has an inverse worth the name: finite, with a finite
// determinant of at least the smallest normal float in size. Below that the
// inverse's values overflow.
bool IsInvertible(const Matrix3& m);

// Counts the values of one scene object that were replaced or left out
// because they were not finite, could not be computed or pointed outside
// their data, and tells them in one "#error" line of the output.
class ReplacedValues {
public:
    void Add(const char* what, std::int64_t count = 1);
    void Merge(const ReplacedValues& other);
    bool empty() const { return counts.empty(); }
    // "<name>: <count> x <what>; ...", what being like "power not finite,
    // set to the default", made fit for the error line (SafeErrorText).
    std::string Text(const std::string& name) const;

private:
    std::vector<std::pair<std::string, std::int64_t>> counts;
};

// text as the writer's "#error" line can hold it: the writer prints it in
// double quotes without escaping, so a double quote becomes a single one and
// a line break a blank.
std::string SafeErrorText(std::string text);

// The frames of an animation range: the times from start while they are at
// most end (inclusive), stepping by ticksPerFrame. The count runs in 64 bits,
// so that a range ending at or near the last tick ends; a range whose end
// lies before its start has no frame. Every loop over the frames of a range
// walks one of these:  for (TimeValue t : FrameRange(start, end, ticks)).
class FrameRange {
public:
    class iterator {
    public:
        iterator(std::int64_t t, std::int64_t step) : time(t), ticks(step) {}
        TimeValue operator*() const { return TimeValue(time); }
        iterator& operator++()
        {
            time += ticks;
            return *this;
        }
        // Only the end compares, and a frame past the end counts as it.
        bool operator!=(const iterator& end) const { return time <= end.time; }

    private:
        std::int64_t time;
        std::int64_t ticks;
    };

    FrameRange(TimeValue start, TimeValue end, int ticksPerFrame)
        : first(start), last(end), step(ticksPerFrame)
    {
    }
    iterator begin() const { return iterator(first, step); }
    iterator end() const { return iterator(last, step); }
    // Whether the range holds no frame: it ends before it starts.
    bool empty() const { return last < first; }
    // The whole frames after the first: (end - start) / ticksPerFrame.
    std::int64_t FrameSpan() const { return (last - first) / step; }

private:
    std::int64_t first;
    std::int64_t last;
    std::int64_t step;
};

// The length in seconds of an animation sampled at every frame from start to
// end: a frame lasts 33 milliseconds in the scene, whatever the host's rate.
float AnimationDuration(TimeValue start, TimeValue end, int ticksPerFrame);
// The key time in milliseconds of the frame at t.
std::int32_t AnimationKeyTime(TimeValue t, TimeValue start, int ticksPerFrame);

// Host units per metre for the unit type of the host's system unit setting
// (its scale factor is not applied); 1 for an unknown type.
float GetMeterScale();
