#pragma once

#include <windows.h>

// The windows activated on this thread while it lives, in turn (the main dialog, then a dialog it
// opens), each with an event set when it comes; for a test whose other thread plays the user.
class ActivationWatch {
public:
    static constexpr int kWindows = 2;

    ActivationWatch() {
        for (int i = 0; i < kWindows; ++i) {
            windows_[i] = nullptr;
            events_[i] = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        }
        hook_ = SetWindowsHookExW(WH_CBT, Watch, nullptr, GetCurrentThreadId());
    }
    ~ActivationWatch() {
        if (hook_) UnhookWindowsHookEx(hook_);
        for (HANDLE event : events_) CloseHandle(event);
    }
    ActivationWatch(const ActivationWatch&) = delete;
    ActivationWatch& operator=(const ActivationWatch&) = delete;

    bool Hooked() const { return hook_ != nullptr; }
    // The nth window activated (0: the first), waited for up to 20 s; null when none came.
    HWND Wait(int n) const { return WaitForSingleObject(events_[n], 20'000) == WAIT_OBJECT_0 ? windows_[n] : nullptr; }
    // The nth window activated so far, without waiting.
    HWND Window(int n) const { return windows_[n]; }

private:
    static LRESULT CALLBACK Watch(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_ACTIVATE) {
            for (int i = 0; i < kWindows; ++i) {
                if (windows_[i] == reinterpret_cast<HWND>(wParam)) break;
                if (windows_[i] == nullptr) {
                    windows_[i] = reinterpret_cast<HWND>(wParam);
                    SetEvent(events_[i]);
                    break;
                }
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    // A hook procedure has no context of its own: one watch at a time.
    inline static HWND windows_[kWindows] = {};
    inline static HANDLE events_[kWindows] = {};
    HHOOK hook_ = nullptr;
};
