/*
 * Turns the remembered devices into the rows of the Known Devices dialog: one row for each map
 * entry, sorted by any column, with each cell's text formatted only when it is asked for. Compare
 * gives a three-way order for one column, with times and addresses ordered by their parsed
 * numbers; SortKnownDeviceRows applies it in either direction and breaks ties by MAC.
 * MakeKnownDeviceRows uses the same sort for its first order, newest Last Seen first.
 */
#include "ui/KnownDeviceRows.h"

#include "net/Ipv4Address.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

namespace {
uint64_t TimeKey(const std::string& utc)
{
    // The key starts at zero and the parse's result is ignored, so a time that yields nothing
    // sorts as the earliest.
    uint64_t time = 0;
    ParseStoreTime(utc, time);
    return time;
}

uint32_t AddressKey(const std::string& dotted)
{
    uint32_t address = 0;
    ParseAddress(dotted.c_str(), address);
    return address;
}

// Negative, zero or positive as `a` comes before `b` in `column`, ascending.
int Compare(const KnownDeviceRow& a, const KnownDeviceRow& b, KnownDeviceColumn column)
{
    // Only operator< is needed, so strings, numbers and bools all fit; false comes before true, so
    // "No" rows come first in ascending order.
    const auto order = [](const auto& x, const auto& y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (column) {
    case kKnownName:
        return order(a.Name, b.Name);
    case kKnownAddress:
        return order(AddressKey(a.LastAddress), AddressKey(b.LastAddress));
    case kKnownLastSeen:
        return order(TimeKey(a.LastSeen), TimeKey(b.LastSeen));
    case kKnownFirstSeen:
        return order(TimeKey(a.FirstSeen), TimeKey(b.FirstSeen));
    case kKnownAnswered:
        return order(a.Answered, b.Answered);
    case kKnownMac:
        return order(a.Mac, b.Mac);
    // The count is no column: every row compares equal, and only the MAC tie-break orders them.
    case kKnownColumnCount:
        break;
    }
    return 0;
}
}  // namespace

std::vector<KnownDeviceRow> MakeKnownDeviceRows(const KnownDeviceMap& known, const DeviceNameMap& ownNames,
                                                const std::set<std::string>& answered)
{
    std::vector<KnownDeviceRow> rows;
    rows.reserve(known.size());
    for (const auto& device : known) {
        // The lookup uses the same MAC key as the known map; an own name, when there is one, is
        // shown in place of the name last found.
        const auto own = ownNames.find(device.first);
        rows.push_back(KnownDeviceRow{device.first, own != ownNames.end() ? own->second : device.second.LastName,
                                      device.second.LastAddress, device.second.LastSeen, device.second.FirstSeen,
                                      answered.count(device.first) > 0});
    }
    SortKnownDeviceRows(rows, kKnownLastSeen, false);
    return rows;
}

void SortKnownDeviceRows(std::vector<KnownDeviceRow>& rows, KnownDeviceColumn column, bool ascending)
{
    // Ties go by MAC ascending whatever the direction: two rows with the same Last Seen keep the
    // order A before B even when the column is sorted newest first.
    std::stable_sort(rows.begin(), rows.end(), [column, ascending](const KnownDeviceRow& a, const KnownDeviceRow& b) {
        const int order = Compare(a, b, column);
        if (order != 0)
            return ascending ? order < 0 : order > 0;
        return a.Mac < b.Mac;
    });
}

std::string LocalTimeText(const std::string& utc)
{
    uint64_t time = 0;
    if (!ParseStoreTime(utc, time))
        return std::string();
    // The 64-bit value is split the way FILETIME stores it, with its low 32 bits in the first
    // field and its high 32 bits in the second.
    FILETIME universal{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
    FILETIME local{};
    SYSTEMTIME parts{};
    if (!::FileTimeToLocalFileTime(&universal, &local) || !::FileTimeToSystemTime(&local, &parts))
        return std::string();
    char date[80] = "";
    char clock[80] = "";
    // If either the date or the clock cannot be formatted, the whole cell is left empty instead of
    // showing half a time.
    if (::GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &parts, nullptr, date, sizeof(date)) == 0 ||
        ::GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &parts, nullptr, clock, sizeof(clock)) == 0)
        return std::string();
    return std::string(date) + " " + clock;
}

std::string KnownDeviceCellText(const KnownDeviceRow& row, KnownDeviceColumn column)
{
    switch (column) {
    case kKnownName:
        return row.Name;
    case kKnownMac:
        return row.Mac;
    case kKnownAddress:
        return row.LastAddress;
    case kKnownLastSeen:
        return LocalTimeText(row.LastSeen);
    case kKnownFirstSeen:
        return LocalTimeText(row.FirstSeen);
    case kKnownAnswered:
        // Answered is shown as a word; the sort orders the underlying bool, not this text.
        return row.Answered ? "Yes" : "No";
    case kKnownColumnCount:
        break;
    }
    return std::string();
}
