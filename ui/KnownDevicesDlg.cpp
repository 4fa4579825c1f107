/*
 * A dialog that lists every remembered device and lets the user re-sort the list, wake the
 * selected device or forget it. OnInitDialog reads the device store and the own names once, builds
 * m_Rows from them and fills the list; FillList inserts items in m_Rows order, so a list index is
 * also an m_Rows index. A column click re-sorts m_Rows and refills the list. Wake and Forget act
 * on the selected row and report back through the status line, and Forget also removes the row
 * from m_Rows.
 */
#include "ui/KnownDevicesDlg.h"

#include "res/resource.h"
#include "settings/DeviceNames.h"
#include "settings/KnownDevices.h"
#include "winlib/MessageBox.h"

#include <commctrl.h>

#include <utility>

namespace {
const char kCaption[] = "Vantrel";
// Indexed by KnownDeviceColumn, so the entries must stay in the enum's order: Name, MAC, Last
// Address, Last Seen, First Seen, Answered.
const struct {
    const char* Heading;
    int Width;
} kColumns[kKnownColumnCount] = {
    {"Name", 150}, {"MAC Address", 120}, {"Last Address", 95}, {"Last Seen", 125}, {"First Seen", 125}, {"Answered", 70},
};
}  // namespace

CKnownDevicesDlg::CKnownDevicesDlg(CWnd* parent, std::set<std::string> answered, WakePlatform wake)
    : CDialog(IDD_KNOWN_DEVICES, parent), m_Answered(std::move(answered)), m_Wake(std::move(wake))
{
}

void CKnownDevicesDlg::DoDataExchange()
{
    DDX_Control(IDC_KNOWN_LIST, m_List);
}

BOOL CKnownDevicesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_List.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    for (int column = 0; column < kKnownColumnCount; ++column)
        m_List.InsertColumn(column, kColumns[column].Heading, LVCFMT_LEFT, kColumns[column].Width);
    // Read when asked for, on this thread: no run fills the list meanwhile that it could hold up.
    m_Rows = MakeKnownDeviceRows(ReadKnownDevices(), ReadDeviceNames(), m_Answered);
    FillList();
    // An empty text clears the status line when there are rows to show.
    SetStatus(m_Rows.empty() ? "No device is remembered yet: a scan remembers every device it lists." : "");
    return TRUE;
}

void CKnownDevicesDlg::FillList()
{
    m_List.DeleteAllItems();
    for (size_t i = 0; i < m_Rows.size(); ++i) {
        // The Name cell is the item itself; columns 1 and up are set as subitems of the row just
        // inserted.
        const int row = m_List.InsertItem(static_cast<int>(i), KnownDeviceCellText(m_Rows[i], kKnownName).c_str(), 0);
        for (int column = 1; column < kKnownColumnCount; ++column)
            m_List.SetItemText(row, column,
                               KnownDeviceCellText(m_Rows[i], static_cast<KnownDeviceColumn>(column)).c_str());
    }
}

bool CKnownDevicesDlg::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    // Only clicks on Wake and Forget are handled here; any other command returns false and gets
    // its usual handling.
    if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
        if (LOWORD(wp) == IDC_KNOWN_WAKE)
            OnWake();
        else if (LOWORD(wp) == IDC_KNOWN_FORGET)
            OnForget();
        else
            return false;
        result = 0;
        return true;
    }
    if (msg == WM_NOTIFY) {
        const auto& header = *reinterpret_cast<const NMHDR*>(lp);
        // Only column clicks from the list are taken, and for those the header is the start of an
        // NMLISTVIEW, so the cast is sound.
        if (header.idFrom != IDC_KNOWN_LIST || header.code != static_cast<UINT>(LVN_COLUMNCLICK))
            return false;
        OnColumnClick(reinterpret_cast<const NMLISTVIEW*>(lp)->iSubItem);
        result = 0;
        return true;
    }
    return false;
}

void CKnownDevicesDlg::OnColumnClick(int column)
{
    // The index is checked before it is cast, so no value outside the enum reaches the sort.
    if (column < 0 || column >= kKnownColumnCount)
        return;
    // A second click on the same heading turns the order round; times start newest first.
    const auto clicked = static_cast<KnownDeviceColumn>(column);
    // A first click on Name sorts it ascending and a second reverses it; a first click on Last
    // Seen or First Seen sorts newest first.
    if (clicked == m_SortColumn)
        m_SortAscending = !m_SortAscending;
    else
        m_SortAscending = clicked != kKnownLastSeen && clicked != kKnownFirstSeen;
    m_SortColumn = clicked;
    SortKnownDeviceRows(m_Rows, m_SortColumn, m_SortAscending);
    FillList();
}

int CKnownDevicesDlg::SelectedRow() const
{
    const int row = m_List.GetNextItem(-1, LVNI_SELECTED);
    // A selection with no matching entry in m_Rows counts as no selection.
    return row >= 0 && static_cast<size_t>(row) < m_Rows.size() ? row : -1;
}

void CKnownDevicesDlg::SetStatus(const std::string& text)
{
    ::SetDlgItemTextA(m_hWnd, IDC_KNOWN_STATUS, text.c_str());
}

void CKnownDevicesDlg::OnWake()
{
    const int row = SelectedRow();
    if (row < 0) {
        SetStatus("Choose the device to wake in the list.");
        return;
    }
    // WakeDevice returns the text the status line shows, whether it succeeded or failed.
    SetStatus(WakeDevice(m_Rows[row].Mac, m_Rows[row].LastAddress, m_Wake));
}

void CKnownDevicesDlg::OnForget()
{
    const int row = SelectedRow();
    if (row < 0) {
        SetStatus("Choose the device to forget in the list.");
        return;
    }
    // The MAC is copied because the row is erased before the final status message uses it.
    const std::string mac = m_Rows[row].Mac;
    const std::string question = "Forget the device " + mac +
                                 "? Its own name goes with it, and the next scan that finds it shows it as new.";
    if (::MessageBoxA(m_hWnd, question.c_str(), kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The device is forgotten first and its own name is cleared by writing an empty one; if
    // forgetting fails, the name is left alone. If clearing the name fails, the device is already
    // forgotten but its row stays on screen next to the error.
    LONG status = ForgetKnownDevice(mac);
    if (status == ERROR_SUCCESS)
        status = WriteDeviceName(mac, std::string());
    if (status != ERROR_SUCCESS) {
        const std::string text = "The device could not be forgotten: " + SystemErrorText(static_cast<DWORD>(status));
        ::MessageBoxA(m_hWnd, text.c_str(), kCaption, MB_OK | MB_ICONERROR);
        return;
    }
    // This flag is set only after both writes have succeeded.
    m_ForgotAny = true;
    // Erasing the row keeps the remaining rows in their current sort order, so the refilled list
    // still matches m_Rows index for index.
    m_Rows.erase(m_Rows.begin() + row);
    FillList();
    SetStatus(mac + " was forgotten.");
}
