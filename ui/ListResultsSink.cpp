/*
 * Turns a run's reports into rows of the results list. A found host appends a row for its address
 * in the found colour with the interim description. Its naming later rewrites that row's name and
 * description, found again by the same address. The shown name comes from the own-names object
 * when one is set, and the new-device check picks the final colour and mark.
 */
#include "ui/ListResultsSink.h"

#include "controls/EnhancedListCtrl.h"
#include "ui/NewDevices.h"
#include "ui/ScanResultTexts.h"
#include "ui/ShownNames.h"

#include <string>

namespace {
// Column 0 is the address, which is passed to AppendRow as the row's own text.
enum ResultColumn { kNameColumn = 1, kMacColumn = 2, kDescriptionColumn = 3 };
}  // namespace

void CListResultsSink::OnHostFound(const char* address, const BYTE* mac, ULONG macLength)
{
    char macText[kMacTextCapacity] = {};
    FormatMacAddress(mac, macLength, macText, sizeof(macText));
    // An empty answer leaves the Name column blank until the host is named.
    const std::string shown = m_Names ? m_Names->OnFound(address, macText, std::string()) : std::string();
    if (!shown.empty()) {
        m_List.AppendRow(address, 0,
                         {{kNameColumn, shown.c_str()}, {kMacColumn, macText}, {kDescriptionColumn, kFoundDescription}},
                         kFoundRowTextColor);
        return;
    }
    m_List.AppendRow(address, 0, {{kMacColumn, macText}, {kDescriptionColumn, kFoundDescription}}, kFoundRowTextColor);
}

void CListResultsSink::OnHostNamed(const char* address, const char* name, HostRole role, const BYTE* mac,
                                   ULONG macLength, const char* device)
{
    const std::string description = HostDescription(role, mac, macLength, device);
    char macText[kMacTextCapacity] = {};
    FormatMacAddress(mac, macLength, macText, sizeof(macText));
    // Without own names, the name found on the network is shown unchanged.
    const std::string shown = m_Names ? m_Names->OnFound(address, macText, name) : std::string(name);
    // Without a new-devices object, no row is ever treated as new.
    const bool isNew = m_NewDevices && m_NewDevices->IsNew(macText);
    // The user may sort the list at any time: the row is found again by its address.
    m_List.SetRowByKey(address, {{kNameColumn, shown.c_str()}, {kDescriptionColumn, description.c_str()}},
                       isNew ? kNewRowTextColor : kDoneRowTextColor);
    if (isNew)
        m_List.MarkRowByKey(address, kNewRowOverlay);
}
