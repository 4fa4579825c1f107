// The Known Devices dialog's rows as values: which name a row shows, whether it answered, and
// the order of each column.
#include "ui/KnownDeviceRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The four devices differ in Last Seen, address and name so that each sort gives a distinct order;
// 03 has every field empty, and 04 has no name, so blanks and ties get tested too.
const KnownDeviceMap kKnown{
    {"00-00-00-00-00-01", {"2026-12-01T10:00:00Z", "2026-12-11T10:00:00Z", "10.77.0.20", "printer"}},
    {"00-00-00-00-00-02", {"2026-11-01T10:00:00Z", "2026-12-12T09:00:00Z", "10.77.0.3", "laptop"}},
    {"00-00-00-00-00-03", {"", "", "", ""}},  // nothing usable
    {"00-00-00-00-00-04", {"2026-12-10T10:00:00Z", "2026-12-10T10:00:00Z", "10.77.0.100", ""}},
};

// Keeps only the last two hex digits of each 17-character MAC, so "00-00-00-00-00-02" becomes "02"
// and the expected orders read as short lists.
std::vector<std::string> Macs(const std::vector<KnownDeviceRow>& rows)
{
    std::vector<std::string> macs;
    for (const KnownDeviceRow& row : rows)
        macs.push_back(row.Mac.substr(15));
    return macs;
}

TEST(KnownDeviceRows, NewestFirstWithTheOwnNameAndWhetherItAnswered)
{
    // 04 gets the own name "Den TV" and only 01 answered; rows come newest Last Seen first, 02
    // (12-12), 01, 04, then 03 with no time last.
    const auto rows = MakeKnownDeviceRows(kKnown, {{"00-00-00-00-00-04", "Den TV"}}, {"00-00-00-00-00-01"});
    EXPECT_EQ(Macs(rows), (std::vector<std::string>{"02", "01", "04", "03"}));
    EXPECT_EQ(rows[0].Name, "laptop");
    EXPECT_FALSE(rows[0].Answered);
    EXPECT_TRUE(rows[1].Answered);
    EXPECT_EQ(rows[2].Name, "Den TV");
    EXPECT_EQ(KnownDeviceCellText(rows[1], kKnownAnswered), "Yes");
    EXPECT_EQ(KnownDeviceCellText(rows[0], kKnownAnswered), "No");
    EXPECT_EQ(KnownDeviceCellText(rows[3], kKnownLastSeen), "") << "a time that is not known";
    EXPECT_FALSE(KnownDeviceCellText(rows[0], kKnownLastSeen).empty());
}

TEST(KnownDeviceRows, EachColumnSortsByWhatItMeans)
{
    struct Case {
        KnownDeviceColumn column;
        bool ascending;
        std::vector<std::string> order;
    };
    // Descending Answered puts 01 first, yet the three that did not answer stay in ascending MAC
    // order.
    const Case cases[] = {
        {kKnownName, true, {"03", "04", "02", "01"}},  // "", "", laptop, printer; a tie by MAC
        {kKnownAddress, true, {"03", "02", "01", "04"}},        // none, .3, .20, .100: by number, not text
        {kKnownAddress, false, {"04", "01", "02", "03"}},
        {kKnownLastSeen, false, {"02", "01", "04", "03"}},
        {kKnownFirstSeen, true, {"03", "02", "01", "04"}},
        {kKnownMac, false, {"04", "03", "02", "01"}},
        {kKnownAnswered, false, {"01", "02", "03", "04"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + (c.ascending ? " up" : " down"));
        // Rows are rebuilt from kKnown in each pass, so one case's sort never feeds the next.
        auto rows = MakeKnownDeviceRows(kKnown, {}, {"00-00-00-00-00-01"});
        SortKnownDeviceRows(rows, c.column, c.ascending);
        EXPECT_EQ(Macs(rows), c.order);
    }
}

}  // namespace
