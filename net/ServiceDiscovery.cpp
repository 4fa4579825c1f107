/*
 * Builds the multicast DNS browse query and turns an answer to it into ServiceInstance values.
 * BuildServiceBrowseQuery asks one PTR question for each entry of kBrowsedServiceTypes through
 * BuildDnsQuery. ReadServiceAnswer hands the datagram to a one-shot CAnswerReader. That reader
 * checks the header, steps over the repeated questions, reads the records within the bound and
 * sorts them by type. PTR, SRV and TXT records create or fill instances keyed by their labels
 * compared without ASCII case. A records are only collected, and are matched to the instances' SRV
 * targets after every record is read. Instances leave the reader only when the whole read
 * succeeds.
 */
#include "net/ServiceDiscovery.h"

#include "net/FieldText.h"
#include "net/PacketReader.h"

#include <algorithm>

const char* const kBrowsedServiceTypes[] = {
    "_googlecast._tcp", "_device-info._tcp", "_airplay._tcp", "_raop._tcp",
    "_ipp._tcp",        "_printer._tcp",     "_pdl-datastream._tcp", "_hap._tcp",
};
// The list has eight entries, well under the 64 questions BuildDnsQuery accepts.
const size_t kBrowsedServiceTypeCount = sizeof(kBrowsedServiceTypes) / sizeof(kBrowsedServiceTypes[0]);

namespace {

constexpr uint16_t kClassInternet = 1;
constexpr uint16_t kClassMask = 0x7FFF;  // the top bit is mDNS's cache flush
constexpr size_t kMaxLabelBytes = 63;
constexpr size_t kMaxNameBytes = 255;
constexpr size_t kMaxServiceLabelChars = 15;  // "_" and the service name (RFC 6335)

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lower(const std::string& text)
{
    std::string lower;
    for (const char c : text)
        lower += LowerAscii(c);
    return lower;
}

// The text is split at every '.', and empty pieces are kept: "a..b" gives "a", "", "b", which
// BuildDnsQuery would then refuse.
std::vector<std::string> SplitDotted(const std::string& dotted)
{
    std::vector<std::string> labels;
    size_t start = 0;
    for (;;) {
        const size_t dot = dotted.find('.', start);
        labels.push_back(dotted.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            return labels;
        start = dot + 1;
    }
}

// Labels are compared one by one, each without ASCII case; a label that holds a '.' never matches
// two labels.
bool SameLabels(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!SameDomainName(a[i], b[i]))
            return false;
    }
    return true;
}

// "_googlecast": '_' and 1 to 15 letters, digits and hyphens.
bool IsServiceLabel(const std::string& label)
{
    if (label.size() < 2 || label.size() > 1 + kMaxServiceLabelChars || label[0] != '_')
        return false;
    for (size_t i = 1; i < label.size(); ++i) {
        const char c = LowerAscii(label[i]);
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
            return false;
    }
    return true;
}

// "<_service>.<_tcp or _udp>.local" from `first` on.
bool IsServiceType(const std::vector<std::string>& labels, size_t first)
{
    // There must be exactly three labels from `first` on, as in "_ipp._tcp.local" at 0 or an
    // instance's name at 1; a deeper domain is not a service type.
    if (labels.size() != first + 3 || !IsServiceLabel(labels[first]))
        return false;
    const std::string protocol = Lower(labels[first + 1]);
    return (protocol == "_tcp" || protocol == "_udp") && SameDomainName(labels[first + 2], "local");
}

bool IsInstanceName(const std::vector<std::string>& labels)
{
    // The instance's own label may hold any bytes, '.' and spaces included, but may not be empty.
    return labels.size() == 4 && !labels[0].empty() && IsServiceType(labels, 1);
}

// TXT keys are printable US-ASCII (RFC 6763).
bool IsPrintableAscii(const std::string& text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E)
            return false;
    }
    return true;
}

// A record's content must end where its data does: a name may not reach past it.
bool EndsAt(const CPacketReader& reader, size_t end)
{
    return reader.Ok() && reader.Offset() == end;
}

// The A record of a host name.
struct HostAddress {
    std::vector<std::string> Labels;
    uint32_t Address;
};

class CAnswerReader {
public:
    CAnswerReader(const uint8_t* data, size_t size) : m_Reader(data, size) {}

    bool Read(uint16_t id, std::vector<ServiceInstance>& instances)
    {
        const NameServiceHeader header = ReadHeader(m_Reader);
        // More than 64 questions are refused outright. Fewer questions share the record bound with
        // the records.
        if (!m_Reader.Ok() || !IsAnswerTo(header, id) || header.Questions > kMaxServiceRecords)
            return false;
        // A legacy unicast answer repeats the questions.
        std::vector<std::string> labels;
        // The questions' names and contents are not checked. A name cut short fails the reader,
        // which the first ReadRecord or the Ok() check below catches.
        for (uint16_t i = 0; i < header.Questions; ++i) {
            m_Reader.ReadLabels(labels);
            m_Reader.Skip(4);  // type and class
        }
        // Records past the bound are never read, so bytes after them cannot fail the answer: with
        // 8 questions, at most 56 records are read. The three counts are summed in size_t, so 3 ×
        // 65535 does not wrap.
        const size_t records = std::min<size_t>(
            size_t{header.Answers} + header.Authorities + header.Additionals, kMaxServiceRecords - header.Questions);
        for (size_t i = 0; i < records; ++i) {
            if (!ReadRecord())
                return false;
        }
        if (!m_Reader.Ok())
            return false;
        // A records are matched only now, after every record, so an A record that comes before its
        // SRV still counts.
        AddAddresses();
        // The instances are moved out only on success, so a failed Read leaves `instances` as the
        // caller had it.
        instances = std::move(m_Instances);
        return true;
    }

private:
    bool ReadRecord()
    {
        CPacketReader::RecordHeader record;
        if (!m_Reader.ReadRecordHeader(record))
            return false;
        // ReadRecordHeader refused data that would pass the datagram's end, so `end` lies within
        // it.
        const size_t end = m_Reader.Offset() + record.DataLength;
        // The mask clears the cache-flush bit, so class 0x8001 counts as IN; records of other
        // classes are stepped over.
        if ((record.Class & kClassMask) != kClassInternet) {
            m_Reader.Skip(record.DataLength);
            return true;
        }
        switch (record.Type) {
        case kDnsTypePointer: return ReadPointer(record.Labels, end);
        case kDnsTypeService: return ReadService(record.Labels, end);
        case kDnsTypeText: return ReadText(record.Labels, end);
        case kDnsTypeAddress:
            // An A record of any other length is skipped whole. Its name is kept as labels so that
            // AddAddresses can compare it with SRV targets.
            if (record.DataLength == 4)
                m_Addresses.push_back({record.Labels, m_Reader.ReadU32()});
            break;
        default: break;
        }
        // A records and unknown types reach this line: whatever was read, the reader moves to the
        // data's end, 0 bytes on after a 4-byte A record.
        m_Reader.Skip(end - m_Reader.Offset());
        return m_Reader.Ok();
    }

    // "<_service>._tcp.local" points to "<instance>.<_service>._tcp.local".
    bool ReadPointer(const std::vector<std::string>& owner, size_t end)
    {
        std::vector<std::string> name;
        // The name pointed to must fill the record exactly; anything after it in the data fails
        // the whole answer.
        if (!m_Reader.ReadLabels(name) || !EndsAt(m_Reader, end))
            return false;
        // The name is kept only when the owner is a service type and the name is an instance of
        // that same type: "_ipp._tcp.local" pointing to "Office._ipp._tcp.local" counts, pointing
        // to "Office._http._tcp.local" does not.
        if (IsServiceType(owner, 0) && IsInstanceName(name) && SameLabels(owner, {name.begin() + 1, name.end()}))
            Instance(name);
        return true;
    }

    bool ReadService(const std::vector<std::string>& owner, size_t end)
    {
        // SRV data is the priority, the weight and the port, then the target name.
        m_Reader.Skip(4);  // priority and weight
        const uint16_t port = m_Reader.ReadU16();
        std::vector<std::string> target;
        if (!m_Reader.ReadLabels(target) || !EndsAt(m_Reader, end))
            return false;
        // An SRV may name an instance that no PTR named, and then creates it. Only the first SRV
        // for an instance is kept; later ones are read and checked, then dropped.
        ServiceInstance* instance = IsInstanceName(owner) ? Instance(owner) : nullptr;
        if (instance && !instance->HasService) {
            instance->HasService = true;
            instance->Port = port;
            instance->Target = std::move(target);
        }
        return true;
    }

    // Length-prefixed strings, "key=value" or a key alone; each key once, the first.
    bool ReadText(const std::vector<std::string>& owner, size_t end)
    {
        ServiceInstance* instance = IsInstanceName(owner) ? Instance(owner) : nullptr;
        // Only an instance's first TXT record gives entries. Later ones, and those of names that
        // are no instance, are still walked, so a malformed string fails the answer.
        const bool first = instance && !instance->HasText;
        if (first)
            instance->HasText = true;
        while (m_Reader.Ok() && m_Reader.Offset() < end) {
            // Offset() is below `end`, and `end` lies within the datagram, so this byte exists;
            // after it, end - Offset() cannot wrap.
            const size_t length = m_Reader.ReadByte();
            if (length > end - m_Reader.Offset())
                return false;  // a string past its record
            const auto* bytes = reinterpret_cast<const char*>(m_Reader.ReadBytes(length));
            // Empty strings are allowed and skipped.
            if (first && length > 0)
                AddEntry(*instance, std::string(bytes, length));
        }
        return EndsAt(m_Reader, end);
    }

    static void AddEntry(ServiceInstance& instance, const std::string& entry)
    {
        const size_t equals = entry.find('=');
        // With no '=', substr(0, npos) takes the whole entry as the key.
        const std::string key = Lower(entry.substr(0, equals));
        // An entry is passed over when its key is empty ("=x"), is over 16 bytes or holds
        // non-printable bytes, when 32 entries are already kept, or when the key is already there.
        // "MD=Chromecast" becomes key "md" with the value "Chromecast".
        if (key.empty() || key.size() > kMaxTextKeyBytes || instance.Text.size() == kMaxTextEntries ||
            !IsPrintableAscii(key) || FindText(instance, key))
            return;
        TextEntry text;
        text.Key = key;
        text.HasValue = equals != std::string::npos;
        if (text.HasValue)
            text.Value = CleanFieldText(entry.data() + equals + 1, entry.size() - equals - 1, kMaxServiceTextChars);
        instance.Text.push_back(std::move(text));
    }

    // The instance of `name`, new where it is not known yet; null once there are too many.
    ServiceInstance* Instance(const std::vector<std::string>& name)
    {
        // The search is linear over at most 16 instances and compares labels without ASCII case.
        for (ServiceInstance& instance : m_Instances) {
            if (SameLabels(instance.Labels, name))
                return &instance;
        }
        // Once 16 instances exist, new names are dropped, while known names still resolve.
        if (m_Instances.size() == kMaxServiceInstances)
            return nullptr;
        ServiceInstance instance;
        instance.Labels = name;
        instance.Name = CleanFieldText(name[0].data(), name[0].size(), kMaxServiceTextChars);
        // name[1] and name[2] are the service and protocol labels: "_GoogleCast" and "_tcp" give
        // "_googlecast._tcp".
        instance.ServiceType = Lower(name[1] + '.' + name[2]);
        m_Instances.push_back(std::move(instance));
        // The pointer is into m_Instances and stays valid only until the next instance is added;
        // callers use it before reading on.
        return &m_Instances.back();
    }

    void AddAddresses()
    {
        for (ServiceInstance& instance : m_Instances) {
            for (const HostAddress& host : m_Addresses) {
                std::vector<uint32_t>& addresses = instance.Addresses;
                // An instance without an SRV has an empty Target and gets no address. Each
                // instance takes at most 4 addresses, each one different, in record order.
                if (!instance.Target.empty() && SameLabels(host.Labels, instance.Target) &&
                    addresses.size() < kMaxInstanceAddresses &&
                    std::find(addresses.begin(), addresses.end(), host.Address) == addresses.end())
                    addresses.push_back(host.Address);
            }
        }
    }

    CPacketReader m_Reader;
    std::vector<ServiceInstance> m_Instances;
    std::vector<HostAddress> m_Addresses;
};

}  // namespace

std::vector<uint8_t> BuildDnsQuery(uint16_t id, const std::vector<DnsQuestion>& questions)
{
    // Below, packet[5] holds the count in one byte, and the bound of 64 keeps it within one byte.
    if (questions.empty() || questions.size() > kMaxServiceRecords)
        return {};
    std::vector<uint8_t> packet = StartQuery(id);
    // Bytes 4 and 5 are the question count, and byte 4 stays 0.
    packet[5] = static_cast<uint8_t>(questions.size());  // StartQuery's one question
    for (const DnsQuestion& question : questions) {
        // Each label adds 1 plus its size: "_ipp", "_tcp", "local" take 1 + 5 + 5 + 6 = 17 bytes.
        size_t wireBytes = 1;  // the final 0
        for (const std::string& label : question.Labels) {
            wireBytes += 1 + label.size();
            // A bad label in any question discards the whole packet, including the questions
            // already written.
            if (label.empty() || label.size() > kMaxLabelBytes || wireBytes > kMaxNameBytes)
                return {};
            packet.push_back(static_cast<uint8_t>(label.size()));
            packet.insert(packet.end(), label.begin(), label.end());
        }
        packet.push_back(0);
        AppendU16(packet, question.Type);
        AppendU16(packet, kClassInternet);
    }
    return packet;
}

std::vector<uint8_t> BuildServiceBrowseQuery(uint16_t id)
{
    std::vector<DnsQuestion> questions;
    for (size_t i = 0; i < kBrowsedServiceTypeCount; ++i) {
        DnsQuestion question;
        // "local" is appended before splitting, so each type gives three labels.
        question.Labels = SplitDotted(std::string(kBrowsedServiceTypes[i]) + ".local");
        question.Type = kDnsTypePointer;
        questions.push_back(std::move(question));
    }
    return BuildDnsQuery(id, questions);
}

bool ReadServiceAnswer(const uint8_t* data, size_t size, uint16_t id, uint32_t from, ServiceAnswer& answer)
{
    // The answer is reset first, so a false return leaves no instances from an earlier answer.
    answer = ServiceAnswer();
    answer.From = from;
    CAnswerReader reader(data, size);
    return reader.Read(id, answer.Instances);
}

const TextEntry* FindText(const ServiceInstance& instance, const std::string& key)
{
    for (const TextEntry& entry : instance.Text) {
        // SameDomainName ignores ASCII case, so "MD" finds the stored "md".
        if (SameDomainName(entry.Key, key))
            return &entry;
    }
    return nullptr;
}
