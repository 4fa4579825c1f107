// The rows of the Known Devices dialog as values: one per remembered device, its texts and
// their order. No window.
#pragma once

#include "settings/DeviceNames.h"
#include "settings/KnownDevices.h"

#include <set>
#include <string>
#include <vector>

enum KnownDeviceColumn { kKnownName, kKnownMac, kKnownAddress, kKnownLastSeen, kKnownFirstSeen, kKnownAnswered,
                         kKnownColumnCount };

struct KnownDeviceRow {
    std::string Mac;
    std::string Name;  // the own name, else the name last found
    std::string LastAddress;
    std::string LastSeen;   // UTC, as stored; empty when unknown
    std::string FirstSeen;
    bool Answered = false;  // listed by the last run
};

// Every device of `known`, newest first.
std::vector<KnownDeviceRow> MakeKnownDeviceRows(const KnownDeviceMap& known, const DeviceNameMap& ownNames,
                                                const std::set<std::string>& answered);

// Orders `rows` by `column` (times by time, an unknown one oldest; addresses by number),
// then by MAC.
void SortKnownDeviceRows(std::vector<KnownDeviceRow>& rows, KnownDeviceColumn column, bool ascending);

// A stored UTC time in the user's local time and format; empty for an empty or bad one.
std::string LocalTimeText(const std::string& utc);

// The text of `column` of `row` as the dialog shows it.
std::string KnownDeviceCellText(const KnownDeviceRow& row, KnownDeviceColumn column);
