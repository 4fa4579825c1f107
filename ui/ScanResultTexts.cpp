/*
 * Builds the texts the window shows for a run. A host's description comes from its role, else its
 * UPnP device text, else its adapter's maker. It also builds the end-of-run summary, the
 * new-devices line and the Description column's width.
 */
#include "ui/ScanResultTexts.h"

#include "net/MacMakers.h"
#include "net/TextConversion.h"

#include <cstdio>

const char kFoundDescription[] = "Found! Getting Host Name Now....";
const char kOwnSystemDescription[] = "This is your current system";
const char kRouterDescription[] = "This is your Router";
const char kPrivateMacDescription[] = "Private MAC (randomised)";

std::string MakerDescription(const BYTE* mac, ULONG length)
{
    // Only a 6-byte address is looked up; anything else yields an empty description.
    if (!mac || length != kMacAddressLength)
        return std::string();
    // A locally administered address is caught before the maker lookup.
    if (IsLocallyAdministered(mac))
        return kPrivateMacDescription;
    // The registries' names are UTF-8; the list shows the system's code page.
    return FromWide(ToWide(std::string(MacMaker(mac)), CP_UTF8), CP_ACP);
}

std::string HostDescription(HostRole role, const BYTE* mac, ULONG length, const char* device)
{
    switch (role) {
    case HostRole::OwnSystem:
        return kOwnSystemDescription;
    case HostRole::Router:
        return kRouterDescription;
    case HostRole::Other:
        break;
    }
    // An empty device text counts as none and falls through to the maker.
    if (device && device[0])
        return device;
    return MakerDescription(mac, length);
}

void FormatScanSummary(int rows, char* text, size_t size)
{
    if (!text || size == 0)
        return;
    // Zero and negative counts both give the no-system sentence; a count of 1 gives "1 system".
    if (rows > 0)
        std::snprintf(text, size, "Scanning is finished. Currently %d %s are connected to your network.", rows,
                      rows == 1 ? "system" : "systems");
    else
        std::snprintf(text, size, "Scanning is finished. No system is currently connected to your Network");
}

std::string NewDevicesLine(int count)
{
    if (count <= 0)
        return std::string();
    return std::to_string(count) + (count == 1 ? " new device" : " new devices") + " since the last scan.";
}

int DescriptionColumnWidth(int rows)
{
    // For example, 10 rows give 163 and 9 rows give 180.
    return rows >= kManyRows ? kDescriptionWidthManyRows : kDescriptionWidthFewRows;
}
