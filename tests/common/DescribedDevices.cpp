/*
 * Records what a UPnP search tells about each asked address in a shared Told block. The callback
 * holds its own shared_ptr copy, so it writes into live memory even on another thread after this
 * object is gone. WaitUntilTold, Of and TimesTold read that block under the same lock.
 */
#include "DescribedDevices.h"

#include "Wait.h"

void CDescribedDevices::Ask(CUpnpSearch& search, uint32_t address)
{
    search.DescribeDevice(address, [told = m_Told, address](const UpnpDevice& device) {
        const CSingleLock lock(told->Lock);
        told->Devices[address] = device;
        ++told->Times[address];
        ::SetEvent(told->Changed.Get());
    });
}

bool CDescribedDevices::WaitUntilTold(uint32_t address, DWORD ms) const
{
    const DWORD start = ::GetTickCount();
    // The event is auto-reset and set for any address, so a wake may belong to another one. The
    // count is checked again on each turn. Unsigned tick subtraction stays right across the tick
    // count's wrap.
    while (TimesTold(address) == 0) {
        const DWORD elapsed = ::GetTickCount() - start;
        if (elapsed >= ms)
            return false;
        ::WaitForSingleObject(m_Told->Changed.Get(), ms - elapsed);
    }
    return true;
}

UpnpDevice CDescribedDevices::Of(uint32_t address) const
{
    const CSingleLock lock(m_Told->Lock);
    const auto at = m_Told->Devices.find(address);
    return at != m_Told->Devices.end() ? at->second : UpnpDevice();
}

int CDescribedDevices::TimesTold(uint32_t address) const
{
    const CSingleLock lock(m_Told->Lock);
    const auto at = m_Told->Times.find(address);
    return at != m_Told->Times.end() ? at->second : 0;
}

bool AwaitDevice(CUpnpSearch& search, uint32_t address, UpnpDevice& device)
{
    CDescribedDevices devices;
    devices.Ask(search, address);
    // Waits on the search as a whole, not on this address, so the device is read even when no
    // answer came; it is empty then.
    const bool told = search.WaitForDescriptions(kWaitMs);
    device = devices.Of(address);
    return told;
}
