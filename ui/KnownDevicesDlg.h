// CKnownDevicesDlg: every device the store remembers (name, MAC, last address, last and
// first seen in local time, whether it answered in the last run), sortable by each column,
// newest first at the start; Wake sends the device its wake-up packet, Forget removes it
// and its own name after a question.
#pragma once

#include "scan/WakeSender.h"
#include "ui/KnownDeviceRows.h"
#include "winlib/Dialog.h"
#include "winlib/ListCtrl.h"

#include <set>
#include <string>
#include <vector>

class CKnownDevicesDlg : public CDialog {
public:
    // `answered`: the MAC addresses the last run listed.
    CKnownDevicesDlg(CWnd* parent, std::set<std::string> answered, WakePlatform wake);

    // True once Forget has removed a device (and so perhaps an own name).
    bool ForgotAny() const { return m_ForgotAny; }

protected:
    void DoDataExchange() override;
    BOOL OnInitDialog() override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    void FillList();
    void OnColumnClick(int column);
    void OnWake();
    void OnForget();
    // The selected device's index in m_Rows, or -1.
    int SelectedRow() const;
    void SetStatus(const std::string& text);

    std::set<std::string> m_Answered;
    WakePlatform m_Wake;
    CListCtrl m_List;
    std::vector<KnownDeviceRow> m_Rows;  // in the list's order
    KnownDeviceColumn m_SortColumn = kKnownLastSeen;
    bool m_SortAscending = false;
    bool m_ForgotAny = false;
};
