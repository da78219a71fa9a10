// The stand-in host: one process-wide core interface with its main window,
// folders, time, units, progress bar and cancel flag, and the call log.
#include <windows.h>

#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "StandinHost.h"
#include "StandinUi.h"
#include "kov_standin_host.h"
#include "kov_standin_scene.h"
#include "maxapi.h"
#include "units.h"
#include "winutil.h"

namespace kovstandin {
namespace {

// Plays the host's core interface for tests. GetCOREInterface hands out one static
// StandinInterface, whose methods answer from a single HostState and log many of their calls
// through Record, while the KovStandin_ functions set that state and read the log back. Lock()
// guards the log, the armed throw and the folders. Record takes this non-recursive mutex itself,
// so it must not be called by code that already holds it.
struct HostState {
    std::map<int, std::wstring> dirs;
    int unitType = UNITS_INCHES;
    float unitScale = 1.0f;
    TimeValue time = 0;
    // At 160 ticks per frame this covers frames 0 to 100.
    Interval animRange = Interval(0, 16000);
    int ticksPerFrame = 160;
    int cancelOnQuery = 0;  // 0: never
    int cancelQueries = 0;
    // Once SetCancel has run, its value overrides the query count until
    // KovStandin_SetCancelOnQuery or KovStandin_Reset clears this flag.
    bool cancelSet = false;
    BOOL cancel = FALSE;
    std::vector<std::wstring> calls;
    std::wstring throwOnCall;  // "": no call throws
    std::string throwWhat;
};

std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

HostState& State()
{
    static HostState state;
    return state;
}

const wchar_t kMainWindowClass[] = L"KovStandinHostMainWindow";

HWND CreateMainWindow()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kMainWindowClass;
    RegisterClassW(&wc);
    // Hidden, at the top left of a 640 x 480 screen, so that dialogs
    // centred over it are fully on screen in a small virtual display.
    return CreateWindowExW(0, kMainWindowClass, L"Stand-in host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480,
                           nullptr, nullptr, wc.hInstance, nullptr);
}

class StandinInterface final : public Interface8 {
public:
    HWND GetMAXHWnd() override
    {
        // Made on first use, by the thread that asks (the UI thread).
        if (!mainWindow) mainWindow = CreateMainWindow();
        return mainWindow;
    }

    const MCHAR* GetDir(int which) override
    {
        std::lock_guard<std::mutex> guard(Lock());
        // The index operator adds an empty entry for a folder not set, so the result is an empty
        // string and not null. That makes this a write, which needs the lock. The pointer holds
        // until the folder is set again or the state is reset.
        return State().dirs[which].c_str();
    }

    TimeValue GetTime() override { return State().time; }

    void SetTime(TimeValue t, BOOL redraw) override
    {
        State().time = t;
        Record(L"SetTime(" + Num(t) + L", " + Num(redraw ? 1 : 0) + L")");
    }

    Interval GetAnimRange() override { return State().animRange; }
    void SetAnimRange(Interval range) override { State().animRange = range; }

    BOOL ProgressStart(const MCHAR* title, BOOL dispBar, LPTHREAD_START_ROUTINE fn, LPVOID arg) override
    {
        // The callback runs here, on the calling thread, before the call is logged. Lines it
        // records therefore come ahead of the ProgressStart line, which ends with its return
        // value.
        const std::wstring result = fn ? Num(static_cast<long long>(fn(arg))) : std::wstring(L"null");
        Record(L"ProgressStart(" + Text(title) + L", " + Num(dispBar ? 1 : 0) + L", " + result + L")");
        return TRUE;
    }

    void ProgressUpdate(int pct, BOOL showPct, const MCHAR* title) override
    {
        Record(L"ProgressUpdate(" + Num(pct) + L", " + Num(showPct ? 1 : 0) + L", " + Text(title) + L")");
    }

    void ProgressEnd() override { Record(L"ProgressEnd()"); }

    BOOL GetCancel() override
    {
        HostState& s = State();
        ++s.cancelQueries;
        BOOL cancel = s.cancel;
        // With cancelOnQuery at 3, queries 1 and 2 answer FALSE, and the third and later ones
        // TRUE.
        if (!s.cancelSet && s.cancelOnQuery > 0) cancel = s.cancelQueries >= s.cancelOnQuery;
        Record(L"GetCancel() = " + Num(cancel ? 1 : 0));
        return cancel;
    }

    void SetCancel(BOOL sw) override
    {
        State().cancelSet = true;
        State().cancel = sw;
        Record(L"SetCancel(" + Num(sw ? 1 : 0) + L")");
    }

    INode* GetRootNode() override { return KovStandin_RootNode(); }
    IActionManager* GetActionManager() override { return ActionManager(); }
    IMenuManager* GetMenuManager() override { return MenuManager(); }

    ViewExp& GetViewExp(HWND) override
    {
        // One viewport for every window: the stand-in draws nothing.
        struct Viewport final : ViewExp {};
        static Viewport viewport;
        return viewport;
    }

    int GetAssetDirCount(MaxSDK::AssetManagement::AssetType assetType) override
    {
        return AssetDirCount(assetType);
    }
    const MCHAR* GetAssetDir(int i, MaxSDK::AssetManagement::AssetType assetType) override
    {
        return AssetDir(i, assetType);
    }

    bool DoMaxSaveAsDialog(HWND parentWnd, const MSTR& title, MSTR& fileName, MSTR& initialDir,
                           FilterList& extensionList) override
    {
        // Passes the field and not GetMAXHWnd(), so a save dialog does not create the main window;
        // it may be null.
        return SaveAsDialog(parentWnd, mainWindow, title, fileName, initialDir, extensionList);
    }

    // The main window if it was made already (null otherwise).
    HWND ExistingMainWindow() const { return mainWindow; }

private:
    HWND mainWindow = nullptr;
};

StandinInterface& Host()
{
    static StandinInterface host;
    return host;
}

}  // namespace

// Appends the line, then throws if it starts with the armed prefix. The failing call is thus in
// the log too, and whatever its caller does after Record is skipped.
void Record(const std::wstring& line)
{
    std::string what;
    {
        std::lock_guard<std::mutex> guard(Lock());
        HostState& s = State();
        s.calls.push_back(line);
        // The empty test comes first because an empty prefix would match every line. A prefix of
        // SetTime( matches SetTime(160, 1).
        if (s.throwOnCall.empty() || line.compare(0, s.throwOnCall.size(), s.throwOnCall) != 0) return;
        // Disarmed before throwing, so one arming gives one failure and later matching calls
        // succeed.
        s.throwOnCall.clear();
        what = s.throwWhat;
    }
    throw std::runtime_error(what);
}

std::wstring Text(const wchar_t* text)
{
    // Quotes keep a null pointer apart from a string that reads null. Quotes inside the text are
    // not escaped.
    return text ? L"\"" + std::wstring(text) + L"\"" : std::wstring(L"null");
}

std::wstring Num(long long value) { return std::to_wstring(value); }

}  // namespace kovstandin

using kovstandin::State;

Interface* GetCOREInterface() { return &kovstandin::Host(); }
Interface8* GetCOREInterface8() { return &kovstandin::Host(); }

int GetTicksPerFrame() { return State().ticksPerFrame; }
void SetTicksPerFrame(int ticks) { State().ticksPerFrame = ticks; }

#if MAX_VERSION_MAJOR >= 24
int GetSystemUnitInfo(int* type, float* scale)
#else
int GetMasterUnitInfo(int* type, float* scale)
#endif
{
    if (type) *type = State().unitType;
    if (scale) *scale = State().unitScale;
    return TRUE;
}

BOOL CenterWindow(HWND hWndChild, HWND hWndParent)
{
    // ExistingMainWindow() is used so that logging does not create the window as a side effect.
    kovstandin::Record(L"CenterWindow(" + std::wstring(hWndChild ? L"window" : L"null") + L", " +
                       std::wstring(hWndParent && hWndParent == kovstandin::Host().ExistingMainWindow()
                                        ? L"main window"
                                    : hWndParent ? L"window"
                                                 : L"null") +
                       L")");
    RECT child, over;
    if (!GetWindowRect(hWndChild, &child)) return FALSE;
    // Without a usable parent rectangle the window is centred on the work area instead.
    if (!hWndParent || !GetWindowRect(hWndParent, &over)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &over, 0);
    const int w = child.right - child.left, h = child.bottom - child.top;
    // A 300 x 200 dialog over the 640 x 480 main window at 0, 0 lands at x = 170, y = 140.
    int x = over.left + ((over.right - over.left) - w) / 2;
    int y = over.top + ((over.bottom - over.top) - h) / 2;
    // A child larger than its parent can get a negative origin: 800 wide over 640 gives -80, moved
    // to 0 so the left edge stays visible.
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    return SetWindowPos(hWndChild, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- test control

void KovStandin_Reset(void)
{
    std::lock_guard<std::mutex> guard(kovstandin::Lock());
    // Replaces everything at once, log and armed throw included, so pointers from GetDir and
    // KovStandin_Call become invalid. The main window lives in StandinInterface and survives.
    State() = kovstandin::HostState();
}

void KovStandin_SetDir(int which, const wchar_t* folder)
{
    std::lock_guard<std::mutex> guard(kovstandin::Lock());
    State().dirs[which] = folder ? folder : L"";
}

void KovStandin_SetUnits(int type, float scale)
{
    State().unitType = type;
    State().unitScale = scale;
}

void KovStandin_SetTime(TimeValue t) { State().time = t; }
void KovStandin_SetAnimRange(TimeValue start, TimeValue end) { State().animRange = Interval(start, end); }

// Restarts the count and drops any earlier SetCancel, so k counts from this call. Zero or less
// means no query cancels.
void KovStandin_SetCancelOnQuery(int k)
{
    State().cancelOnQuery = k;
    State().cancelQueries = 0;
    State().cancelSet = false;
    State().cancel = FALSE;
}

void KovStandin_ThrowOnCall(const wchar_t* prefix, const char* what)
{
    std::lock_guard<std::mutex> guard(kovstandin::Lock());
    // A null or empty prefix disarms a pending throw.
    State().throwOnCall = prefix ? prefix : L"";
    State().throwWhat = what ? what : "";
}

int KovStandin_CallCount(void)
{
    std::lock_guard<std::mutex> guard(kovstandin::Lock());
    return int(State().calls.size());
}

const wchar_t* KovStandin_Call(int index)
{
    std::lock_guard<std::mutex> guard(kovstandin::Lock());
    const auto& calls = State().calls;
    // The pointer is good only until the next recorded call or clear: growth of the vector moves
    // the strings, and short ones may hold their characters inline. An index out of range gives
    // null, which can end a loop.
    return index >= 0 && size_t(index) < calls.size() ? calls[size_t(index)].c_str() : nullptr;
}

void KovStandin_ClearCalls(void)
{
    std::lock_guard<std::mutex> guard(kovstandin::Lock());
    // Only the log is emptied; an armed throw and the cancel count stay as they are.
    State().calls.clear();
}
