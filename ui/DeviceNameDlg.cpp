/*
 * A small dialog for giving one device its own name: it shows the device's address and MAC beside
 * an edit box holding the name it starts with. OnInitDialog fills the labels, cuts the starting
 * name to what an own name can be, and hands the box the focus with its whole text selected. OnOK
 * trims and checks what the box holds; a faulty name is refused and the dialog stays open, while
 * an accepted one is kept in m_Name before the dialog ends with IDOK. Painting covers the client
 * area with the shaded background, and the labels are drawn over it transparently.
 */
#include "ui/DeviceNameDlg.h"

#include "res/resource.h"
#include "settings/DeviceNames.h"
#include "ui/ShadedBackground.h"
#include "winlib/DC.h"

#include <utility>
#include <vector>

namespace {
const char kCaption[] = "Vantrel";
const char kControlCharacterText[] =
    "A device name cannot contain control characters such as tabs or line breaks.";
const char kTooLongText[] = "A device name can have at most 63 characters.";
}  // namespace

CDeviceNameDlg::CDeviceNameDlg(CWnd* parent, std::string address, std::string mac, std::string name)
    : CDialog(IDD_DEVICE_NAME, parent), m_Address(std::move(address)), m_Mac(std::move(mac)), m_Name(std::move(name))
{
}

BOOL CDeviceNameDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    ::SetDlgItemTextA(m_hWnd, IDC_DEVICE_ADDRESS, m_Address.c_str());
    ::SetDlgItemTextA(m_hWnd, IDC_DEVICE_MAC, m_Mac.c_str());
    // A name found on the network may be longer than an own name can be.
    m_Name = CutDeviceName(m_Name);
    // EM_LIMITTEXT stops the user from typing past kMaxDeviceNameLength characters; selecting all
    // the text means the first keystroke replaces the starting name.
    HWND box = GetDlgItem(IDC_DEVICE_NAME);
    ::SendMessageA(box, EM_LIMITTEXT, kMaxDeviceNameLength, 0);
    ::SetWindowTextA(box, m_Name.c_str());
    ::SendMessageA(box, EM_SETSEL, 0, -1);
    ::SetFocus(box);
    // FALSE keeps the dialog manager from moving the focus off the box that SetFocus just chose.
    return FALSE;  // the focus is set
}

void CDeviceNameDlg::OnOK()
{
    HWND box = GetDlgItem(IDC_DEVICE_NAME);
    // One more byte than the reported length leaves room for the terminating null that
    // GetWindowTextA writes.
    std::vector<char> text(static_cast<size_t>(::GetWindowTextLengthA(box)) + 1);
    ::GetWindowTextA(box, text.data(), static_cast<int>(text.size()));
    // The check runs on the trimmed text, so it judges exactly the name that would be kept.
    const std::string name = TrimDeviceName(text.data());
    // Every fault returns before EndDialog: the dialog stays open with the user's text, and m_Name
    // keeps its earlier value.
    switch (CheckDeviceName(name)) {
    case DeviceNameFault::ControlCharacter:
        Refuse(kControlCharacterText);
        return;
    case DeviceNameFault::TooLong:
        Refuse(kTooLongText);
        return;
    case DeviceNameFault::None:
        break;
    }
    m_Name = name;
    EndDialog(IDOK);
}

// After the error box closes, the focus goes back to the name box with all of its text selected,
// so the user can retype at once.
void CDeviceNameDlg::Refuse(const char* why)
{
    ::MessageBoxA(m_hWnd, why, kCaption, MB_OK | MB_ICONERROR);
    HWND box = GetDlgItem(IDC_DEVICE_NAME);
    ::SetFocus(box);
    ::SendMessageA(box, EM_SETSEL, 0, -1);
}

bool CDeviceNameDlg::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    switch (msg) {
    case WM_PAINT:
        OnPaint();
        result = 0;
        return true;
    // DefaultCtlColor's result is not used; the transparent mode and the null brush let the shaded
    // background show through behind each label.
    case WM_CTLCOLORSTATIC:
        // The labels are drawn straight onto the generated background.
        DefaultCtlColor(msg, wp, lp);
        ::SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
        result = reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
        return true;
    default:
        return false;
    }
}

void CDeviceNameDlg::OnPaint()
{
    const CPaintDC dc(m_hWnd);
    const RECT client = GetClientRect();
    PaintShadedBackground(dc, m_Background, client.right, client.bottom);
}
