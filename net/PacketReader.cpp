/*
 * Reads big-endian integers, byte runs and compressed domain names from a datagram through
 * CPacketReader, whose failed state is sticky. Once any read passes the end, every later read
 * returns 0 or null, so a caller can chain reads and check Ok() once. ReadName and
 * ReadRecordHeader go through ReadLabels to ReadWireName, which follows compression pointers and
 * leaves the offset just past the name's own bytes. It also writes and checks the 12-byte header
 * that the NetBIOS name service and DNS share.
 */
#include "net/PacketReader.h"

namespace {

constexpr size_t kMaxNameBytes = 255;  // on the wire, length bytes and the final 0 included
constexpr int kMaxPointerHops = 16;
constexpr uint8_t kPointerBits = 0xC0;
constexpr uint16_t kFlagResponse = 0x8000;
// These are the opcode bits (0x7800) and the response code bits (0x000F) of the flags; the AA, TC,
// RD, RA and Z bits between them are not looked at.
constexpr uint16_t kOpcodeAndRcodeMask = 0x780F;

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string JoinLabels(const std::vector<std::string>& labels)
{
    std::string text;
    for (const std::string& label : labels) {
        if (!text.empty())
            text += '.';
        text += label;
    }
    return text;
}

}  // namespace

uint8_t CPacketReader::ReadByte()
{
    const uint8_t* byte = ReadBytes(1);
    // On failure the value is 0, which a caller can only tell from a real 0 through Ok().
    return byte ? byte[0] : 0;
}

uint16_t CPacketReader::ReadU16()
{
    const uint8_t* bytes = ReadBytes(2);
    return bytes ? static_cast<uint16_t>(bytes[0] << 8 | bytes[1]) : 0;
}

uint32_t CPacketReader::ReadU32()
{
    const uint8_t* bytes = ReadBytes(4);
    return bytes ? uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3] : 0;
}

const uint8_t* CPacketReader::ReadBytes(size_t count)
{
    // m_Offset never passes m_Size, so the subtraction cannot wrap. A reader that has already
    // failed refuses even a count of 0.
    if (!m_Ok || count > m_Size - m_Offset) {
        Fail();
        return nullptr;
    }
    const uint8_t* bytes = m_Data + m_Offset;
    m_Offset += count;
    return bytes;
}

bool CPacketReader::ReadName(std::string& text)
{
    std::vector<std::string> labels;
    const bool read = ReadLabels(labels);  // nothing where it fails
    text = JoinLabels(labels);
    return read;
}

bool CPacketReader::ReadLabels(std::vector<std::string>& labels)
{
    labels.clear();
    if (ReadWireName(labels))
        return true;
    labels.clear();
    return false;
}

bool CPacketReader::ReadWireName(std::vector<std::string>& labels)
{
    if (!m_Ok)
        return false;
    // position walks the bytes and jumps at each pointer. m_Offset moves only at the end, so a
    // failed name leaves it where the name began, with the reader failed.
    size_t position = m_Offset;
    size_t segmentStart = m_Offset;  // where the bytes being read began: the name, or the last jump
    size_t resumeAt = 0;  // where the reader goes on after the name: set at the first pointer
    size_t wireBytes = 0;
    int hops = 0;
    for (;;) {
        if (position >= m_Size)
            return Fail();
        const uint8_t length = m_Data[position];
        if ((length & kPointerBits) == kPointerBits) {
            if (position + 1 >= m_Size)
                return Fail();
            // The target is the low 6 bits of the first byte and the whole second byte: 0xC0 0x0C
            // points at offset 12, just past the header.
            const size_t target = size_t{length & 0x3Fu} << 8 | m_Data[position + 1];
            // Only to bytes before any read so far, so no pointer can lead back to itself.
            if (target >= segmentStart || ++hops > kMaxPointerHops)
                return Fail();
            // Only the first pointer decides where reading resumes: its two bytes end the name at
            // this place, whatever later hops read.
            if (hops == 1)
                resumeAt = position + 2;
            // Each jump lowers segmentStart, so the hops go strictly backwards: a name at 40 that
            // points to 12 may only point again below 12.
            position = segmentStart = target;
            continue;
        }
        if (length & kPointerBits)
            return Fail();  // the reserved label types 0x40 and 0x80
        // This counts each label's length byte and its bytes, including the final 0, across all
        // segments; the two bytes of a pointer are not counted.
        wireBytes += 1u + length;
        if (wireBytes > kMaxNameBytes)
            return Fail();
        if (length == 0)
            break;
        // All of the label's bytes must lie before the end: a length of 5 at position 98 of 100
        // fails.
        if (length > m_Size - position - 1)
            return Fail();
        labels.emplace_back(reinterpret_cast<const char*>(m_Data + position + 1), length);
        position += 1u + length;
    }
    // Without a pointer, the reader goes on past the terminating 0.
    m_Offset = hops ? resumeAt : position + 1;
    return true;
}

bool CPacketReader::ReadRecordHeader(RecordHeader& record)
{
    // A failed name fails the reader, so the reads below return 0 and the final check returns
    // false.
    ReadLabels(record.Labels);
    record.Name = JoinLabels(record.Labels);
    record.Type = ReadU16();
    record.Class = ReadU16();
    record.Ttl = ReadU32();
    record.DataLength = ReadU16();
    // With DataLength checked against what is left, a caller may take Offset() + DataLength as the
    // data's end without passing the buffer.
    if (m_Ok && record.DataLength > Left())
        Fail();
    return m_Ok;
}

bool SameDomainName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only 'A' to 'Z' are folded; bytes of 0x80 and above must match exactly.
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

bool HasControlBytes(const char* text, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F)
            return true;
    }
    return false;
}

std::vector<uint8_t> StartQuery(uint16_t id)
{
    std::vector<uint8_t> packet;
    AppendU16(packet, id);
    // Flags of 0 mean QR clear, the standard query opcode and no recursion asked.
    AppendU16(packet, 0);  // a standard query
    AppendU16(packet, 1);  // one question, nothing else
    AppendU16(packet, 0);
    AppendU16(packet, 0);
    AppendU16(packet, 0);
    return packet;
}

void AppendU16(std::vector<uint8_t>& packet, uint16_t value)
{
    // The high byte comes first, in network order, as ReadU16 reads it.
    packet.push_back(static_cast<uint8_t>(value >> 8));
    packet.push_back(static_cast<uint8_t>(value & 0xFF));
}

NameServiceHeader ReadHeader(CPacketReader& reader)
{
    NameServiceHeader header{};
    // Fields are read in wire order. On a datagram under 12 bytes the reader fails and the missing
    // fields are 0, so the caller must check Ok().
    header.Id = reader.ReadU16();
    header.Flags = reader.ReadU16();
    header.Questions = reader.ReadU16();
    header.Answers = reader.ReadU16();
    header.Authorities = reader.ReadU16();
    header.Additionals = reader.ReadU16();
    return header;
}

bool IsAnswerTo(const NameServiceHeader& header, uint16_t id)
{
    // Flags 0x8400 (a response with AA set) pass; 0x8403 (a response code of 3) and 0x0000 (a
    // query) do not.
    return header.Id == id && (header.Flags & kFlagResponse) && !(header.Flags & kOpcodeAndRcodeMask);
}
