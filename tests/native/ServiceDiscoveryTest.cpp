// DNS service discovery answers are untrusted input: the browse query byte by byte, answers as
// casting sticks, printers, Macs and AirPlay receivers send them, hostile ones, and a bounded run
// of mutated ones, all under the sanitizers. The expected texts are typed out.
#include "net/ServiceDiscovery.h"
#include "tests/common/CleanText.h"
#include "tests/common/DnsPackets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kId = 0x4A21;
constexpr uint32_t kFrom = 0x0A4D0015;  // 10.77.0.21
constexpr uint16_t kFlush = 0x8001;     // class IN with mDNS's cache-flush bit

// ---- The query ----

TEST(ServiceBrowse, AsksPointersOfTheServiceTypesInOneStandardQuery)
{
    // Header with id 0x4A21, no flags and 8 questions. Each service type's name is written out in
    // full, none compressed against another, and each asks type 12 (PTR) in class 1. The order of
    // the types is part of what is checked.
    const Bytes expected = Cat({
        Bytes{0x4A, 0x21, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0},
        Bytes{11}, Text("_googlecast"), Bytes{4}, Text("_tcp"), Bytes{5}, Text("local"), Bytes{0, 0, 12, 0, 1},
        Labels("_device-info._tcp.local"), Bytes{0, 12, 0, 1},
        Labels("_airplay._tcp.local"), Bytes{0, 12, 0, 1},
        Labels("_raop._tcp.local"), Bytes{0, 12, 0, 1},
        Labels("_ipp._tcp.local"), Bytes{0, 12, 0, 1},
        Labels("_printer._tcp.local"), Bytes{0, 12, 0, 1},
        Labels("_pdl-datastream._tcp.local"), Bytes{0, 12, 0, 1},
        Labels("_hap._tcp.local"), Bytes{0, 12, 0, 1},
    });
    EXPECT_EQ(BuildServiceBrowseQuery(kId), expected);
    EXPECT_EQ(kMulticastDnsGroup, (224u << 24) | 251u);
}

TEST(ServiceBrowse, FollowUpQuestionsKeepTheirLabelsOrGiveNoQuery)
{
    // An instance's own label may hold dots and spaces: it stays one label.
    const std::vector<DnsQuestion> followUps = {
        {{"My.Printer", "_ipp", "_tcp", "local"}, 33},
        {{"My.Printer", "_ipp", "_tcp", "local"}, 16},
        {{"printer", "local"}, 1},
    };
    // My.Printer keeps its dot inside one 10-byte label. Types 33, 16 and 1 ask for SRV, TXT and A
    // records, each in class 1.
    const Bytes expected = Cat({
        Bytes{0x12, 0x34, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0},
        Bytes{10}, Text("My.Printer"), Labels("_ipp._tcp.local"), Bytes{0, 33, 0, 1},
        Bytes{10}, Text("My.Printer"), Labels("_ipp._tcp.local"), Bytes{0, 16, 0, 1},
        Labels("printer.local"), Bytes{0, 1, 0, 1},
    });
    EXPECT_EQ(BuildDnsQuery(0x1234, followUps), expected);

    // 3 labels of 63 and one of 61 take 255 bytes with their lengths and the final 0.
    const std::vector<std::string> longest = {std::string(63, 'a'), std::string(63, 'b'), std::string(63, 'c'),
                                              std::string(61, 'd')};
    // 12 header bytes, the 255-byte name, and 4 bytes of type and class.
    EXPECT_EQ(BuildDnsQuery(1, {{longest, 1}}).size(), 12u + 255 + 4);
    std::vector<std::string> tooLong = longest;
    // One more byte makes the name 256 bytes, one over the limit.
    tooLong.back() += 'd';
    const std::vector<DnsQuestion> many(65, DnsQuestion{{"a", "local"}, 1});
    const std::vector<DnsQuestion> most(64, DnsQuestion{{"a", "local"}, 1});
    // a.local takes 1 + 1 + 1 + 5 + 1 = 9 bytes, plus 4 for type and class. So 64 questions make
    // 12 + 64 × 13 = 844 bytes, and the 65th is refused below.
    EXPECT_EQ(BuildDnsQuery(1, most).size(), 12u + 64 * (9 + 4));
    const struct {
        const char* what;
        std::vector<DnsQuestion> questions;
    } refused[] = {
        {"no question", {}},
        {"a name of 256 bytes", {{tooLong, 1}}},
        {"a label of 64 bytes", {{{std::string(64, 'x'), "local"}, 1}}},
        {"an empty label", {{{"a", "", "local"}, 1}}},
        {"65 questions", many},
    };
    // Each refused set of questions gives an empty query, never a partial one.
    for (const auto& c : refused)
        EXPECT_EQ(BuildDnsQuery(1, c.questions), Bytes()) << c.what;
}

// ---- Answers ----

Bytes Record(const Bytes& owner, uint16_t type, const Bytes& data, uint16_t recordClass = kFlush)
{
    // TTL is always 120 and the class is 0x8001 unless given; RDLENGTH is taken from the data's
    // size.
    return Cat({owner, U16(type), U16(recordClass), U32(120), U16(static_cast<uint16_t>(data.size())), data});
}

// TXT data: each string behind one length byte.
Bytes Strings(const std::vector<std::string>& strings)
{
    Bytes data;
    for (const std::string& text : strings)
        data = Cat({data, Bytes{static_cast<uint8_t>(text.size())}, Text(text)});
    return data;
}

// SRV data: priority 0, weight 0, the port, then the target name.
Bytes Service(uint16_t port, const Bytes& target) { return Cat({U16(0), U16(0), U16(port), target}); }

// A legacy unicast answer: our id, the question repeated, then the records; `answers` of them
// count as answers, the rest as additional records.
Bytes Answer(const std::string& question, const std::vector<Bytes>& records, uint16_t answers = 1, uint16_t id = kId,
             uint16_t flags = 0x8400)
{
    // The header's last two counts are answers and additional records, with zero authority records
    // between. The question asks type 12 in class 1, as the browse query does.
    Bytes packet = Cat({Header(id, flags, 1, answers, 0, static_cast<uint16_t>(records.size() - answers)),
                        Labels(question), U16(12), U16(1)});
    for (const Bytes& record : records)
        packet = Cat({packet, record});
    return packet;
}

// A casting stick's answer, compressed as mDNS responders write it: the instance's name once,
// the service type and "local" taken from the question.
Bytes CastingStickAnswer()
{
    // Header and question fill offsets 0 to 39. Besides the one PTR answer, the header counts 3
    // additional records: TXT, SRV and A.
    const Bytes question = Cat({Header(kId, 0x8400, 1, 1, 0, 3), Labels("_googlecast._tcp.local"), U16(12), U16(1)});
    // _googlecast begins at 12 as a label of 11. local's label begins at 12 + 1 + 11 + 1 + 4 = 29,
    // after _tcp.
    const uint8_t typeAt = 12, localAt = 12 + 1 + 11 + 1 + 4;
    // The PTR data is the 18-byte instance label and a 2-byte pointer to the service type: 20
    // bytes. Its class is 1, without the cache-flush bit.
    const Bytes ptr = Record({0xC0, typeAt}, 12, Cat({Bytes{17}, Text("Chromecast-1a2b3c"), Bytes{0xC0, typeAt}}), 1);
    // The PTR record is 2 + 10 + 20 = 32 bytes from offset 40, so its data, the instance label,
    // starts at 40 + 32 − 20 = 52. The TXT and SRV owners point there.
    const auto instanceAt = static_cast<uint8_t>(question.size() + ptr.size() - 20);
    const Bytes txt = Record({0xC0, instanceAt}, 16,
                             Strings({"id=1a2b3c4d5e6f", "cd=0123", "rm=", "ve=05", "md=Chromecast", "ic=/setup/icon.png",
                                      "fn=Living Room", "ca=200709", "st=0", "bs=FA8FCA", "nf=1", "rs="}));
    // The target is the label 1a2b3c4d followed by a pointer to local, so it reads as
    // 1a2b3c4d.local.
    const Bytes srv = Record({0xC0, instanceAt}, 33, Service(8009, Cat({Bytes{8}, Text("1a2b3c4d"), Bytes{0xC0, localAt}})));
    // The target's 1 + 8 + 2 = 11 bytes end the SRV record, so counting 11 back from the end gives
    // the offset the A record's owner points to.
    const auto targetAt = static_cast<uint8_t>(question.size() + ptr.size() + txt.size() + srv.size() - 11);
    const Bytes a = Record({0xC0, targetAt}, 1, Bytes{10, 77, 0, 21});
    return Cat({question, ptr, txt, srv, a});
}

Bytes PrinterAnswer()
{
    const std::string name = "Office Printer._ipp._tcp.local";
    // Every name is written out, uncompressed. There is 1 answer and 4 additional records, the
    // last an AAAA record (type 28) of 16 bytes that the expected line leaves out.
    return Answer("_ipp._tcp.local",
                  {Record(Labels("_ipp._tcp.local"), 12, Labels(name), 1),
                   Record(Labels(name), 16,
                          Strings({"txtvers=1", "qtotal=1", "rp=ipp/print", "ty=HP LaserJet Pro M404dn",
                                   "usb_MFG=HP", "usb_MDL=LaserJet Pro M404dn", "product=(HP LaserJet Pro M404dn)",
                                   "Color=F", "Duplex=T", "TLS=1.2", "air=none", "Scan"})),
                   Record(Labels(name), 33, Service(631, Labels("HP1A2B3C.local"))),
                   Record(Labels("HP1A2B3C.local"), 1, Bytes{10, 77, 0, 22}),
                   Record(Labels("HP1A2B3C.local"), 28, Bytes(16, 0xFE))});
}

// A Mac's device info comes as a TXT record alone.
Bytes MacAnswer()
{
    // No PTR, SRV or A record: the instance comes from the TXT owner alone.
    return Answer("_device-info._tcp.local",
                  {Record(Labels("Anna's MacBook Pro._device-info._tcp.local"), 16, Strings({"model=MacBookPro18,3", "osxvers=21"}))});
}

Bytes AirPlayAnswer()
{
    return Answer("_airplay._tcp.local",
                  {Record(Labels("_airplay._tcp.local"), 12, Labels("Kitchen._airplay._tcp.local"), 1),
                   Record(Labels("_raop._tcp.local"), 12, Labels("A0B1C2D3E4F5@Kitchen._raop._tcp.local"), 1),
                   Record(Labels("Kitchen._airplay._tcp.local"), 16,
                          Strings({"deviceid=A0:B1:C2:D3:E4:F5", "features=0x5A7FFFF7,0x1E", "model=AudioAccessory5,1",
                                   "srcvers=670.6.2"})),
                   Record(Labels("A0B1C2D3E4F5@Kitchen._raop._tcp.local"), 16, Strings({"am=AudioAccessory5,1", "vs=670.6.2"})),
                   Record(Labels("Kitchen._airplay._tcp.local"), 33, Service(7000, Labels("Kitchen.local"))),
                   Record(Labels("A0B1C2D3E4F5@Kitchen._raop._tcp.local"), 33, Service(7000, Labels("kitchen.LOCAL"))),
                   Record(Labels("Kitchen.local"), 1, Bytes{10, 77, 0, 23})},
                  2);
}

// One instance as a line: "name|type|port|target|addresses|key=value;key;..."; the target's
// labels joined by '.'.
std::string Describe(const ServiceInstance& instance)
{
    // Port shows as '-' when no SRV record was taken.
    std::string line = instance.Name + "|" + instance.ServiceType + "|" +
                       (instance.HasService ? std::to_string(instance.Port) : "-") + "|";
    for (size_t i = 0; i < instance.Target.size(); ++i)
        line += (i ? "." : "") + instance.Target[i];
    line += "|";
    for (size_t i = 0; i < instance.Addresses.size(); ++i) {
        const uint32_t a = instance.Addresses[i];
        // Addresses are held with the first byte highest: 0x0A4D0015 prints as 10.77.0.21.
        line += (i ? "," : "") + std::to_string(a >> 24) + "." + std::to_string(a >> 16 & 0xFF) + "." +
                std::to_string(a >> 8 & 0xFF) + "." + std::to_string(a & 0xFF);
    }
    // '|-' marks that no TXT record was taken. A bare '|' with nothing after it marks a TXT record
    // that gave no entry, as in the case of a key past ASCII.
    line += instance.HasText ? "|" : "|-";
    // A key without a value prints bare; a key with an empty value prints as key=.
    for (const TextEntry& entry : instance.Text)
        line += entry.Key + (entry.HasValue ? "=" + entry.Value : "") + ";";
    return line;
}

struct AnswerCase {
    const char* what;
    Bytes packet;
    bool read;
    std::vector<std::string> instances;
};

void Check(const AnswerCase& c)
{
    ServiceAnswer answer;
    // One default instance is put in first. Refused answers expect no instances, so the reader has
    // to clear what it is handed.
    answer.Instances.resize(1);
    EXPECT_EQ(ReadServiceAnswer(c.packet.data(), c.packet.size(), kId, kFrom, answer), c.read) << c.what;
    // From has to hold the sender's address after every call, whether the answer is refused or
    // not.
    EXPECT_EQ(answer.From, kFrom) << c.what;
    std::vector<std::string> lines;
    for (const ServiceInstance& instance : answer.Instances)
        lines.push_back(Describe(instance));
    EXPECT_EQ(lines, c.instances) << c.what;
}

TEST(ServiceAnswer, ReadsWhatDevicesSayOfThemselves)
{
    // Keys come back in lower case (usb_MFG becomes usb_mfg, Scan becomes scan). Values and
    // instance labels stay as sent, and entries keep the order of the TXT strings.
    const AnswerCase cases[] = {
        {"a casting stick, compressed", CastingStickAnswer(), true,
         {"Chromecast-1a2b3c|_googlecast._tcp|8009|1a2b3c4d.local|10.77.0.21|id=1a2b3c4d5e6f;cd=0123;rm=;ve=05;"
          "md=Chromecast;ic=/setup/icon.png;fn=Living Room;ca=200709;st=0;bs=FA8FCA;nf=1;rs=;"}},
        {"a printer, its IPv6 address passed over", PrinterAnswer(), true,
         {"Office Printer|_ipp._tcp|631|HP1A2B3C.local|10.77.0.22|txtvers=1;qtotal=1;rp=ipp/print;"
          "ty=HP LaserJet Pro M404dn;usb_mfg=HP;usb_mdl=LaserJet Pro M404dn;product=(HP LaserJet Pro M404dn);"
          "color=F;duplex=T;tls=1.2;air=none;scan;"}},
        {"a Mac's TXT record alone", MacAnswer(), true,
         {"Anna's MacBook Pro|_device-info._tcp|-|||model=MacBookPro18,3;osxvers=21;"}},
        {"an AirPlay receiver's two services on one host", AirPlayAnswer(), true,
         {"Kitchen|_airplay._tcp|7000|Kitchen.local|10.77.0.23|deviceid=A0:B1:C2:D3:E4:F5;"
          "features=0x5A7FFFF7,0x1E;model=AudioAccessory5,1;srcvers=670.6.2;",
          "A0B1C2D3E4F5@Kitchen|_raop._tcp|7000|kitchen.LOCAL|10.77.0.23|am=AudioAccessory5,1;vs=670.6.2;"}},
    };
    for (const AnswerCase& c : cases)
        Check(c);

    ServiceAnswer answer;
    const Bytes printer = PrinterAnswer();
    ASSERT_TRUE(ReadServiceAnswer(printer.data(), printer.size(), kId, kFrom, answer));
    ASSERT_EQ(answer.Instances.size(), 1u);
    const ServiceInstance& instance = answer.Instances[0];
    // Labels hold the instance's whole owner name split into labels, with the space in Office
    // Printer kept.
    EXPECT_EQ(instance.Labels, (std::vector<std::string>{"Office Printer", "_ipp", "_tcp", "local"}));
    ASSERT_NE(FindText(instance, "USB_MDL"), nullptr) << "keys compared without letter case";
    EXPECT_EQ(FindText(instance, "USB_MDL")->Value, "LaserJet Pro M404dn");
    ASSERT_NE(FindText(instance, "scan"), nullptr);
    EXPECT_FALSE(FindText(instance, "scan")->HasValue);
    // A key the record never had gives a null pointer.
    EXPECT_EQ(FindText(instance, "md"), nullptr);
}

TEST(ServiceAnswer, KeepsEveryTextCleanAndEachKeyOnce)
{
    const std::string name = "TV._googlecast._tcp.local";
    // An answer of one TXT record owned by TV, with no PTR or SRV.
    const auto txt = [&](const std::vector<std::string>& strings) {
        return Answer("_googlecast._tcp.local", {Record(Labels(name), 16, Strings(strings))});
    };
    // A PTR answer naming the instance by the given label, with the service type written out after
    // it.
    const auto instance = [&](const std::string& label) {
        return Answer("_googlecast._tcp.local",
                      {Record(Labels("_googlecast._tcp.local"), 12, Cat({Bytes{static_cast<uint8_t>(label.size())},
                                                                           Text(label), Labels("_googlecast._tcp.local")}))});
    };
    // Every TXT case begins with this: name, type, no port, no target, no addresses. Among keys,
    // the first of each wins regardless of letter case. Strings with no key, empty strings, and
    // keys with a control byte, a byte past ASCII or 17 bytes are dropped; a key of 16 bytes is
    // kept.
    const std::string head = "TV|_googlecast._tcp|-|||";
    // A value with an escape, tab, NUL, C1 control, U+202E or U+200B is emptied while its key
    // stays. The Latin-1 byte 0xE9 becomes '?', and runs of spaces fold to one with the ends
    // trimmed. The 70-character value is cut back to the 60 a's before its space. The
    // 252-character word, having no space, is cut to 61 characters plus '...'.
    const AnswerCase cases[] = {
        {"the first of a key wins, letter case aside", txt({"md=First", "MD=Second", "md=Third"}), true, {head + "md=First;"}},
        {"a key alone, then with a value", txt({"fast", "fast=no"}), true, {head + "fast;"}},
        {"an empty value", txt({"fn="}), true, {head + "fn=;"}},
        {"a value with '='", txt({"fn=a=b"}), true, {head + "fn=a=b;"}},
        {"no key", txt({"=Chromecast", "md=TV"}), true, {head + "md=TV;"}},
        {"empty strings", txt({"", "md=TV", ""}), true, {head + "md=TV;"}},
        {"a key with a control byte", txt({"m\x01" "d=X", "md=TV"}), true, {head + "md=TV;"}},
        {"a key past ASCII", txt({"m\xC3\xA9=X"}), true, {head}},
        {"a key of 17 bytes", txt({std::string(17, 'k') + "=X", std::string(16, 'k') + "=Y"}), true,
         {head + std::string(16, 'k') + "=Y;"}},
        {"an escape sequence", txt({"fn=Living\x1B[2JRoom", "md=TV"}), true, {head + "fn=;md=TV;"}},
        {"a tab", txt({"fn=Living\tRoom"}), true, {head + "fn=;"}},
        {"a NUL", txt({std::string("fn=Living\0Room", 14)}), true, {head + "fn=;"}},
        {"a C1 control", txt({"fn=A\xC2\x85" "B"}), true, {head + "fn=;"}},
        {"right-to-left override U+202E", txt({"fn=moc.\xE2\x80\xAEgpj"}), true, {head + "fn=;"}},
        {"zero width space U+200B", txt({"fn=T\xE2\x80\x8BV"}), true, {head + "fn=;"}},
        {"Latin-1 bytes", txt({"fn=Caf\xE9"}), true, {head + "fn=Caf?;"}},
        {"UTF-8 kept", txt({"fn=K\xC3\xBC" "che"}), true, {head + "fn=K\xC3\xBC" "che;"}},
        {"spaces folded and trimmed", txt({"fn=  Living   Room "}), true, {head + "fn=Living Room;"}},
        {"a value of 70 characters cut where a word ends",
         txt({"fn=" + std::string(60, 'a') + " " + std::string(9, 'b')}), true, {head + "fn=" + std::string(60, 'a') + ";"}},
        {"one word of 255 bytes", txt({"fn=" + std::string(252, 'w')}), true, {head + "fn=" + std::string(61, 'w') + "...;"}},
        {"an instance label with dots", instance("My.TV"), true, {"My.TV|_googlecast._tcp|-|||-"}},
        {"an instance label with a control byte", instance("TV\x07"), true, {"|_googlecast._tcp|-|||-"}},
        {"an instance label with U+2028", instance("TV\xE2\x80\xA8"), true, {"|_googlecast._tcp|-|||-"}},
    };
    // An instance label with dots stays one name. One with a control byte or U+2028 leaves the
    // name empty, but the instance is still listed.
    for (const AnswerCase& c : cases)
        Check(c);
}

TEST(ServiceAnswer, TakesOnlyServiceNamesAndTheirOwnHostsAddresses)
{
    const std::string name = "TV._googlecast._tcp.local";
    const auto answer = [&](const std::vector<Bytes>& records) { return Answer("_googlecast._tcp.local", records, 1); };
    const Bytes srv = Record(Labels(name), 33, Service(8009, Labels("tv.local")));
    std::vector<Bytes> fiveAddresses = {srv};
    for (uint8_t i = 1; i <= 6; ++i)
        fiveAddresses.push_back(Record(Labels("tv.local"), 1, Bytes{10, 77, 0, static_cast<uint8_t>(i < 6 ? i : 1)}));
    std::vector<Bytes> seventeen;
    // 17 PTR answers of _hap, each naming a different instance; only the first 16 become
    // instances.
    for (int i = 0; i < 17; ++i)
        seventeen.push_back(Record(Labels("_hap._tcp.local"), 12, Labels("L" + std::to_string(i) + "._hap._tcp.local")));
    // The lambda counts the first record as the answer and the rest as additional. A record is
    // dropped, but the answer is still read, when it names another host or has a 5-byte A record.
    // The same holds for a repeated SRV or TXT, another service or domain, a subtype, a protocol
    // other than _tcp or _udp, a bad service label, or a class other than 1. Class 1 counts with
    // or without the cache-flush bit, and instance names match regardless of letter case.
    const AnswerCase cases[] = {
        {"an A record of another host", answer({srv, Record(Labels("other.local"), 1, Bytes{10, 77, 0, 99})}), true,
         {"TV|_googlecast._tcp|8009|tv.local||-"}},
        {"its host's addresses, each once, four at most", answer(fiveAddresses), true,
         {"TV|_googlecast._tcp|8009|tv.local|10.77.0.1,10.77.0.2,10.77.0.3,10.77.0.4|-"}},
        {"an A record of the wrong size", answer({srv, Record(Labels("tv.local"), 1, Bytes{10, 77, 0, 21, 0})}), true,
         {"TV|_googlecast._tcp|8009|tv.local||-"}},
        {"the first SRV record wins", answer({srv, Record(Labels(name), 33, Service(1, Labels("evil.local")))}), true,
         {"TV|_googlecast._tcp|8009|tv.local||-"}},
        {"the first TXT record wins",
         answer({Record(Labels(name), 16, Strings({"md=A"})), Record(Labels(name), 16, Strings({"md=B", "fn=B"}))}), true,
         {"TV|_googlecast._tcp|-|||md=A;"}},
        {"an instance named in other letter case is the same",
         answer({srv, Record(Labels("tv._GOOGLECAST._TCP.LOCAL"), 16, Strings({"md=A"}))}), true,
         {"TV|_googlecast._tcp|8009|tv.local||md=A;"}},
        {"17 instances: 16 kept", answer(seventeen), true,
         [] {
             std::vector<std::string> lines;
             for (int i = 0; i < 16; ++i)
                 lines.push_back("L" + std::to_string(i) + "|_hap._tcp|-|||-");
             return lines;
         }()},
        {"a PTR to another service's instance",
         answer({Record(Labels("_hap._tcp.local"), 12, Labels("TV._googlecast._tcp.local"))}), true, {}},
        {"a PTR of another domain", answer({Record(Labels("_hap._tcp.example"), 12, Labels("TV._hap._tcp.example"))}), true, {}},
        {"a subtype", answer({Record(Labels("_printer._sub._ipp._tcp.local"), 12, Labels("P._printer._sub._ipp._tcp.local"))}),
         true, {}},
        {"a protocol other than _tcp and _udp", answer({Record(Labels("TV._hap._sctp.local"), 16, Strings({"md=X"}))}), true, {}},
        {"a service label with a space", answer({Record(Labels("TV._h p._tcp.local"), 16, Strings({"md=X"}))}), true, {}},
        {"a service label of 16 characters", answer({Record(Labels("TV._abcdefghijklmnop._tcp.local"), 16, Strings({"md=X"}))}),
         true, {}},
        {"a service label without '_'", answer({Record(Labels("TV.hap._tcp.local"), 16, Strings({"md=X"}))}), true, {}},
        {"another class", answer({Record(Labels(name), 16, Strings({"md=X"}), 3)}), true, {}},
        {"without the cache-flush bit", answer({Record(Labels(name), 16, Strings({"md=X"}), 1)}), true,
         {"TV|_googlecast._tcp|-|||md=X;"}},
    };
    for (const AnswerCase& c : cases)
        Check(c);
}

TEST(ServiceAnswer, RefusesAnythingButAWellFormedAnswerToOurQuery)
{
    const std::string name = "TV._googlecast._tcp.local";
    const Bytes txt = Record(Labels(name), 16, Strings({"md=TV"}));
    const Bytes valid = Answer("_googlecast._tcp.local", {txt});
    // The TXT record ends the packet, so it starts at the packet's size minus its own.
    const size_t recordAt = valid.size() - txt.size();
    // The data starts after the owner's written-out name and 10 bytes of type, class, TTL and
    // RDLENGTH. RDLENGTH itself is the 2 bytes before it.
    const size_t dataAt = recordAt + Labels(name).size() + 10;
    // Keeps the valid answer's header and question and puts the given record in place of the TXT
    // record; the header still counts one answer.
    const auto withRecord = [&](const Bytes& record) { return Cat({Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(recordAt)), record}); };
    // 5 labels of 63: 321 bytes on the wire.
    Bytes overlong;
    for (int i = 0; i < 5; ++i)
        overlong = Cat({overlong, Bytes{63}, Bytes(63, 'o')});
    overlong.push_back(0);
    // 255 TXT strings: "k0=v" to "k254=v" make 1-byte lengths within one record.
    std::vector<std::string> many;
    for (int i = 0; i < 255; ++i)
        many.push_back("k" + std::to_string(i) + "=v");
    std::string first32 = "TV|_googlecast._tcp|-|||";
    // Only the first 32 entries are expected, in the order sent.
    for (int i = 0; i < 32; ++i)
        first32 += "k" + std::to_string(i) + "=v;";
    // Here a bad id, flags, name, pointer, label type or record length refuses the whole answer.
    // In the loop case the PTR owner is written out in 24 bytes, so the data starts at recordAt +
    // 34. The pointer after the label TV leads back there. The case of 65 questions exceeds the 64
    // that the query builder allows.
    const AnswerCase cases[] = {
        {"255 TXT strings: 32 entries kept", Answer("_googlecast._tcp.local", {Record(Labels(name), 16, Strings(many))}), true,
         {first32}},
        {"another id", Answer("_googlecast._tcp.local", {txt}, 1, kId + 1), false, {}},
        {"a query", Answer("_googlecast._tcp.local", {txt}, 1, kId, 0x0000), false, {}},
        {"an error code", Answer("_googlecast._tcp.local", {txt}, 1, kId, 0x8403), false, {}},
        {"a name over 255 bytes", withRecord(Record(overlong, 16, Strings({"md=X"}))), false, {}},
        {"a pointer to itself", withRecord(Record(Bytes{0xC0, static_cast<uint8_t>(recordAt)}, 16, Strings({"md=X"}))), false, {}},
        // The owner points into the record's own data, at "_googlecast._tcp.local".
        {"a forward pointer to a well-formed name",
         withRecord(Record(Bytes{0xC0, static_cast<uint8_t>(recordAt + 12 + 3)}, 12, Labels(name))), false, {}},
        {"a loop through the PTR data",
         withRecord(Record(Labels("_googlecast._tcp.local"), 12, Cat({Bytes{2}, Text("TV"), Bytes{0xC0, static_cast<uint8_t>(recordAt + 24 + 10)}}))),
         false, {}},
        {"a reserved label type", withRecord(Record(Bytes{0x80, 'a', 0}, 16, Strings({"md=X"}))), false, {}},
        {"a TXT string past its record",
         withRecord(Cat({Labels(name), U16(16), U16(1), U32(1), U16(3), Bytes{5, 'm', 'd'}, Text("=TV")})), false, {}},
        {"a PTR name past its record",
         withRecord(Cat({Labels("_googlecast._tcp.local"), U16(12), U16(1), U32(1), U16(3), Labels(name)})), false, {}},
        {"an SRV target past its record",
         withRecord(Cat({Labels(name), U16(33), U16(1), U32(1), U16(8), Service(8009, Labels("tv.local"))})), false, {}},
        {"an SRV record too short for its port", withRecord(Record(Labels(name), 33, Bytes{0, 0, 0, 0, 0x1F})), false, {}},
        {"record data past the packet", Cat({Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(dataAt - 2)), U16(200),
                                             Bytes(valid.begin() + static_cast<std::ptrdiff_t>(dataAt), valid.end())}), false, {}},
        {"more records counted than sent", Cat({Header(kId, 0x8400, 1, 2), Bytes(valid.begin() + 12, valid.end())}), false, {}},
        {"more questions than the bound", Cat({Header(kId, 0x8400, 65, 0), Bytes(valid.begin() + 12, valid.end())}), false, {}},
        {"empty", Bytes(), false, {}},
    };
    for (const AnswerCase& c : cases)
        Check(c);
    // Cut anywhere, the answer is refused.
    const Bytes cast = CastingStickAnswer();
    // Every prefix of the casting stick answer, from 0 bytes to one short of the whole, must be
    // refused with no instance. So a read is all or nothing, even when whole records came before
    // the cut.
    for (size_t size = 0; size < cast.size(); ++size) {
        const Bytes exact(cast.begin(), cast.begin() + static_cast<std::ptrdiff_t>(size));
        ServiceAnswer answer;
        EXPECT_FALSE(ReadServiceAnswer(exact.data(), exact.size(), kId, kFrom, answer)) << size << " bytes";
        EXPECT_TRUE(answer.Instances.empty()) << size << " bytes";
    }
}

// Records past the bound are not read, whatever they hold.
TEST(ServiceAnswer, ReadsAtMostTheBoundOfRecords)
{
    const std::string name = "TV._googlecast._tcp.local";
    std::vector<Bytes> records;
    // Adds kMaxServiceRecords − 2 A records for x.local, a host no instance names. With the TXT
    // record, the answer holds kMaxServiceRecords − 1 records.
    for (size_t i = 0; i + 2 < kMaxServiceRecords; ++i)
        records.push_back(Record(Labels("x.local"), 1, Bytes{10, 77, 0, 9}));
    records.push_back(Record(Labels(name), 16, Strings({"md=TV"})));
    const Bytes within = Answer("_googlecast._tcp.local", records, 1);
    // After the same records come an SRV record with port 1 and a lone 0xC0, a pointer cut short.
    Bytes beyond = Cat({Answer("_googlecast._tcp.local", records, 1), Record(Labels(name), 33, Service(1, Labels("tv.local"))), Bytes{0xC0}});
    beyond[7] = 200;  // answers: garbage follows the 64th record
    // Both cases must read the same single instance. The SRV record past the bound never sets port
    // 1, and the stray byte after it does not refuse the answer, though the header counts 200
    // answers.
    const AnswerCase cases[] = {
        {"63 records and the question", within, true, {"TV|_googlecast._tcp|-|||md=TV;"}},
        {"a record past the bound and garbage after it not read", beyond, true, {"TV|_googlecast._tcp|-|||md=TV;"}},
    };
    for (const AnswerCase& c : cases)
        Check(c);
}

// ---- Mutated answers ----

bool IsKey(const std::string& key)
{
    // The same rules the reader keeps for keys: not empty, at most kMaxTextKeyBytes, printable
    // ASCII, no '=', and no capital letters, since keys come back in lower case.
    if (key.empty() || key.size() > kMaxTextKeyBytes)
        return false;
    for (const char c : key) {
        // A byte from 0x80 up fails the first or the second test, whether char is signed or not.
        if (c < 0x20 || c > 0x7E || (c >= 'A' && c <= 'Z') || c == '=')
            return false;
    }
    return true;
}

// Nothing may read outside a packet (the sanitizers stop the test), and what comes out is
// clean and within its bounds.
TEST(ServiceAnswer, MutatedAnswersGiveCleanBoundedInstancesOrNone)
{
    const std::string name = "TV._googlecast._tcp.local";
    std::vector<std::string> many;
    for (int i = 0; i < 255; ++i)
        many.push_back("k" + std::to_string(i) + "=v");
    Bytes overlong;
    for (int i = 0; i < 5; ++i)
        overlong = Cat({overlong, Bytes{63}, Bytes(63, 'o')});
    overlong.push_back(0);
    // Header and question counting one answer and one additional record, used by the last two
    // seeds.
    const Bytes head = Cat({Header(kId, 0x8400, 1, 1, 0, 1), Labels("_googlecast._tcp.local"), U16(12), U16(1)});
    // Besides the four device answers, the seeds hold a 255-string TXT record, hostile value text,
    // a record whose owner points to its own offset, and an overlong owner name. So mutations
    // start near each limit.
    const Bytes seeds[] = {
        CastingStickAnswer(),
        PrinterAnswer(),
        MacAnswer(),
        AirPlayAnswer(),
        Answer("_googlecast._tcp.local", {Record(Labels(name), 16, Strings(many))}),
        Answer("_googlecast._tcp.local", {Record(Labels(name), 16, Strings({"fn=Living\x1B[2JRoom", "md=\xE2\x80\xAE" "TV", "md=X"}))}),
        Cat({head, Record(Bytes{0xC0, static_cast<uint8_t>(head.size())}, 16, Strings({"md=X"})),
             Record(Labels(name), 33, Service(8009, Bytes{0xC0, static_cast<uint8_t>(head.size() + 14)}))}),
        Cat({head, Record(overlong, 16, Strings({"md=X"})), Record(Labels(name), 16, Strings({"md=X"}))}),
    };
    constexpr size_t kSeeds = sizeof(seeds) / sizeof(seeds[0]);
    // A fixed seed, so a failing round can be repeated by its number.
    std::mt19937 random(43);
    int read = 0;
    for (int round = 0; round < 40000; ++round) {
        const Bytes exact = MutatePacket(seeds[round % kSeeds], random);
        ServiceAnswer answer;
        const bool ok = ReadServiceAnswer(exact.data(), exact.size(), kId, kFrom, answer);
        read += ok;
        // A refused answer must leave no instance behind.
        EXPECT_TRUE(ok || answer.Instances.empty()) << "round " << round;
        EXPECT_LE(answer.Instances.size(), kMaxServiceInstances) << "round " << round;
        for (const ServiceInstance& instance : answer.Instances) {
            EXPECT_TRUE(IsCleanText(instance.Name, kMaxServiceTextChars)) << "round " << round;
            // The service type may hold only lower-case letters, digits, '_', '-' and '.'.
            EXPECT_EQ(instance.ServiceType.find_first_not_of("_abcdefghijklmnopqrstuvwxyz0123456789-."), std::string::npos)
                << "round " << round;
            EXPECT_LE(instance.Addresses.size(), kMaxInstanceAddresses) << "round " << round;
            EXPECT_LE(instance.Text.size(), kMaxTextEntries) << "round " << round;
            // The target's size on the wire: 1 + length for each label, plus 1 for the final 0. It
            // must not pass 255.
            size_t wire = 1;
            for (const std::string& label : instance.Target)
                wire += 1 + label.size();
            EXPECT_LE(wire, 255u) << "round " << round;
            for (size_t i = 0; i < instance.Text.size(); ++i) {
                EXPECT_TRUE(IsKey(instance.Text[i].Key)) << "round " << round;
                EXPECT_TRUE(IsCleanText(instance.Text[i].Value, kMaxServiceTextChars)) << "round " << round;
                // Each key must differ from every key before it.
                for (size_t k = 0; k < i; ++k)
                    EXPECT_NE(instance.Text[i].Key, instance.Text[k].Key) << "round " << round;
            }
        }
    }
    // The run must reach past the header checks, or it shows nothing.
    EXPECT_GT(read, 4000);
    // Printed so the number of mutated answers that got past the checks shows in the test log.
    std::printf("%d of 40000 mutated answers read\n", read);
}

}  // namespace
