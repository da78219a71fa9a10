#include "Options.h"

#include <commctrl.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>

#include "Module.h"
#include "SystemError.h"
#include "Utilities.h"
#include "resources/resource.h"

namespace Kov {
namespace {

const wchar_t kIniFileName[] = L"tessaroexport7.ini";
const DWORD kIniPathSize = 260;
const DWORD kValueSize = 260;

// The ten switches in ini order, with their sections, keys and defaults.
struct IniKey {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* defaultValue;
    bool Options::*field;
};

const IniKey kIniKeys[] = {
    {L"Curves", L"HairAndFur", L"1", &Options::hairAndFur},
    {L"Curves", L"GeneralCurves", L"0", &Options::generalCurves},
    {L"Lights", L"PhotometricLights", L"1", &Options::photometricLights},
    {L"Lights", L"SkyLights", L"1", &Options::skyLights},
    {L"Animation", L"Bones", L"1", &Options::bones},
    {L"Animation", L"TransformAnimations", L"1", &Options::transformAnimations},
    {L"Animation", L"CameraAnimations", L"1", &Options::cameraAnimations},
    {L"Animation", L"Deformable", L"1", &Options::deformable},
    {L"General", L"cameras", L"1", &Options::cameras},
    {L"General", L"Layers", L"0", &Options::layers},
};

// The check boxes after the slider, in the order the dialog sets them. The
// sky-lights switch has no box: the dialog leaves it as the ini file has it.
struct CheckBox {
    int id;
    bool Options::*field;
};

const CheckBox kLaterBoxes[] = {
    {IDC_PHOTOMETRIC_LIGHTS, &Options::photometricLights},
    {IDC_BONES, &Options::bones},
    {IDC_TRANSFORM_ANIMATIONS, &Options::transformAnimations},
    {IDC_CAMERA_ANIMATIONS, &Options::cameraAnimations},
    {IDC_DEFORMABLE, &Options::deformable},
    {IDC_CAMERAS, &Options::cameras},
    {IDC_LAYERS, &Options::layers},
};

// The plug-in configuration folder of the host.
std::wstring ConfigFolder(Interface* ip)
{
    const wchar_t* folder = ip ? ip->GetDir(APP_PLUGCFG_DIR) : nullptr;
    return folder ? folder : L"";
}

// The folder, a backslash unless the folder is empty or ends in one, and the
// file name.
std::wstring IniPath(const std::wstring& folder)
{
    const bool separator = !folder.empty() && folder.back() != L'\\';
    return folder + (separator ? L"\\" : L"") + kIniFileName;
}

// The ini path in the buffer. A path that does not fit, terminator
// included, gives false and an empty buffer: cutting it would name another
// file.
bool BuildIniPath(Interface* ip, wchar_t (&path)[kIniPathSize])
{
    path[0] = 0;
    const std::wstring full = IniPath(ConfigFolder(ip));
    if (full.size() + 1 > kIniPathSize) return false;
    std::wmemcpy(path, full.c_str(), full.size() + 1);
    return true;
}

// The folder and every missing folder above it. Failures show when the
// file is written.
void CreateFolders(const std::wstring& folder)
{
    for (size_t at = folder.find_first_of(L"\\/"); at != std::wstring::npos;
         at = folder.find_first_of(L"\\/", at + 1))
        if (at > 0) CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
    if (!folder.empty()) CreateDirectoryW(folder.c_str(), nullptr);
}

const int kSliderMin = 1;
const int kSliderMax = 100;

// The slider position (1 to 100) as the multiplier, in 32-bit floats.
float MultiplierAt(int position) { return std::exp(float(position) * 0.0460705f) * 0.0998124f; }

// The slider position whose multiplier is nearest to the given one (by
// ratio, as the slider steps), at the ends for one beyond its reach.
int PositionOf(float multiplier)
{
    const auto distance = [multiplier](int p) { return std::fabs(std::log(MultiplierAt(p) / multiplier)); };
    int best = kSliderMin;
    for (int p = kSliderMin + 1; p <= kSliderMax; ++p)
        if (distance(p) < distance(best)) best = p;
    return best;
}

// The multiplier the dialog opened with, kept in the dialog's own data: the
// slider at its position means that multiplier exactly, which no position's
// own value may be.
void KeepStartMultiplier(HWND dialog, float multiplier)
{
    std::uint32_t bits;
    std::memcpy(&bits, &multiplier, sizeof bits);
    SetWindowLongPtrW(dialog, DWLP_USER, LONG_PTR(bits));
}

float StartMultiplier(HWND dialog)
{
    const std::uint32_t bits = std::uint32_t(GetWindowLongPtrW(dialog, DWLP_USER));
    float multiplier;
    std::memcpy(&multiplier, &bits, sizeof multiplier);
    return multiplier;
}

// The label: 2 digits after the point below 0.5, 1 digit otherwise.
void SetMultiplierLabel(HWND dialog, float multiplier)
{
    wchar_t text[32];
    std::swprintf(text, sizeof(text) / sizeof(text[0]), multiplier < 0.5f ? L"%.2f" : L"%.1f",
                  double(multiplier));
    SetDlgItemTextW(dialog, IDC_RADIUS_LABEL, text);
}

int SliderPosition(HWND dialog)
{
    return int(SendDlgItemMessageW(dialog, IDC_RADIUS_SLIDER, TBM_GETPOS, 0, 0));
}

// The multiplier the slider shows: the one the dialog opened with while the
// slider stands where it started. False while the slider has not yet been
// given its range and position.
bool SliderMultiplier(HWND dialog, float& multiplier)
{
    const int position = SliderPosition(dialog);
    if (position < kSliderMin || position > kSliderMax) return false;
    const float start = StartMultiplier(dialog);
    multiplier = position == PositionOf(start) ? start : MultiplierAt(position);
    return true;
}

void SetBox(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool BoxChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

}  // namespace

Options::Options(Interface* host) : ip(host) { LoadFromIni(); }

bool Options::LoadFromIni()
{
    wchar_t path[kIniPathSize];
    if (!BuildIniPath(ip, path)) return false;
    for (const IniKey& k : kIniKeys) {
        wchar_t value[kValueSize] = {};
        MaxSDK::Util::GetPrivateProfileStringW(k.section, k.key, k.defaultValue, value, kValueSize, path);
        this->*k.field = std::wcscmp(value, L"1") == 0;
    }
    return true;
}

bool Options::SaveToIni()
{
    wchar_t path[kIniPathSize];
    DWORD error = 0;
    if (!BuildIniPath(ip, path)) {
        error = ERROR_FILENAME_EXCED_RANGE;
    } else {
        CreateFolders(ConfigFolder(ip));
        for (const IniKey& k : kIniKeys) {
            SetLastError(0);
            if (MaxSDK::Util::WritePrivateProfileStringW(k.section, k.key, this->*k.field ? L"1" : L"0",
                                                         path))
                continue;
            error = GetLastError();
            if (!error) error = ERROR_WRITE_FAULT;
            break;
        }
    }
    if (!error) return true;
    // The switches keep what the user chose until the host ends; only the
    // next start would not see it.
    const std::wstring text = L"The settings could not be saved to \"" + IniPath(ConfigFolder(ip)) +
                              L"\":\n" + Widen(kov::systemErrorText(error));
    MessageBoxW(ip ? ip->GetMAXHWnd() : nullptr, text.c_str(), L"Error", MB_OK | MB_ICONERROR);
    return false;
}

bool Options::ShowDialog()
{
    const INT_PTR result =
        DialogBoxParamW(hInstance, MAKEINTRESOURCEW(IDD_OPTIONS), ip ? ip->GetMAXHWnd() : nullptr, DialogProc,
                        reinterpret_cast<LPARAM>(this));
    return result > 0;
}

INT_PTR CALLBACK Options::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    Options* options;
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
        options = reinterpret_cast<Options*>(lParam);
    } else {
        options = reinterpret_cast<Options*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
    }
    if (!options) return 0;
    return HandleDialogMessage(options, dialog, message, wParam, lParam);
}

INT_PTR Options::HandleDialogMessage(Options* options, HWND dialog, UINT message, WPARAM wParam,
                                     LPARAM /*lParam*/)
{
    switch (message) {
        case WM_INITDIALOG: {
            CenterWindow(dialog, GetParent(dialog));
            SetFocus(dialog);
            SetBox(dialog, IDC_HAIR_AND_FUR, options->hairAndFur);
            SetBox(dialog, IDC_GENERAL_CURVES, options->generalCurves);
            const HWND slider = GetDlgItem(dialog, IDC_RADIUS_SLIDER);
            KeepStartMultiplier(dialog, options->curveRadiusMultiplier);
            PostMessageW(slider, TBM_SETRANGEMIN, 1, kSliderMin);
            PostMessageW(slider, TBM_SETRANGEMAX, 1, kSliderMax);
            PostMessageW(slider, TBM_SETPOS, 1, PositionOf(options->curveRadiusMultiplier));
            SetMultiplierLabel(dialog, options->curveRadiusMultiplier);
            for (const CheckBox& box : kLaterBoxes) SetBox(dialog, box.id, options->*box.field);
            return 1;
        }
        case WM_NOTIFY: {
            if (SliderMultiplier(dialog, options->curveRadiusMultiplier))
                SetMultiplierLabel(dialog, options->curveRadiusMultiplier);
            return 0;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                    options->hairAndFur = BoxChecked(dialog, IDC_HAIR_AND_FUR);
                    options->generalCurves = BoxChecked(dialog, IDC_GENERAL_CURVES);
                    SliderMultiplier(dialog, options->curveRadiusMultiplier);
                    for (const CheckBox& box : kLaterBoxes) options->*box.field = BoxChecked(dialog, box.id);
                    EndDialog(dialog, 1);
                    options->SaveToIni();
                    return 1;
                case IDCANCEL:
                    EndDialog(dialog, 0);
                    return 1;
                default:
                    return 0;
            }
        default:
            return 0;
    }
}

}  // namespace Kov
