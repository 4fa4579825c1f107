/*
 * Implements the main window tests' helpers with plain Win32 messages. Two fixed adapter tables
 * stand in for discovery. Other helpers read and set the range controls, read and pick rows of the
 * results list, press Start Scan and read its caption, and find dialogs the window owns. Most
 * readers send messages to the window's controls, so they work from a driver thread while the
 * window's own thread answers them. ClickStart posts instead, so the caller never waits on the
 * click's handling. WaitForOwnedBox repeats FindOwnedBox through PumpUntil, and RunMainWindow ties
 * a show hook to DoModal.
 */
#include "MainWindowSupport.h"

#include "AdapterTable.h"
#include "WindowTestSupport.h"
#include "res/resource.h"
#include "ui/CorvaleDlg.h"
#include "TestMainWindow.h"
#include "Wait.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>

const DiscoveryPlatform& LanDiscovery()
{
    // A function-local static is built once, on the first call, so the returned reference stays
    // valid for every test that takes it: one wireless adapter with a /24 mask.
    static const DiscoveryPlatform platform =
        TablePlatform({{IF_TYPE_IEEE80211, "Wireless LAN adapter", "10.20.30.40", "255.255.255.0", "10.20.30.1"}});
    return platform;
}

const DiscoveryPlatform& NoNetworkDiscovery()
{
    // An empty table, so discovery finds no adapter at all.
    static const DiscoveryPlatform platform = TablePlatform({});
    return platform;
}

std::ostream& operator<<(std::ostream& out, const RangeState& s)
{
    return out << (s.automatic ? "automatic" : "") << (s.manual ? "manual" : "") << " start '" << s.start << "'"
               << (s.startEnabled ? " enabled" : " disabled") << " end '" << s.end << "'"
               << (s.endEnabled ? " enabled" : " disabled");
}

std::string AddressOf(HWND dialog, int id)
{
    if (::SendDlgItemMessageA(dialog, id, IPM_ISBLANK, 0, 0))
        return std::string();
    DWORD a = 0;
    ::SendDlgItemMessageA(dialog, id, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&a));
    char text[16];
    std::snprintf(text, sizeof(text), "%lu.%lu.%lu.%lu", a >> 24, (a >> 16) & 255, (a >> 8) & 255, a & 255);
    return text;
}

// The address travels by value in lParam, packed with the first field in the high byte, as
// AddressOf unpacks it.
void SetAddress(HWND dialog, int id, DWORD address)
{
    ::SendDlgItemMessageA(dialog, id, IPM_SETADDRESS, 0, static_cast<LPARAM>(address));
}

RangeState ReadRangeState(HWND dialog)
{
    RangeState state;
    state.automatic = ::IsDlgButtonChecked(dialog, IDC_AUTOMATIC) == BST_CHECKED;
    state.manual = ::IsDlgButtonChecked(dialog, IDC_MANUAL) == BST_CHECKED;
    state.startEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_START_ADDRESS)) != FALSE;
    state.endEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_END_ADDRESS)) != FALSE;
    state.start = AddressOf(dialog, IDC_START_ADDRESS);
    state.end = AddressOf(dialog, IDC_END_ADDRESS);
    return state;
}

HWND ResultsList(HWND dialog)
{
    return ::GetDlgItem(dialog, IDC_RESULTS_LIST);
}

std::string CellText(HWND list, int row, int column)
{
    // Text longer than this 512-byte buffer comes back cut to fit.
    char text[512] = "";
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof(text);
    ::SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

void SelectRow(HWND list, int row)
{
    LVITEMA state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // A row of -1 makes the list apply the state to every item, and a state of 0 under the same
    // mask clears selection and focus. Any other row gets both on that row only.
    state.state = row >= 0 ? state.stateMask : 0;
    ::SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
}

POINT OnRow(HWND list, int row)
{
    RECT rect{};
    // LVM_GETITEMRECT reads which part to measure from left on input; LVIR_LABEL asks for the
    // first column's label, and left is then overwritten with the result.
    rect.left = LVIR_LABEL;
    ::SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
    // 20 pixels in from the label's left edge and halfway down lands on the text rather than its
    // border. The point is then moved into screen coordinates for pointer input.
    POINT point{rect.left + 20, (rect.top + rect.bottom) / 2};
    ::ClientToScreen(list, &point);
    return point;
}

// The BN_CLICKED notice carries the button's own handle, as the button itself would send it.
void ClickStart(HWND dialog)
{
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_START_SCAN, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDC_START_SCAN)));
}

std::string StartCaption(HWND dialog)
{
    char text[64] = "";
    ::GetDlgItemTextA(dialog, IDC_START_SCAN, text, sizeof(text));
    return text;
}

bool IsControlEnabled(HWND dialog, int id)
{
    return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE;
}

namespace {
// Carries the search into the enumeration callback through its LPARAM and brings the first match
// back in box.
struct BoxSearch {
    HWND owner;
    const char* caption;  // null: any
    HWND box;
};

BOOL CALLBACK MatchOwnedBox(HWND hwnd, LPARAM param)
{
    auto& search = *reinterpret_cast<BoxSearch*>(param);
    char name[16] = "";
    char caption[64] = "";
    ::GetClassNameA(hwnd, name, sizeof(name));
    ::GetWindowTextA(hwnd, caption, sizeof(caption));
    // #32770 is the system's dialog class, used both by message boxes and by template dialogs. The
    // owner, visibility and the optional caption narrow the match. A caption longer than 63
    // characters is cut and cannot match.
    if (std::strcmp(name, "#32770") == 0 && ::GetWindow(hwnd, GW_OWNER) == search.owner && ::IsWindowVisible(hwnd) &&
        (!search.caption || std::strcmp(caption, search.caption) == 0))
        search.box = hwnd;
    // Returning FALSE stops the enumeration, so the first match is the one kept.
    return search.box == nullptr;
}
}  // namespace

HWND FindOwnedBox(HWND owner, const char* caption)
{
    BoxSearch search{owner, caption, nullptr};
    ::EnumThreadWindows(::GetWindowThreadProcessId(owner, nullptr), MatchOwnedBox, reinterpret_cast<LPARAM>(&search));
    return search.box;
}

HWND WaitForOwnedBox(HWND owner, DWORD ms, const char* caption)
{
    HWND box = nullptr;
    // The lambda stores every attempt, so box ends null when no match came within ms.
    PumpUntil([&] { return (box = FindOwnedBox(owner, caption)) != nullptr; }, ms);
    return box;
}

INT_PTR RunMainWindow(const DiscoveryPlatform& discovery, std::function<void(HWND)> action)
{
    // The hook is armed before DoModal, because DoModal holds this thread until the window is
    // gone.
    CTestMainWindow dialog(discovery);
    WhenDialogShows("Vantrel", std::move(action));
    return dialog.DoModal();
}
