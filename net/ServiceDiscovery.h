// DNS service discovery over multicast DNS by legacy unicast: one query from an ephemeral port
// to 224.0.0.251:5353 that asks PTR for the service types whose TXT records say what a device
// is, and the service instances read from the answers that come back to that port. Plain bytes
// in, plain bytes out: every answer is untrusted input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kMulticastDnsGroup = 0xE00000FB;  // 224.0.0.251

constexpr uint16_t kDnsTypeAddress = 1;
constexpr uint16_t kDnsTypePointer = 12;
constexpr uint16_t kDnsTypeText = 16;
constexpr uint16_t kDnsTypeService = 33;

// The service types asked for ("_googlecast._tcp"), each in the domain "local".
extern const char* const kBrowsedServiceTypes[];
extern const size_t kBrowsedServiceTypeCount;

// Bounds of one answer: records read (questions, and answer, authority and additional records
// together; those past it are not read), instances and addresses kept, TXT entries kept of an
// instance, and the characters of every text kept.
constexpr size_t kMaxServiceRecords = 64;
constexpr size_t kMaxServiceInstances = 16;
constexpr size_t kMaxInstanceAddresses = 4;
constexpr size_t kMaxTextEntries = 32;
constexpr size_t kMaxServiceTextChars = 64;
// TXT keys are short ASCII words ("md", "usb_MDL"); a longer key is passed over.
constexpr size_t kMaxTextKeyBytes = 16;

struct DnsQuestion {
    std::vector<std::string> Labels;  // "_ipp", "_tcp", "local"
    uint16_t Type = 0;
};

// A standard query with `id` and the questions in class IN, the names written out. Empty where
// there is no question or more than kMaxServiceRecords, a label is empty or longer than 63
// bytes, or a name takes more than 255 bytes on the wire. From a port other than 5353 the
// answer comes back to that port with our id and our questions (legacy unicast).
std::vector<uint8_t> BuildDnsQuery(uint16_t id, const std::vector<DnsQuestion>& questions);
// The PTR questions for every browsed service type.
std::vector<uint8_t> BuildServiceBrowseQuery(uint16_t id);

struct TextEntry {
    std::string Key;    // small letters
    std::string Value;  // clean text (see CFieldText), at most kMaxServiceTextChars characters
    bool HasValue = false;  // false for a key without '=', a boolean attribute
};

struct ServiceInstance {
    std::vector<std::string> Labels;  // the instance's name as on the wire, for questions about it
    std::string Name;          // the instance's own label as clean text: "Living Room"
    std::string ServiceType;   // "_googlecast._tcp", small letters
    bool HasService = false;   // an SRV record came
    std::vector<std::string> Target;  // its host's name: "living-room", "local"
    uint16_t Port = 0;
    bool HasText = false;      // a TXT record came
    std::vector<TextEntry> Text;  // each key once, the first that came
    std::vector<uint32_t> Addresses;  // host order: the target's A records in the same answer
};

struct ServiceAnswer {
    uint32_t From = 0;  // the address that sent it, as the caller gave it
    std::vector<ServiceInstance> Instances;
};

// The instances in an answer to the query with `id` that `from` (host order) sent: the
// instances its PTR records name and those its SRV and TXT records are about, each once (names
// compared without ASCII letter case), with the A records of their SRV targets. Only names
// "<instance>.<_service>.<_tcp or _udp>.local" count. False, with no instance, for a packet
// that is no answer to `id`, or is malformed anywhere in the records read: a name cut short,
// compressed forward or in a loop, over 255 bytes; record data that passes its end, or a PTR,
// SRV or TXT whose content does not end where its record does.
bool ReadServiceAnswer(const uint8_t* data, size_t size, uint16_t id, uint32_t from, ServiceAnswer& answer);

// The entry of `key` (letter case aside), or null.
const TextEntry* FindText(const ServiceInstance& instance, const std::string& key);
