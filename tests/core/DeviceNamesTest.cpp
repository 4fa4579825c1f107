// The store of the user's own device names against the test prefix's registry: which values
// written by hand it takes, and what it writes and removes; and which name a row shows, an
// own name by its MAC or the name found by its address.
#include "settings/DeviceNames.h"
#include "net/TextConversion.h"
#include "settings/Settings.h"
#include "ui/ShownNames.h"
#include "SettingsKey.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const kNames = CSettingsKey::kDeviceNames;

std::string Text(const char* text) { return std::string(text) + '\0'; }

TEST(DeviceNameStore, TakesOnlyValuesNamedByAMacWithAUsableName)
{
    struct Case {
        const char* what;
        std::string valueName;
        DWORD type;
        std::string bytes;
        DeviceNameMap expected;
    };
    const std::string longest(63, 'n');
    const Case cases[] = {
        {"a name", "00-1B-21-00-00-0A", REG_SZ, Text("Den TV"), {{"00-1B-21-00-00-0A", "Den TV"}}},
        {"unterminated", "00-1B-21-00-00-0A", REG_SZ, "Den TV", {{"00-1B-21-00-00-0A", "Den TV"}}},
        {"text after the terminator", "02-5A-00-00-00-0E", REG_SZ, std::string("Laptop\0junk", 11),
         {{"02-5A-00-00-00-0E", "Laptop"}}},
        {"spaces around it are dropped", "02-5A-00-00-00-0E", REG_SZ, Text("  My laptop "),
         {{"02-5A-00-00-00-0E", "My laptop"}}},
        {"markup kept as text", "02-5A-00-00-00-0E", REG_SZ, Text("<b>Tom & \"Jerry\"</b>"),
         {{"02-5A-00-00-00-0E", "<b>Tom & \"Jerry\"</b>"}}},
        {"code page letters", "02-5A-00-00-00-0E", REG_SZ, Text("K\xFC" "che"), {{"02-5A-00-00-00-0E", "K\xFC" "che"}}},
        {"63 characters", "02-5A-00-00-00-0E", REG_SZ, Text(longest.c_str()), {{"02-5A-00-00-00-0E", longest}}},
        {"63 characters and spaces", "02-5A-00-00-00-0E", REG_SZ, Text((" " + longest + "  ").c_str()),
         {{"02-5A-00-00-00-0E", longest}}},
        // Value names are case-blind in the registry: a hand-written lower-case one is the same device.
        {"lower-case MAC", "02-5a-00-00-00-0e", REG_SZ, Text("Laptop"), {{"02-5A-00-00-00-0E", "Laptop"}}},
        {"64 characters", "02-5A-00-00-00-0E", REG_SZ, Text((longest + "x").c_str()), {}},
        {"2000 characters", "02-5A-00-00-00-0E", REG_SZ, Text(std::string(2000, 'x').c_str()), {}},
        {"empty", "02-5A-00-00-00-0E", REG_SZ, Text(""), {}},
        {"no bytes", "02-5A-00-00-00-0E", REG_SZ, std::string(), {}},
        {"spaces only", "02-5A-00-00-00-0E", REG_SZ, Text("   "), {}},
        {"a tab", "02-5A-00-00-00-0E", REG_SZ, Text("Den\tTV"), {}},
        {"a line break", "02-5A-00-00-00-0E", REG_SZ, Text("Den\r\nTV"), {}},
        {"an escape sequence", "02-5A-00-00-00-0E", REG_SZ, Text("\x1b[31mRed"), {}},
        {"DEL", "02-5A-00-00-00-0E", REG_SZ, Text("Den\x7FTV"), {}},
        {"expandable text", "02-5A-00-00-00-0E", REG_EXPAND_SZ, Text("Laptop"), {}},
        {"a number", "02-5A-00-00-00-0E", REG_DWORD, std::string("\1\0\0\0", 4), {}},
        {"colons", "02:5A:00:00:00:0E", REG_SZ, Text("Laptop"), {}},
        {"no separators", "025A0000000E", REG_SZ, Text("Laptop"), {}},
        {"five bytes", "02-5A-00-00-00", REG_SZ, Text("Laptop"), {}},
        {"seven bytes", "02-5A-00-00-00-0E-01", REG_SZ, Text("Laptop"), {}},
        {"not hex", "02-5A-00-00-00-0G", REG_SZ, Text("Laptop"), {}},
        {"an IP address", "10.77.0.14", REG_SZ, Text("Laptop"), {}},
        {"the default value", "", REG_SZ, Text("Laptop"), {}},
        {"a long value name", std::string(300, 'A'), REG_SZ, Text("Laptop"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSettingsKey key;
        key.SetValue(c.valueName.c_str(), c.type, c.bytes.data(), static_cast<DWORD>(c.bytes.size()), kNames);
        EXPECT_EQ(ReadDeviceNames(), c.expected);
    }
}

TEST(DeviceNameStore, AMissingKeyOrAnEmptyOneHoldsNoNames)
{
    CSettingsKey key;
    EXPECT_TRUE(ReadDeviceNames().empty());
    key.SetDword("Automatic", 1);  // the settings alone
    EXPECT_TRUE(ReadDeviceNames().empty());
}

// Good and bad values side by side: the bad ones cost the good ones nothing. The values too
// long for the reader's buffers come first, whether the registry lists values as written or
// sorted by name.
TEST(DeviceNameStore, ReadsEveryGoodValueBesideBadOnes)
{
    CSettingsKey key;
    key.SetText("00-00-00-00-00-01", std::string(2000, 'x'), true, kNames);
    key.SetText(("00-0" + std::string(300, '0')).c_str(), "Ignored", true, kNames);
    key.SetText("00-1B-21-00-00-0A", "Desk", true, kNames);
    key.SetText("nonsense", "Ignored", true, kNames);
    key.SetText("02-5A-00-00-00-0E", "Bad\tname", true, kNames);
    key.SetText(std::string(300, 'x').c_str(), "Ignored", true, kNames);
    key.SetText("B0-BE-76-00-00-01", "Router upstairs", false, kNames);
    EXPECT_EQ(ReadDeviceNames(), (DeviceNameMap{{"00-1B-21-00-00-0A", "Desk"}, {"B0-BE-76-00-00-01", "Router upstairs"}}));
}

TEST(DeviceNameStore, WritesTrimmedTextAndRemovesWithAnEmptyName)
{
    CSettingsKey key;
    key.SetDword("Automatic", 0);
    ASSERT_EQ(WriteDeviceName("02-5a-00-00-00-0e", "  Laptop <Anna> "), ERROR_SUCCESS);
    ASSERT_EQ(WriteDeviceName("00-1B-21-00-00-0A", "Desk"), ERROR_SUCCESS);
    auto stored = CSettingsKey::ReadAll(kNames);
    ASSERT_EQ(stored.size(), 2u);
    // Upper case, as the list shows it, and terminated.
    ASSERT_EQ(stored.count("02-5A-00-00-00-0E"), 1u);
    EXPECT_EQ(stored["02-5A-00-00-00-0E"].type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(stored["02-5A-00-00-00-0E"].bytes, Text("Laptop <Anna>"));
    EXPECT_EQ(stored["00-1B-21-00-00-0A"].bytes, Text("Desk"));

    // A new name replaces the old; an empty one, or spaces, removes it; removing twice is fine.
    ASSERT_EQ(WriteDeviceName("00-1B-21-00-00-0A", "Office desk"), ERROR_SUCCESS);
    EXPECT_EQ(CSettingsKey::Read("00-1B-21-00-00-0A", kNames)->bytes, Text("Office desk"));
    ASSERT_EQ(WriteDeviceName("02-5A-00-00-00-0E", "   "), ERROR_SUCCESS);
    ASSERT_EQ(WriteDeviceName("02-5A-00-00-00-0E", ""), ERROR_SUCCESS);
    EXPECT_EQ(ReadDeviceNames(), (DeviceNameMap{{"00-1B-21-00-00-0A", "Office desk"}}));
    // The three settings are left alone.
    EXPECT_EQ(CSettingsKey::Read("Automatic")->bytes, std::string(4, '\0'));
    EXPECT_EQ(ReadStoredSettings().Automatic, false);
}

TEST(DeviceNameStore, RefusesToWriteWhatItWouldNotRead)
{
    CSettingsKey key;
    EXPECT_NE(WriteDeviceName("02-5A-00-00-00", "Laptop"), ERROR_SUCCESS);
    EXPECT_NE(WriteDeviceName("02-5A-00-00-00-0E", "Lap\ttop"), ERROR_SUCCESS);
    EXPECT_NE(WriteDeviceName("02-5A-00-00-00-0E", std::string(64, 'x')), ERROR_SUCCESS);
    EXPECT_TRUE(CSettingsKey::ReadAll(kNames).empty());
}

// The registry keeps no lasting key below a volatile one: the name's key cannot be made and
// the write says so.
TEST(DeviceNameStore, AKeyThatCannotBeMadeIsReported)
{
    CSettingsKey key;
    HKEY settings = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                                nullptr, &settings, nullptr),
              ERROR_SUCCESS);
    ::RegCloseKey(settings);
    EXPECT_NE(WriteDeviceName("02-5A-00-00-00-0E", "Laptop"), ERROR_SUCCESS);
    EXPECT_TRUE(ReadDeviceNames().empty());
}

TEST(DeviceNameStore, NamesAreCheckedOnceTrimmed)
{
    struct Case {
        const char* name;
        DeviceNameFault expected;
    };
    const std::string longest(63, 'n');
    const Case cases[] = {
        {"Den TV", DeviceNameFault::None},
        {"", DeviceNameFault::None},
        {"   ", DeviceNameFault::None},
        {"<script>&amp;", DeviceNameFault::None},
        {"\x80\xFF", DeviceNameFault::None},
        {"Den\tTV", DeviceNameFault::ControlCharacter},
        {"Den\nTV", DeviceNameFault::ControlCharacter},
        {"\x1b", DeviceNameFault::ControlCharacter},
        {"\x7F", DeviceNameFault::ControlCharacter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckDeviceName(c.name), c.expected);
    }
    EXPECT_EQ(CheckDeviceName(longest), DeviceNameFault::None);
    EXPECT_EQ(CheckDeviceName("  " + longest + "  "), DeviceNameFault::None);
    EXPECT_EQ(CheckDeviceName(longest + "x"), DeviceNameFault::TooLong);
    EXPECT_EQ(TrimDeviceName("  a b  "), "a b");
}

std::string Repeat(const std::string& text, size_t times)
{
    std::string repeated;
    for (size_t i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// A name's limit is in characters, as the dialog says: a double-byte character of an East
// Asian code page, or a UTF-8 sequence, is one, and a cut never splits one.
TEST(DeviceNameStore, ANameIsCountedAndCutByCharacterInItsCodePage)
{
    constexpr UINT kShiftJis = 932;
    constexpr UINT kGbk = 936;
    // Shift-JIS: "日" 93 FA, "本" 96 7B, "ソ" 83 5C (its trail byte a backslash), half-width
    // "ｱ" B1 alone. GBK: "中" D6 D0. UTF-8: "é" C3 A9, "中" E4 B8 AD, "📺" F0 9F 93 BA.
    struct Case {
        const char* what;
        UINT codePage;
        std::string name;
        size_t characters;
        DeviceNameFault fault;
        std::string cutToTwo;
    };
    const Case cases[] = {
        {"Shift-JIS pairs", kShiftJis, "\x93\xFA\x96\x7B\x93\xFA", 3, DeviceNameFault::None, "\x93\xFA\x96\x7B"},
        {"a trail byte that is a backslash", kShiftJis, "A\x83\x5C\x83\x5C", 3, DeviceNameFault::None, "A\x83\x5C"},
        {"half-width katakana, one byte each", kShiftJis, "\xB1\xB1\xB1", 3, DeviceNameFault::None, "\xB1\xB1"},
        {"a lead byte at the end", kShiftJis, "AB\x93", 3, DeviceNameFault::None, "AB"},
        {"63 double-byte characters", kShiftJis, Repeat("\x93\xFA", 63), 63, DeviceNameFault::None, "\x93\xFA\x93\xFA"},
        {"64 double-byte characters", kShiftJis, Repeat("\x93\xFA", 64), 64, DeviceNameFault::TooLong,
         "\x93\xFA\x93\xFA"},
        {"63 GBK characters", kGbk, Repeat("\xD6\xD0", 63), 63, DeviceNameFault::None, "\xD6\xD0\xD6\xD0"},
        {"UTF-8 of every length", CP_UTF8, "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x93\xBA", 4, DeviceNameFault::None,
         "a\xC3\xA9"},
        {"a UTF-8 cut after a three-byte one", CP_UTF8, "\xE4\xB8\xAD\xF0\x9F\x93\xBA\xC3\xA9", 3,
         DeviceNameFault::None, "\xE4\xB8\xAD\xF0\x9F\x93\xBA"},
        {"63 two-byte UTF-8 characters", CP_UTF8, Repeat("\xC3\xA9", 63), 63, DeviceNameFault::None,
         "\xC3\xA9\xC3\xA9"},
        {"63 four-byte UTF-8 characters and spaces around", CP_UTF8, "  " + Repeat("\xF0\x9F\x93\xBA", 63) + " ", 66,
         DeviceNameFault::None, "  "},
        {"64 two-byte UTF-8 characters", CP_UTF8, Repeat("\xC3\xA9", 64), 64, DeviceNameFault::TooLong,
         "\xC3\xA9\xC3\xA9"},
        {"broken UTF-8, a byte each", CP_UTF8, "\xC3\xE4\xB8" "A", 4, DeviceNameFault::None, "\xC3\xE4"},
        {"Windows-1252, a byte each", 1252, "\xE9\xE9\xE9", 3, DeviceNameFault::None, "\xE9\xE9"},
        {"64 bytes of Windows-1252", 1252, Repeat("\xE9", 64), 64, DeviceNameFault::TooLong, "\xE9\xE9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CountCharacters(c.name, c.codePage), c.characters);
        EXPECT_EQ(CheckDeviceName(c.name, c.codePage), c.fault);
        EXPECT_EQ(CutToCharacters(c.name, 2, c.codePage), c.cutToTwo);
    }
    // A name found on the network is cut to what the box may hold, whole characters only.
    struct CutCase {
        const char* what;
        UINT codePage;
        std::string found;
        std::string cut;
    };
    const CutCase cuts[] = {
        {"40 double-byte characters stay", kShiftJis, Repeat("\x93\xFA", 40), Repeat("\x93\xFA", 40)},
        {"64 double-byte characters", kShiftJis, Repeat("\x93\xFA", 64), Repeat("\x93\xFA", 63)},
        {"40 two-byte UTF-8 characters stay", CP_UTF8, Repeat("\xC3\xA9", 40), Repeat("\xC3\xA9", 40)},
        {"70 three-byte UTF-8 characters", CP_UTF8, Repeat("\xE4\xB8\xAD", 70), Repeat("\xE4\xB8\xAD", 63)},
        {"70 bytes of Windows-1252", 1252, Repeat("x", 70), Repeat("x", 63)},
    };
    for (const CutCase& c : cuts) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CutDeviceName(c.found, c.codePage), c.cut);
    }
}

// Each step: the own names change, or a row's name is found (again), or the rows go, or a row
// is redrawn; what it shows after each. Two rows share the MAC 02:..:01 (one device on two
// addresses); .9 has another.
TEST(ShownNames, AnOwnNameByMacWinsOverTheFoundNameByAddressAndGivesItBackWhenRemoved)
{
    const std::string kMac = "02-00-00-00-00-01";
    const std::string kOther = "02-00-00-00-00-02";
    const DeviceNameMap desk{{kMac, "Office desk"}};
    struct Step {
        enum { Own, Found, Forget, Redraw } does;
        std::string address, mac, text;  // Found: the name found; Redraw: the row's cell
        std::string shows;
        DeviceNameMap names = {};  // Own
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"an own name for both rows of its MAC, none for another MAC",
         {{Step::Own, "", "", "", "", desk},
          {Step::Found, "10.1.2.5", kMac, "desktop-pc", "Office desk"},
          {Step::Found, "10.1.2.8", kMac, "desktop-wifi", "Office desk"},
          {Step::Found, "10.1.2.9", kOther, "nas", "nas"},
          {Step::Own, "", "", "", "", {}},
          {Step::Redraw, "10.1.2.5", kMac, "Office desk", "desktop-pc"},
          {Step::Redraw, "10.1.2.8", kMac, "Office desk", "desktop-wifi"},
          {Step::Redraw, "10.1.2.9", kOther, "nas", "nas"}}},
        {"a found name that changes after the own name was set",
         {{Step::Found, "10.1.2.5", kMac, "", ""},
          {Step::Own, "", "", "", "", desk},
          {Step::Redraw, "10.1.2.5", kMac, "", "Office desk"},
          {Step::Found, "10.1.2.5", kMac, "desktop-pc", "Office desk"},
          {Step::Own, "", "", "", "", {}},
          {Step::Redraw, "10.1.2.5", kMac, "Office desk", "desktop-pc"}}},
        {"a device's late report (UPnP) under an own name",
         {{Step::Own, "", "", "", "", desk},
          {Step::Found, "10.1.2.5", kMac, "", "Office desk"},
          {Step::Found, "10.1.2.5", kMac, "Family NAS", "Office desk"},
          {Step::Own, "", "", "", "", {}},
          {Step::Redraw, "10.1.2.5", kMac, "Office desk", "Family NAS"}}},
        {"a row written before any own name: its cell is its found name",
         {{Step::Own, "", "", "", "", desk},
          {Step::Redraw, "10.1.2.5", kMac, "desktop-pc", "Office desk"},
          {Step::Own, "", "", "", "", {}},
          {Step::Redraw, "10.1.2.5", kMac, "Office desk", "desktop-pc"}}},
        {"a new run forgets the last run's found names",
         {{Step::Found, "10.1.2.5", kMac, "old-name", "old-name"},
          {Step::Forget, "", "", "", ""},
          {Step::Own, "", "", "", "", desk},
          {Step::Redraw, "10.1.2.5", kMac, "new-name", "Office desk"},
          {Step::Own, "", "", "", "", {}},
          {Step::Redraw, "10.1.2.5", kMac, "Office desk", "new-name"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CShownNames shown;
        int number = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE("step " + std::to_string(++number));
            switch (step.does) {
            case Step::Own:
                shown.SetOwnNames(step.names);
                break;
            case Step::Found:
                EXPECT_EQ(shown.OnFound(step.address, step.mac, step.text), step.shows);
                break;
            case Step::Forget:
                shown.ForgetRows();
                break;
            case Step::Redraw:
                EXPECT_EQ(shown.ShownName(step.address, step.mac, step.text), step.shows);
                break;
            }
        }
    }
}

}  // namespace
