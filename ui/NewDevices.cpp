#include "ui/NewDevices.h"

#include "settings/DeviceNames.h"
#include "settings/KnownDevices.h"

LONG RememberRunHosts(const std::vector<ScanResult>& hosts)
{
    std::vector<DeviceSighting> seen;
    seen.reserve(hosts.size());
    for (const ScanResult& host : hosts) {
        char mac[kMacTextCapacity] = {};
        FormatMacAddress(host.Mac.data(), static_cast<ULONG>(host.Mac.size()), mac, sizeof(mac));
        seen.push_back(DeviceSighting{mac, host.Address, host.Name});
    }
    // The own names decide only what goes past the store's limit.
    return RecordSightings(seen, StoreTimeNow(), ReadDeviceNames());
}
