/*
 * Moves the real system pointer and presses its buttons, and reads back what the screen shows of a
 * window. Every pointer action goes through SetCursorPos and SendInput. The exported four then
 * pump this thread's messages until it has handled the input, while MoveTo, LeftButton and ClickAt
 * return at once. ScreenPixels waits until a screen capture of the window's rectangle equals what
 * the window's own DC holds. AfterDelay keeps each action in a map keyed by its thread timer's id.
 * WhenWindowShows builds on AfterDelay, checking every 20 ms until the window shows or the time
 * runs out.
 */
#include "PointerSupport.h"

#include "PixelSurface.h"

#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

void MovePointerTo(POINT screen)
{
    ::SetCursorPos(screen.x, screen.y);
    PumpUntilHandled();
}

void MovePointerOnto(HWND window)
{
    RECT rect{};
    ::GetWindowRect(window, &rect);
    // The window rectangle is in screen coordinates, so its middle needs no conversion: left 100
    // and right 300 give x 200.
    MovePointerTo(POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
}

void ClickLeft()
{
    LeftButton(true);
    LeftButton(false);
    PumpUntilHandled();
}

void ClickRight()
{
    // Both events go in one SendInput call, so no other input can fall between the press and the
    // release.
    INPUT inputs[2]{};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
    ::SendInput(2, inputs, sizeof(INPUT));
    PumpUntilHandled();
}

namespace {
void MoveToScreen(POINT screen)
{
    ::SetCursorPos(screen.x, screen.y);
    // A movement through the input queue, so the window sees it as the user's.
    INPUT input{};
    input.type = INPUT_MOUSE;
    // dx and dy stay zero, so the pointer stays where SetCursorPos put it.
    input.mi.dwFlags = MOUSEEVENTF_MOVE;
    ::SendInput(1, &input, sizeof(INPUT));
}
}  // namespace

void MoveTo(HWND hwnd, POINT client)
{
    // ClientToScreen converts in place, so `screen` starts as the client point and ends as its
    // screen point.
    POINT screen = client;
    ::ClientToScreen(hwnd, &screen);
    MoveToScreen(screen);
}

void LeftButton(bool down)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    ::SendInput(1, &input, sizeof(INPUT));
}

void ClickAt(HWND hwnd, POINT client)
{
    MoveTo(hwnd, client);
    LeftButton(true);
    LeftButton(false);
}

POINT CenterOf(HWND hwnd)
{
    RECT client{};
    ::GetClientRect(hwnd, &client);
    // A client rectangle's left and top are always 0, so halving right and bottom gives the
    // middle: 400 by 300 gives (200, 150).
    return POINT{client.right / 2, client.bottom / 2};
}

void ParkPointer()
{
    // The last pixel on each axis: a 1024 by 768 screen gives (1023, 767).
    MoveToScreen(POINT{::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1});
}

namespace {
// The window as it has drawn itself (a window DC reads what Wine will copy to the screen).
std::vector<DWORD> DrawnPixels(HWND window, const RECT& rect)
{
    PixelSurface surface(rect.right - rect.left, rect.bottom - rect.top, RGB(0, 0, 0));
    // GetWindowDC covers the whole window, frame included, so its size matches the GetWindowRect
    // capture it is compared with.
    HDC dc = ::GetWindowDC(window);
    CopyPixels(surface, dc, 0, 0, rect.right - rect.left, rect.bottom - rect.top);
    ::ReleaseDC(window, dc);
    return surface.RawPixels();
}
}  // namespace

bool PumpUntilOnScreen(HWND window)
{
    // What must appear: the long wait. A window partly covered (by a tip) never shows all of
    // itself, and its test fails.
    return PumpUntil(
        [window] {
            RECT rect{};
            ::GetWindowRect(window, &rect);
            // The vectors compare equal only when every pixel matches.
            return CaptureScreen(rect) == DrawnPixels(window, rect);
        },
        kWaitMs);
}

std::vector<DWORD> ScreenPixels(HWND window)
{
    if (!PumpUntilOnScreen(window)) {
        ADD_FAILURE() << "the screen never showed what the window drew";
        return {};
    }
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return CaptureScreen(rect);
}

namespace {
// A timer set with no window calls OnDelay on the thread that set it, from that thread's message
// loop.
std::map<UINT_PTR, std::function<void()>> s_delayed;

void CALLBACK OnDelay(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    auto found = s_delayed.find(id);
    if (found == s_delayed.end())
        return;
    // The action is moved out and erased before it runs, so an action that calls AfterDelay again
    // cannot disturb the entry being handled.
    auto action = std::move(found->second);
    s_delayed.erase(found);
    action();
}
}  // namespace

void AfterDelay(UINT ms, std::function<void()> action)
{
    // SetTimer returns 0 on failure; the action is then dropped and never runs.
    const UINT_PTR id = ::SetTimer(nullptr, 0, ms, OnDelay);
    if (id)
        s_delayed[id] = std::move(action);
}

HWND VisibleWindow(const char* windowClass, const char* caption)
{
    HWND window = ::FindWindowA(windowClass, caption);
    return window && ::IsWindowVisible(window) ? window : nullptr;
}

void WhenWindowShows(const char* windowClass, const char* caption, DWORD withinMs, std::function<void(HWND)> action)
{
    struct Watch {
        std::string windowClass;
        bool anyCaption;
        std::string caption;
        DWORD start;
        DWORD withinMs;
        std::function<void(HWND)> action;
    };
    // anyCaption keeps a null caption, which matches any caption, apart from an empty one.
    auto watch = std::make_shared<Watch>(
        Watch{windowClass, caption == nullptr, caption ? caption : "", ::GetTickCount(), withinMs, std::move(action)});
    // The closure sits behind a shared pointer so that it can hand a copy of itself to AfterDelay.
    auto look = std::make_shared<std::function<void()>>();
    *look = [watch, look] {
        HWND window = VisibleWindow(watch->windowClass.c_str(), watch->anyCaption ? nullptr : watch->caption.c_str());
        // Unsigned subtraction still works when the tick count wraps: a start of 4294967290 and a
        // now of 10 give 16.
        if (!window && ::GetTickCount() - watch->start < watch->withinMs) {
            AfterDelay(20, *look);
            return;
        }
        // The running closure is the copy AfterDelay stored, so clearing *look does not destroy
        // the code now running.
        const auto action = std::move(watch->action);
        *look = nullptr;  // ends the cycle of the closure holding itself
        action(window);
    };
    AfterDelay(20, *look);
}
