// The user's export choices: ten switches kept in the ini file
// "tessaroexport7.ini" in the host's plug-in configuration folder, and the
// curve radius multiplier, which lives only until the host ends. One object
// is shared by the plug-in, the action callback and every export.
#pragma once

#include "MaxIncludes.h"

namespace Kov {

class Options {
public:
    // Defaults (all switches on but general curves and layers, multiplier
    // 1.0), then the switches from the ini file.
    explicit Options(Interface* ip);

    // Read or write the ten switches. False when the ini path does not fit
    // its buffer; nothing is read or written then.
    bool LoadFromIni();
    // Creates the configuration folder when it is missing. False when the
    // file could not be written, which the user is told in a message box
    // over the host's main window; the switches keep their values.
    bool SaveToIni();

    // The options dialog (template 116), modal over the host's main window;
    // true when it was confirmed with OK. The slider opens at the position
    // nearest to the multiplier, which stays exactly as it was while the
    // slider is not moved from there.
    bool ShowDialog();

    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    static INT_PTR HandleDialogMessage(Options* options, HWND dialog, UINT message, WPARAM wParam,
                                       LPARAM lParam);

    bool hairAndFur = true;
    bool generalCurves = false;
    bool photometricLights = true;
    bool skyLights = true;
    bool bones = true;
    bool transformAnimations = true;
    bool cameraAnimations = true;
    bool deformable = true;
    bool cameras = true;
    bool layers = false;
    float curveRadiusMultiplier = 1.0f;
    Interface* ip;
};

}  // namespace Kov
