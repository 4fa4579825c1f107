// The main window as the window tests build it. Behind Start Scan sits a scan platform that
// sends nothing, unless the test gives its own: a press that reaches Start Scan by mistake
// never sends a packet, and the test that made it fails when its window goes. The press is
// counted on the window's own thread as the run's thread starts, so one just before the window
// goes is counted too. Its links, and those of every dialog it opens, record what they would
// open instead of starting a browser; a test that did not take what they recorded fails.
#pragma once

#include "MainWindowSupport.h"
#include "ui/CorvaleDlg.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CTestMainWindow : public CCorvaleDlg {
public:
    explicit CTestMainWindow(const DiscoveryPlatform& discovery = LanDiscovery());
    ~CTestMainWindow() override;

    // A test's own platform: its runs are its own, no longer counted. A test's own thread
    // start still sits behind the count while the recording platform is in place.
    void SetScanPlatforms(ScanPlatformsFactory platforms);
    void SetRunThreadStart(RunThreadStart start);

    // Runs started on the recording platform so far; no longer held against the test.
    int TakeScanAttempts() { return m_Attempts->exchange(0); }
    // Addresses the links asked to open so far; no longer held against the test.
    std::vector<std::string> TakeOpenedAddresses();

protected:
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    struct OpenedAddresses {
        std::mutex Lock;
        std::vector<std::string> Addresses;
    };
    static LRESULT CALLBACK OnWindowProcDone(int code, WPARAM wp, LPARAM lp);
    void RecordLinksOf(HWND dialog) const;

    std::shared_ptr<std::atomic<int>> m_Attempts = std::make_shared<std::atomic<int>>(0);
    std::atomic<bool> m_Recording{true};
    RunThreadStart m_ThreadStart = StartRunThread;
    std::shared_ptr<OpenedAddresses> m_Opened = std::make_shared<OpenedAddresses>();
    HHOOK m_DialogHook = nullptr;
    CTestMainWindow* m_OuterWindow = nullptr;  // another test window of this thread, restored after
};

// Runs `action` on the thread of `window` (a CTestMainWindow) between two of its messages, and
// returns once it has run: what it posts comes before anything another thread posts later.
void RunOnWindowThread(HWND window, const std::function<void()>& action);

// Runs `dialog` on this thread while `drive` works it from another, as a user would; the
// window goes at the end whatever happened, and the driver has ended when this returns.
void DriveWindow(CTestMainWindow& dialog, const std::function<void(HWND dialog)>& drive);
// Reads the message box the window shows next and presses OK; empty when none came.
std::string AnswerMessageBox(HWND dialog);

// The platform behind a test window's Start Scan: every call fails; no probe thread is started, no
// request sent, no name asked.
ScanPlatformsFactory RecordingScanPlatforms();
