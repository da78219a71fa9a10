// Records the message boxes that the code under test shows on this thread
// and answers each with OK, so that a test neither blocks nor needs a user.
#pragma once

#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace kovtest {

struct ShownMessageBox {
    std::wstring caption;
    std::wstring text;
    HWND owner = nullptr;
    int buttons = 0;    // push buttons in the box
    bool icon = false;  // an icon beside the text
};

class MessageBoxWatcher {
public:
    MessageBoxWatcher()
    {
        Current() = this;
        hook = SetWindowsHookExW(WH_CBT, &MessageBoxWatcher::Hook, nullptr, GetCurrentThreadId());
    }
    ~MessageBoxWatcher()
    {
        UnhookWindowsHookEx(hook);
        Current() = nullptr;
    }
    MessageBoxWatcher(const MessageBoxWatcher&) = delete;
    MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

    std::vector<ShownMessageBox> shown;
    // Runs while each box is up, before it is answered.
    std::function<void()> onShow;

private:
    static MessageBoxWatcher*& Current()
    {
        static MessageBoxWatcher* current = nullptr;
        return current;
    }

    static BOOL CALLBACK Child(HWND child, LPARAM param)
    {
        ShownMessageBox& box = *reinterpret_cast<ShownMessageBox*>(param);
        wchar_t className[64] = {};
        GetClassNameW(child, className, 64);
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        if (lstrcmpiW(className, L"Button") == 0) {
            ++box.buttons;
        } else if (lstrcmpiW(className, L"Static") == 0) {
            if ((style & SS_TYPEMASK) == SS_ICON) {
                box.icon = true;
            } else {
                std::wstring text(size_t(GetWindowTextLengthW(child)) + 1, L'\0');
                text.resize(size_t(GetWindowTextW(child, &text[0], int(text.size()))));
                if (!text.empty()) box.text = text;
            }
        }
        return TRUE;
    }

    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        MessageBoxWatcher* self = Current();
        if (code == HCBT_DESTROYWND && self) {
            // A handle may come back for a later box once this one is gone.
            HWND gone = reinterpret_cast<HWND>(wParam);
            auto& open = self->answered;
            open.erase(std::remove(open.begin(), open.end(), gone), open.end());
        }
        if (code == HCBT_ACTIVATE && self) {
            HWND box = reinterpret_cast<HWND>(wParam);
            // A box that loses and regains activation (another process's window
            // under load) is still one box.
            if (std::find(self->answered.begin(), self->answered.end(), box) != self->answered.end()) {
                return CallNextHookEx(nullptr, code, wParam, lParam);
            }
            wchar_t className[64] = {};
            GetClassNameW(box, className, 64);
            if (lstrcmpW(className, L"#32770") == 0) {
                ShownMessageBox shown;
                wchar_t caption[256] = {};
                GetWindowTextW(box, caption, 256);
                shown.caption = caption;
                shown.owner = GetWindow(box, GW_OWNER);
                EnumChildWindows(box, &MessageBoxWatcher::Child, reinterpret_cast<LPARAM>(&shown));
                self->shown.push_back(shown);
                self->answered.push_back(box);
                if (self->onShow) self->onShow();
                PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    HHOOK hook = nullptr;
    std::vector<HWND> answered;  // boxes recorded and answered, still open
};

}  // namespace kovtest
