/*
 * A test version of the main dialog. By default it puts inert scan platforms in place and counts
 * every attempt to start a run thread, until a test supplies its own platforms. A thread-local
 * pointer and a WH_CALLWNDPROCRET hook reach every dialog this thread creates, so that its
 * hyperlinks record addresses instead of opening them. The destructor fails the test for any
 * counted attempt or recorded address. DriveWindow runs the test's steps on a driver thread while
 * the dialog runs modally on this one. RunOnWindowThread sends a registered message that makes the
 * window carry out a function.
 */
#include "TestMainWindow.h"

#include "JoinedThread.h"
#include "MainWindowSupport.h"
#include "PointerSupport.h"
#include "VantrelDriver.h"
#include "WindowTestSupport.h"

#include "controls/StaticHyperLink.h"

#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <utility>

ScanPlatformsFactory RecordingScanPlatforms()
{
    // The window handle is ignored; each operation does nothing or reports failure.
    return [](HANDLE) {
        ScanPlatforms platforms;
        platforms.Run.SendArpRequestsAhead = [](const std::vector<IPAddr>&) {};
        platforms.Run.StartProbe = [](const std::shared_ptr<const HostProbeTask>&) { return CHandle(); };
        platforms.Run.WaitForAll = [](DWORD, const HANDLE*, DWORD) -> DWORD { return WAIT_FAILED; };
        platforms.Probes.SendARP = [](IPAddr, IPAddr, void*, ULONG*) -> DWORD { return ERROR_NOT_SUPPORTED; };
        platforms.Probes.LookUpName = [](const sockaddr*, int, char*, DWORD, int) -> int { return EAI_FAIL; };
        platforms.Probes.AskHostName = [](uint32_t) { return std::string(); };
        return platforms;
    };
}

namespace {
// The test window whose dialogs this thread is making (the hook has no other way to it).
thread_local CTestMainWindow* t_Window = nullptr;
}  // namespace

CTestMainWindow::CTestMainWindow(const DiscoveryPlatform& discovery) : CCorvaleDlg(discovery)
{
    CCorvaleDlg::SetScanPlatforms(RecordingScanPlatforms());
    // Attempts are counted only while m_Recording holds, which is until SetScanPlatforms gives the
    // test's own platforms.
    CCorvaleDlg::SetRunThreadStart([this](std::function<void()> body) {
        if (m_Recording)
            ++*m_Attempts;
        return m_ThreadStart(std::move(body));
    });
    // Every dialog of this thread, the window itself included, once it has set its links up.
    m_OuterWindow = t_Window;
    t_Window = this;
    m_DialogHook = ::SetWindowsHookExA(WH_CALLWNDPROCRET, OnWindowProcDone, nullptr, ::GetCurrentThreadId());
    EXPECT_NE(m_DialogHook, nullptr) << "the links of the test window would start a browser";
}

void CTestMainWindow::SetScanPlatforms(ScanPlatformsFactory platforms)
{
    m_Recording = false;
    CCorvaleDlg::SetScanPlatforms(std::move(platforms));
}

void CTestMainWindow::SetRunThreadStart(RunThreadStart start)
{
    m_ThreadStart = std::move(start);
}

LRESULT CALLBACK CTestMainWindow::OnWindowProcDone(int code, WPARAM wp, LPARAM lp)
{
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lp);
    // This hook runs after the dialog procedure has returned from WM_INITDIALOG, when the links
    // already exist.
    if (code == HC_ACTION && call && call->message == WM_INITDIALOG && t_Window)
        t_Window->RecordLinksOf(call->hwnd);
    return ::CallNextHookEx(nullptr, code, wp, lp);
}

void CTestMainWindow::RecordLinksOf(HWND dialog) const
{
    // Only direct children are visited.
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (auto* link = dynamic_cast<CStaticHyperLink*>(CWnd::FromHandle(child))) {
            // The lambda captures m_Opened by value rather than `this`; a null address is recorded
            // as an empty string.
            link->SetPlatform({[opened = m_Opened](const char* address) {
                const std::lock_guard<std::mutex> hold(opened->Lock);
                opened->Addresses.push_back(address ? address : "");
            }});
        }
    }
}

std::vector<std::string> CTestMainWindow::TakeOpenedAddresses()
{
    const std::lock_guard<std::mutex> hold(m_Opened->Lock);
    // std::exchange empties the list, so each address is returned once.
    return std::exchange(m_Opened->Addresses, {});
}

namespace {
// RegisterWindowMessageA returns the same id for the same string, so sender and handler agree.
const UINT kRunActionMessage = ::RegisterWindowMessageA("Vantrel test: run on the window's thread");
}

// SendMessageA waits until the handler returns, so the pointer to `action` stays valid while it
// runs on the window's thread.
void RunOnWindowThread(HWND window, const std::function<void()>& action)
{
    ::SendMessageA(window, kRunActionMessage, 0, reinterpret_cast<LPARAM>(&action));
}

bool CTestMainWindow::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    if (msg == kRunActionMessage && lp) {
        (*reinterpret_cast<const std::function<void()>*>(lp))();
        result = 0;
        return true;
    }
    return CCorvaleDlg::OnMessage(msg, wp, lp, result);
}

CTestMainWindow::~CTestMainWindow()
{
    if (m_DialogHook)
        ::UnhookWindowsHookEx(m_DialogHook);
    t_Window = m_OuterWindow;
    EXPECT_EQ(m_Attempts->load(), 0) << "the window tried to scan, and the test did not expect it";
    for (const std::string& address : TakeOpenedAddresses())
        ADD_FAILURE() << "a link of the window opened " << address << ", and the test did not expect it";
}

namespace {

// Ends what a test that stopped early (a wait that ran out under load) left up over the
// window, innermost first: the window refuses a close while a dialog of its own is up, and a
// test must fail, never hang.
void EndBoxesLeftUp(HWND window)
{
    // At most 8 rounds, so a box that keeps reappearing cannot hang the test.
    for (int round = 0; round < 8; ++round) {
        HWND box = FindOwnedBox(window);
        if (!box)
            return;
        while (const HWND inner = FindOwnedBox(box))
            box = inner;
        // Cancel is tried first and OK after it, each given 2000 ms to hide or destroy the box.
        for (const int id : {IDCANCEL, IDOK}) {
            ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
            if (PumpUntil([box] { return !::IsWindow(box) || !::IsWindowVisible(box); }, 2000))
                break;
        }
    }
}

}  // namespace

void DriveWindow(CTestMainWindow& dialog, const std::function<void(HWND dialog)>& drive)
{
    // The callback on the window's thread writes `shown` and the driver thread reads it, so it is
    // atomic.
    std::atomic<HWND> shown{nullptr};
    CJoinedThread driver([&] {
        if (!PumpUntil([&] { return shown.load() != nullptr; }, kWaitMs * 2))
            return;
        // Real input goes to the foreground window; the pointer goes out of the way after.
        ::SetForegroundWindow(shown);
        drive(shown);
        ParkPointer();
        // The steps may already have closed the window.
        if (!::IsWindow(shown))
            return;
        EndBoxesLeftUp(shown);
        ::PostMessageA(shown, WM_CLOSE, 0, 0);
    });
    ASSERT_TRUE(driver.Started());
    // The watch is set up before DoModal, so it runs from the dialog's own modal loop.
    WhenDialogShows("Vantrel", [&shown](HWND hwnd) { shown = hwnd; });
    dialog.DoModal();
    driver.Join();
}

std::string AnswerMessageBox(HWND dialog)
{
    // An empty string when no box shows up in time.
    const HWND box = WaitForOwnedBox(dialog, kWaitMs * 2);
    if (!box)
        return std::string();
    const std::string text = CVantrelProcess::MessageBoxText(box);
    CVantrelProcess::PressOk(box);
    return text;
}
