// The options dialog for real: the template as compiled into the module,
// and the modal dialog driven from a second thread as a user would, with
// clicks on the boxes, the keyboard on the slider and the OK and Cancel
// buttons. Needs a display (run under xvfb-run).
//
// KOV_DIALOG_HOLD_SECONDS=n keeps the dialog of the first scenario open for
// n seconds before it is driven, for a screenshot (standins/README.md).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Module.h"
#include "OptionsTestSupport.h"
#include "resources/resource.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using kovtest::ScratchConfigFolder;
using kovtest::SetSwitches;
using kovtest::Switches;

namespace {

class OptionsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        hInstance = GetModuleHandleW(nullptr);
        InitCommonControls();
    }
};

// ---- the template

// Reads a DLGTEMPLATEEX resource field by field.
class TemplateReader {
public:
    explicit TemplateReader(const void* data) : p(static_cast<const BYTE*>(data)) {}
    WORD Word()
    {
        WORD v;
        memcpy(&v, p, 2);
        p += 2;
        return v;
    }
    DWORD Dword()
    {
        DWORD v;
        memcpy(&v, p, 4);
        p += 4;
        return v;
    }
    short Short() { return short(Word()); }
    // A name or ordinal field: 0xFFFF and an ordinal, or a text.
    std::wstring SzOrOrd()
    {
        if (memcmp(p, "\xff\xff", 2) == 0) {
            p += 2;
            return L"#" + std::to_wstring(Word());
        }
        std::wstring text;
        for (WORD c; (c = Word()) != 0;) text += wchar_t(c);
        return text;
    }
    void AlignDword()
    {
        p = reinterpret_cast<const BYTE*>((reinterpret_cast<uintptr_t>(p) + 3) & ~uintptr_t(3));
    }
    void Skip(size_t n) { p += n; }

private:
    const BYTE* p;
};

// Predefined classes may be given by ordinal or by name, in any case.
std::wstring ClassName(std::wstring cls)
{
    if (cls == L"#128") return L"BUTTON";
    if (cls == L"#130") return L"STATIC";
    CharUpperW(&cls[0]);
    return cls;
}

struct Control {
    int id;
    std::wstring cls;
    DWORD style;
    std::wstring text;
    short x, y, cx, cy;
    bool operator==(const Control& o) const
    {
        return id == o.id && cls == o.cls && style == o.style && text == o.text && x == o.x && y == o.y &&
               cx == o.cx && cy == o.cy;
    }
};

void PrintTo(const Control& c, std::ostream* os)
{
    char style[16];
    std::snprintf(style, sizeof style, "0x%08lX", static_cast<unsigned long>(c.style));
    *os << "{" << c.id << ", " << testing::PrintToString(c.cls) << ", " << style << ", "
        << testing::PrintToString(c.text) << ", " << c.x << ", " << c.y << ", " << c.cx << ", " << c.cy
        << "}";
}

TEST_F(OptionsDialog, TemplateHasTheCaptionFontStylesAndControlsInTabOrder)
{
    HRSRC found = FindResourceW(hInstance, MAKEINTRESOURCEW(IDD_OPTIONS), MAKEINTRESOURCEW(5));
    ASSERT_NE(found, nullptr);
    TemplateReader r(LockResource(LoadResource(hInstance, found)));

    EXPECT_EQ(r.Word(), 1);       // dlgVer
    EXPECT_EQ(r.Word(), 0xFFFF);  // extended template
    r.Dword();                    // help id
    EXPECT_EQ(r.Dword(), 0u);     // extended style
    EXPECT_EQ(r.Dword(), 0x80C800C8u);
    const WORD count = r.Word();
    EXPECT_EQ(r.Short(), 0);
    EXPECT_EQ(r.Short(), 0);
    EXPECT_EQ(r.Short(), 177);
    EXPECT_EQ(r.Short(), 276);
    EXPECT_EQ(r.SzOrOrd(), L"");  // menu
    EXPECT_EQ(r.SzOrOrd(), L"");  // window class
    EXPECT_EQ(r.SzOrOrd(), L"Tessaro Zev Export");
    EXPECT_EQ(r.Word(), 8);    // point size
    EXPECT_EQ(r.Word(), 400);  // weight
    r.Skip(2);                 // italic, charset
    EXPECT_EQ(r.SzOrOrd(), L"MS Shell Dlg");

    std::vector<Control> controls;
    for (WORD i = 0; i < count; ++i) {
        r.AlignDword();
        Control c;
        r.Dword();  // help id
        r.Dword();  // extended style
        c.style = r.Dword();
        c.x = r.Short();
        c.y = r.Short();
        c.cx = r.Short();
        c.cy = r.Short();
        c.id = int(r.Dword());
        c.cls = ClassName(r.SzOrOrd());
        c.text = r.SzOrOrd();
        r.Skip(r.Word());  // creation data
        controls.push_back(c);
    }

    // Child and visible, plus each control's own style.
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const DWORD check = child | WS_TABSTOP | BS_AUTOCHECKBOX;
    EXPECT_THAT(
        controls,
        ElementsAre(
            Control{1, L"BUTTON", child | WS_TABSTOP | BS_DEFPUSHBUTTON, L"OK", 120, 255, 50, 14},
            Control{2, L"BUTTON", child | WS_TABSTOP | BS_PUSHBUTTON, L"Cancel", 57, 255, 50, 14},
            Control{1024, L"BUTTON", child | BS_GROUPBOX, L"Curves", 7, 7, 163, 72},
            Control{1025, L"BUTTON", check, L"Export Hair and Fur as curves", 16, 22, 111, 10},
            Control{1027, L"BUTTON", child | BS_GROUPBOX, L"General", 7, 196, 163, 52},
            Control{1028, L"BUTTON", check, L"Export general curves", 16, 32, 87, 10},
            Control{1029, L"MSCTLS_TRACKBAR32", child | WS_TABSTOP | TBS_HORZ | TBS_NOTICKS | TBS_BOTH, L"",
                    54, 58, 107, 15},
            Control{-1, L"STATIC", child | WS_GROUP | SS_LEFT, L"Curve radius multiplier", 16, 46, 72, 8},
            Control{1031, L"STATIC", child | WS_GROUP | SS_LEFT, L"Static", 16, 61, 34, 8},
            Control{1032, L"BUTTON", check, L"Export Cameras", 16, 212, 67, 10},
            Control{1033, L"BUTTON", child | BS_GROUPBOX, L"Lights", 7, 83, 163, 34},
            Control{1034, L"BUTTON", check, L"Export photometric lights", 16, 99, 96, 10},
            Control{1039, L"BUTTON", child | BS_GROUPBOX, L"Animations", 7, 124, 163, 69},
            Control{1035, L"BUTTON", check, L"Export bones", 16, 141, 59, 10},
            Control{1036, L"BUTTON", check, L"Export transform animations", 16, 152, 107, 10},
            Control{1037, L"BUTTON", check, L"Export camera animations", 16, 164, 99, 10},
            Control{1038, L"BUTTON", check, L"Export Layers", 16, 226, 61, 10},
            Control{1040, L"BUTTON", check, L"Export Deformable Geometry", 16, 177, 126, 10}));
}

// ---- driving the dialog

// Runs on a second thread while the UI thread sits in the modal loop of
// ShowDialog. Failures are collected and reported on the test thread.
class Driver {
public:
    explicit Driver(Kov::Options& options) : options_(options), uiThread_(GetCurrentThreadId()) {}

    std::vector<std::string> failures;
    HWND dialog = nullptr;

    void Fail(const std::string& what) { failures.push_back(what); }

    bool WaitFor(const std::function<bool()>& condition, const std::string& what, int ms = 10000)
    {
        for (auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);;) {
            if (condition()) return true;
            if (std::chrono::steady_clock::now() > end) {
                Fail("timed out waiting for " + what);
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    bool FindDialog()
    {
        return WaitFor(
            [this] {
                EnumThreadWindows(
                    uiThread_,
                    [](HWND w, LPARAM self) -> BOOL {
                        wchar_t cls[16] = {};
                        GetClassNameW(w, cls, 16);
                        if (std::wstring(cls) == L"#32770" && IsWindowVisible(w)) {
                            reinterpret_cast<Driver*>(self)->dialog = w;
                            return FALSE;
                        }
                        return TRUE;
                    },
                    reinterpret_cast<LPARAM>(this));
                return dialog != nullptr;
            },
            "the dialog");
    }

    HWND Item(int id) const { return GetDlgItem(dialog, id); }

    std::wstring Label() const
    {
        wchar_t text[64] = {};
        GetWindowTextW(Item(IDC_RADIUS_LABEL), text, 64);
        return text;
    }

    bool Checked(int id) const { return SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    void Click(int id) const { SendMessageW(Item(id), BM_CLICK, 0, 0); }
    int SliderPos() const { return int(SendMessageW(Item(IDC_RADIUS_SLIDER), TBM_GETPOS, 0, 0)); }

    float Multiplier() const { return *static_cast<volatile float*>(&options_.curveRadiusMultiplier); }

    // The slider moved with the keyboard: Home, then Right (position - 1)
    // times, or End for the far right; and painted there before this
    // returns. The dialog takes the multiplier from the slider's
    // notifications while it paints, which otherwise come whenever the UI
    // thread gets to it, maybe at a position on the way; and the label of
    // such a position can read as that of the last one (49 and 50 both
    // show "1.0").
    void MoveSlider(int position) const
    {
        const HWND slider = Item(IDC_RADIUS_SLIDER);
        SendMessageW(slider, WM_KEYDOWN, position == 100 ? VK_END : VK_HOME, 0);
        if (position != 100)
            for (int i = 1; i < position; ++i) SendMessageW(slider, WM_KEYDOWN, VK_RIGHT, 0);
        UpdateWindow(slider);
    }

    // Presses OK or Cancel (Cancel after a failure). The click is posted,
    // so that the driver does not wait while the dialog closes.
    void Finish(int button)
    {
        if (!dialog) return;
        if (!failures.empty()) button = IDCANCEL;
        PostMessageW(Item(button), BM_CLICK, 0, 0);
    }

private:
    Kov::Options& options_;
    DWORD uiThread_;
};

// Drives the dialog with `script` on a second thread; returns what
// ShowDialog returned.
bool RunDialog(Kov::Options& options, const std::function<void(Driver&)>& script,
               std::vector<std::string>& failures)
{
    Driver driver(options);
    std::thread thread([&] {
        if (driver.FindDialog()) script(driver);
        if (!driver.dialog) return;
        // Whatever happened, make sure the dialog closes.
        for (int i = 0; i < 500 && IsWindow(driver.dialog); ++i) {
            if (i % 100 == 99) PostMessageW(driver.dialog, WM_COMMAND, IDCANCEL, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const bool result = options.ShowDialog();
    thread.join();
    failures = driver.failures;
    return result;
}

struct Position {
    int position;
    const wchar_t* label;
    float multiplier;
};

// The slider formula in 32-bit floats; 34, 50 and 100 differ from the same
// formula in doubles rounded to a float.
// Back at its start (74, opened with 3.0) the slider means the multiplier
// the dialog opened with.
const Position kPositions[] = {
    {1, L"0.10", 0.104518384f}, {34, L"0.48", 0.478037685f}, {35, L"0.5", 0.500576258f},
    {100, L"10.0", 10.000021f}, {50, L"1.0", 0.999062598f},  {74, L"3.0", 3.0f},
    {1, L"0.10", 0.104518384f},
};

TEST_F(OptionsDialog, OkTakesTheBoxesAndTheSliderAndSavesTheTenSwitches)
{
    ScratchConfigFolder folder;
    // Hair and fur off, general curves on, sky lights off, layers on.
    folder.WriteIni(
        "[Curves]\r\nHairAndFur=0\r\nGeneralCurves=1\r\n[Lights]\r\nSkyLights=0\r\n"
        "[General]\r\nLayers=1\r\n");
    Kov::Options options(GetCOREInterface());
    ASSERT_EQ(Switches(options), "0110111111");
    options.curveRadiusMultiplier = 3.0f;
    KovStandin_ClearCalls();

    struct Seen {
        std::vector<bool> boxes;
        std::wstring label;
        int rangeMin = 0, rangeMax = 0, pos = 0;
        std::vector<std::wstring> labels;
        std::vector<float> multipliers;
    } seen;

    const int boxes[] = {1025, 1028, 1034, 1035, 1036, 1037, 1040, 1032, 1038};
    std::vector<std::string> failures;
    const bool ok = RunDialog(
        options,
        [&](Driver& d) {
            // Opened: the posted slider messages have been handled once the
            // position reads 74, the nearest to 3.0.
            if (!d.WaitFor([&] { return d.SliderPos() == 74; }, "slider at 74")) return;
            seen.label = d.Label();
            seen.rangeMin = int(SendMessageW(d.Item(IDC_RADIUS_SLIDER), TBM_GETRANGEMIN, 0, 0));
            seen.rangeMax = int(SendMessageW(d.Item(IDC_RADIUS_SLIDER), TBM_GETRANGEMAX, 0, 0));
            for (int id : boxes) seen.boxes.push_back(d.Checked(id));
            if (const char* hold = std::getenv("KOV_DIALOG_HOLD_SECONDS")) {
                std::printf("options dialog open, held for %s s\n", hold);
                std::fflush(stdout);
                std::this_thread::sleep_for(std::chrono::seconds(std::atoi(hold)));
            }

            // Toggle four boxes: hair and fur on, general curves off,
            // photometric lights off, layers off.
            for (int id : {1025, 1028, 1034, 1038}) d.Click(id);

            for (const Position& p : kPositions) {
                d.MoveSlider(p.position);
                if (!d.WaitFor([&] { return d.Label() == p.label; }, "label " + std::to_string(p.position)))
                    return;
                seen.labels.push_back(d.Label());
                seen.multipliers.push_back(d.Multiplier());
            }
            d.Finish(IDOK);
        },
        failures);

    EXPECT_THAT(failures, IsEmpty());
    EXPECT_TRUE(ok);
    EXPECT_EQ(seen.label, L"3.0");
    EXPECT_EQ(seen.rangeMin, 1);
    EXPECT_EQ(seen.rangeMax, 100);
    EXPECT_THAT(seen.boxes, ElementsAre(false, true, true, true, true, true, true, true, true));
    EXPECT_THAT(seen.labels, ElementsAre(L"0.10", L"0.48", L"0.5", L"10.0", L"1.0", L"3.0", L"0.10"));
    EXPECT_THAT(seen.multipliers, ElementsAre(0.104518384f, 0.478037685f, 0.500576258f, 10.000021f,
                                              0.999062598f, 3.0f, 0.104518384f));
    EXPECT_THAT(KovStandin_Calls(L"CenterWindow"), ElementsAre(L"CenterWindow(window, main window)"));

    // OK: the boxes, the multiplier from the slider, sky lights as loaded.
    EXPECT_EQ(Switches(options), "1000111110");
    EXPECT_EQ(options.curveRadiusMultiplier, 0.104518384f);
    EXPECT_EQ(KovStandin_Calls(L"WritePrivateProfileStringW").size(), 10u);
    EXPECT_EQ(folder.IniValue(L"Curves", L"HairAndFur"), L"1");
    EXPECT_EQ(folder.IniValue(L"Curves", L"GeneralCurves"), L"0");
    EXPECT_EQ(folder.IniValue(L"Lights", L"PhotometricLights"), L"0");
    EXPECT_EQ(folder.IniValue(L"Lights", L"SkyLights"), L"0");
    EXPECT_EQ(folder.IniValue(L"Animation", L"Bones"), L"1");
    EXPECT_EQ(folder.IniValue(L"Animation", L"TransformAnimations"), L"1");
    EXPECT_EQ(folder.IniValue(L"Animation", L"CameraAnimations"), L"1");
    EXPECT_EQ(folder.IniValue(L"Animation", L"Deformable"), L"1");
    EXPECT_EQ(folder.IniValue(L"General", L"cameras"), L"1");
    EXPECT_EQ(folder.IniValue(L"General", L"Layers"), L"0");
}

TEST_F(OptionsDialog, CancelKeepsTheSwitchesAndWritesNothingButTheSliderHasSetTheMultiplier)
{
    ScratchConfigFolder folder;
    Kov::Options options(GetCOREInterface());
    options.transformAnimations = false;  // as a per-frame export leaves it
    options.curveRadiusMultiplier = 3.0f;
    KovStandin_ClearCalls();

    bool sawUnchecked = false;
    std::vector<std::string> failures;
    const bool ok = RunDialog(
        options,
        [&](Driver& d) {
            sawUnchecked = !d.Checked(IDC_TRANSFORM_ANIMATIONS);
            d.MoveSlider(100);
            if (!d.WaitFor([&] { return d.Multiplier() == 10.000021f; }, "a notification")) return;
            for (int id : {1025, 1036, 1038}) d.Click(id);
            d.Finish(IDCANCEL);
        },
        failures);

    EXPECT_THAT(failures, IsEmpty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(sawUnchecked);
    EXPECT_EQ(Switches(options), "1011101110");
    EXPECT_EQ(options.curveRadiusMultiplier, 10.000021f);
    EXPECT_THAT(KovStandin_Calls(L"Write"), IsEmpty());
    EXPECT_FALSE(folder.IniExists());
}

// Each check box against its switch and ini key, both ways: opened with
// only its switch on, only that box is checked; confirmed with only that box
// unchecked, only its switch and key are off. Sky lights has no box and
// stays off throughout.
struct BoxCase {
    int id;
    size_t bit;  // index in Switches(): HairAndFur 0 ... Layers 9
};

const BoxCase kBoxes[] = {{1025, 0}, {1028, 1}, {1034, 2}, {1035, 4}, {1036, 5},
                          {1037, 6}, {1040, 7}, {1032, 8}, {1038, 9}};

// The ten keys of the ini file in ini order as ten characters ('?' for a
// value other than "0" or "1").
std::string IniSwitches(const ScratchConfigFolder& folder)
{
    const wchar_t* keys[][2] = {{L"Curves", L"HairAndFur"},
                                {L"Curves", L"GeneralCurves"},
                                {L"Lights", L"PhotometricLights"},
                                {L"Lights", L"SkyLights"},
                                {L"Animation", L"Bones"},
                                {L"Animation", L"TransformAnimations"},
                                {L"Animation", L"CameraAnimations"},
                                {L"Animation", L"Deformable"},
                                {L"General", L"cameras"},
                                {L"General", L"Layers"}};
    std::string bits;
    for (const auto& k : keys) {
        const std::wstring v = folder.IniValue(k[0], k[1]);
        bits += v == L"1" ? '1' : v == L"0" ? '0' : '?';
    }
    return bits;
}

TEST_F(OptionsDialog, EachBoxShowsAndSetsItsOwnSwitchAndKey)
{
    for (const BoxCase& box : kBoxes) {
        SCOPED_TRACE(box.id);
        ScratchConfigFolder folder;
        Kov::Options options(GetCOREInterface());
        std::string only(10, '0');
        only[box.bit] = '1';
        SetSwitches(options, only);

        const HWND dialog = CreateDialogParamW(hInstance, MAKEINTRESOURCEW(IDD_OPTIONS), nullptr,
                                               Kov::Options::DialogProc, reinterpret_cast<LPARAM>(&options));
        ASSERT_NE(dialog, nullptr);
        for (MSG msg; PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);) DispatchMessageW(&msg);

        for (const BoxCase& other : kBoxes) {
            SCOPED_TRACE(other.id);
            EXPECT_EQ(IsDlgButtonChecked(dialog, other.id), other.id == box.id ? 1u : 0u);
            CheckDlgButton(dialog, other.id, other.id == box.id ? BST_UNCHECKED : BST_CHECKED);
        }
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
        DestroyWindow(dialog);

        std::string allBut(10, '1');
        allBut[box.bit] = '0';
        allBut[3] = '0';
        EXPECT_EQ(Switches(options), allBut);
        EXPECT_EQ(IniSwitches(folder), allBut);
    }
}

// Opened and closed without a change, by OK or Cancel, the dialog leaves
// every setting exactly as it was, the multiplier too, whichever slider
// position it is nearest to (or beyond the slider's reach); the slider
// starts at that position and the label shows the multiplier itself.
TEST_F(OptionsDialog, UntouchedDialogKeepsEverySettingExactly)
{
    const struct {
        float multiplier;
        int position;
        const wchar_t* label;
        int button;
    } cases[] = {
        {1.0f, 50, L"1.0", IDOK},         {1.0f, 50, L"1.0", IDCANCEL},     {3.0f, 74, L"3.0", IDOK},
        {0.104518384f, 1, L"0.10", IDOK}, {10.000021f, 100, L"10.0", IDOK}, {20.0f, 100, L"20.0", IDOK},
        {0.05f, 1, L"0.05", IDOK},        {0.500576258f, 35, L"0.5", IDOK}, {0.49f, 35, L"0.49", IDOK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.multiplier << (c.button == IDOK ? " OK" : " Cancel"));
        ScratchConfigFolder folder;
        folder.WriteIni("[Curves]\r\nHairAndFur=0\r\n[Lights]\r\nSkyLights=0\r\n[General]\r\nLayers=1\r\n");
        Kov::Options options(GetCOREInterface());
        const std::string switches = Switches(options);
        ASSERT_EQ(switches, "0010111111");
        options.curveRadiusMultiplier = c.multiplier;
        KovStandin_ClearCalls();

        std::wstring label;
        std::vector<std::string> failures;
        const bool ok = RunDialog(
            options,
            [&](Driver& d) {
                if (!d.WaitFor([&] { return d.SliderPos() == c.position; }, "the start position")) return;
                label = d.Label();
                // The slider's notifications, as painting and a drag end
                // send them.
                InvalidateRect(d.Item(IDC_RADIUS_SLIDER), nullptr, TRUE);
                UpdateWindow(d.Item(IDC_RADIUS_SLIDER));
                NMHDR released{d.Item(IDC_RADIUS_SLIDER), UINT_PTR(IDC_RADIUS_SLIDER),
                               UINT(NM_RELEASEDCAPTURE)};
                SendMessageW(d.dialog, WM_NOTIFY, IDC_RADIUS_SLIDER, reinterpret_cast<LPARAM>(&released));
                d.Finish(c.button);
            },
            failures);

        EXPECT_THAT(failures, IsEmpty());
        EXPECT_EQ(ok, c.button == IDOK);
        EXPECT_EQ(label, c.label);
        EXPECT_EQ(options.curveRadiusMultiplier, c.multiplier);
        EXPECT_EQ(Switches(options), switches);
        EXPECT_EQ(KovStandin_Calls(L"Write").size(), c.button == IDOK ? 10u : 0u);
        EXPECT_EQ(IniSwitches(folder), c.button == IDOK ? switches : "0??0?????1");
    }
}

TEST_F(OptionsDialog, MessagesBeforeInitDialogFindNoOptionsAndAreLeftAlone)
{
    const HWND window =
        CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Kov::Options::DialogProc(window, WM_NOTIFY, 0, 0), 0);
    EXPECT_EQ(Kov::Options::DialogProc(window, WM_COMMAND, IDOK, 0), 0);
    DestroyWindow(window);
}

}  // namespace
