// What a run makes of the store of known devices: which of its devices are new (their MAC was
// not in the store when the run began; the very first run, with an empty store, has none),
// and the devices it listed remembered once it has ended. No window.
#pragma once

#include "scan/ScanResultsQueue.h"

#include <windows.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

class CNewDevices {
public:
    // A new run: nothing is new until the store has been read.
    void Reset() { m_Known.reset(); }
    // The MAC addresses the store held as the run began.
    void SetKnown(std::set<std::string> macs) { m_Known = std::move(macs); }
    bool IsKnownRead() const { return m_Known.has_value(); }
    // `mac` as the list shows it.
    bool IsNew(const std::string& mac) const { return m_Known && !m_Known->empty() && m_Known->count(mac) == 0; }

private:
    std::optional<std::set<std::string>> m_Known;
};

// Remembers every host of `hosts` (a run's last reports) with its address and the name found
// on the network, seen now; the store's answer (ERROR_SUCCESS or why not).
LONG RememberRunHosts(const std::vector<ScanResult>& hosts);
