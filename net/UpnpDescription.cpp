/*
 * Reads the root device's friendlyName, manufacturer and modelName from a description document
 * with CDescriptionReader, a single forward cursor that checks the markup as it goes and keeps a
 * stack of the open element names. Text is collected only while the cursor is directly inside one
 * of the three field elements of the first <device> under <root>. AddXmlText decodes that text
 * through StartsReference and DecodeReference and passes each character to the field's CFieldText.
 * The values are copied into the caller's UpnpDevice only when the end tag that empties the stack
 * is read.
 */
#include "net/UpnpDescription.h"

#include "net/FieldText.h"
#include "net/MakerModel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kMaxNameBytes = 128;      // an element's or attribute's qualified name
// Ten bytes hold the longest numeric reference, "#x0010FFFF" with its leading zeros;
// StartsReference looks for the ';' within one byte more than this.
constexpr size_t kMaxReferenceBytes = 10;  // between '&' and ';': "#x0010FFFF" at most
constexpr uint32_t kLastCodePoint = 0x10FFFF;

bool IsXmlSpace(uint32_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsNameStart(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNameByte(unsigned char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The character of "lt", "#65", "#x41" and the like (the text between '&' and ';').
bool DecodeReference(const char* name, size_t size, uint32_t& c)
{
    static const struct {
        const char* Name;
        char Character;
    } kPredefined[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
    for (const auto& entity : kPredefined) {
        if (size == std::strlen(entity.Name) && std::memcmp(name, entity.Name, size) == 0) {
            c = static_cast<unsigned char>(entity.Character);
            return true;
        }
    }
    if (size < 2 || name[0] != '#')
        return false;
    // Only a lowercase 'x' marks hex, so in "#X41" the 'X' is read as a decimal digit and the
    // reference fails.
    const bool hex = name[1] == 'x';
    size_t at = hex ? 2 : 1;
    if (at == size)
        return false;
    c = 0;
    for (; at < size; ++at) {
        const char d = name[at];
        uint32_t digit = 0;
        if (d >= '0' && d <= '9')
            digit = static_cast<uint32_t>(d - '0');
        else if (hex && d >= 'a' && d <= 'f')
            digit = static_cast<uint32_t>(d - 'a' + 10);
        else if (hex && d >= 'A' && d <= 'F')
            digit = static_cast<uint32_t>(d - 'A' + 10);
        else
            return false;
        c = c * (hex ? 16 : 10) + digit;
        // The limit is checked after every digit, so c never goes above 0x10FFFF * 16 + 15 and
        // cannot wrap: "#1114112" stops at its last digit because 1114112 > 1114111.
        if (c > kLastCodePoint)
            return false;
    }
    return c != 0 && !(c >= 0xD800 && c <= 0xDFFF);
}

// One field of the root device as the document gives it: its text, and whether its element
// has been seen (the first one counts).
struct DeviceField {
    explicit DeviceField(size_t maxChars) : Text(maxChars) {}
    CFieldText Text;
    // Set by the first start tag of this field inside the root device, even an empty one, so every
    // later element of the same name is ignored.
    bool Started = false;
};

// Where a '&' in text starts a reference: "&#" always, else "&" and a name ended by ';' within
// kMaxReferenceBytes. `size` bytes follow the '&'; `length` is what lies between it and ';'.
bool StartsReference(const char* text, size_t size, size_t& length)
{
    // At most 11 bytes are scanned, so a ';' can end a name of up to kMaxReferenceBytes; length is
    // 0 when there is no ';' within reach.
    const size_t reach = std::min(size, kMaxReferenceBytes + 1);
    const auto* end = static_cast<const char*>(std::memchr(text, ';', reach));
    length = end ? static_cast<size_t>(end - text) : 0;
    // "&#" counts as a reference even with no ';' in reach; AddXmlText then finds length 0 and
    // spoils the field, and that is how a malformed numeric reference is refused.
    if (size > 0 && text[0] == '#')
        return true;
    // In "Tom & Jerry" and "R&N:DGND3700" no ';' follows the '&', so the '&' stays text.
    if (!end || length == 0 || !IsNameStart(static_cast<unsigned char>(text[0])))
        return false;
    for (size_t at = 1; at < length; ++at) {
        if (!IsNameByte(static_cast<unsigned char>(text[at])))
            return false;
    }
    return true;
}

// Raw text of the document into `field`: references decoded unless it is CDATA, XML's white
// space as spaces. A '&' that starts no reference is text, as browsers read it.
void AddXmlText(CFieldText& field, const char* text, size_t size, bool references)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t at = 0;
    while (at < size) {
        uint32_t c = 0;
        size_t length = 0;
        if (references && text[at] == '&' && StartsReference(text + at + 1, size - at - 1, length)) {
            // Once a '&' is taken as a reference, any failure to decode it spoils the whole field
            // and drops the rest of this text.
            if (length == 0 || !DecodeReference(text + at + 1, length, c)) {
                field.Spoil();
                return;
            }
            field.Add(IsXmlSpace(c) ? ' ' : c);
            // A reference spans '&', its name and ';', hence length + 2: "&amp;" has length 3 and
            // moves the cursor 5 bytes.
            at += length + 2;
        } else if (DecodeUtf8(bytes + at, size - at, c, length)) {
            field.Add(IsXmlSpace(c) ? ' ' : c);
            at += length;
        } else {
            // A byte that starts no UTF-8 character becomes one '?', and only that byte is
            // skipped, so the next byte gets its own try.
            field.Add('?');
            ++at;
        }
    }
}

const char* LocalName(const std::string& name)
{
    const size_t colon = name.rfind(':');
    return name.c_str() + (colon == std::string::npos ? 0 : colon + 1);
}

// A cursor over the document that follows its elements without recursion: the open elements'
// names are a stack of at most kMaxDescriptionDepth.
class CDescriptionReader {
public:
    CDescriptionReader(const char* xml, size_t size) : m_Data(xml), m_Size(xml ? size : 0) {}

    bool Read(UpnpDevice& device)
    {
        static const char kByteOrderMark[] = "\xEF\xBB\xBF";
        if (StartsWith(kByteOrderMark))
            m_At += 3;
        while (m_At < m_Size) {
            if (m_Data[m_At] != '<') {
                if (!ReadText())
                    return false;
            } else if (StartsWith("<?")) {
                if (!SkipPast(2, "?>"))
                    return false;
            } else if (StartsWith("<!--")) {
                if (!SkipPast(4, "-->"))
                    return false;
            } else if (StartsWith("<![CDATA[")) {
                if (!ReadCharacterData())
                    return false;
            } else if (StartsWith("<!")) {
                return false;  // DOCTYPE, ENTITY and every other declaration
            } else if (StartsWith("</")) {
                if (!ReadEndTag())
                    return false;
                // The end tag that empties the stack is </root>, and nothing after it is read. An
                // empty <device/> still counts as the root device, so the result is true with
                // three empty fields.
                if (m_Open.empty()) {
                    device.FriendlyName = m_FriendlyName.Text.Value();
                    device.Manufacturer = m_Manufacturer.Text.Value();
                    device.ModelName = m_ModelName.Text.Value();
                    return m_FoundDevice;
                }
            } else if (!ReadStartTag()) {
                return false;
            }
        }
        return false;  // the document ended before its element did
    }

private:
    bool StartsWith(const char* text) const
    {
        const size_t size = std::strlen(text);
        return m_Size - m_At >= size && std::memcmp(m_Data + m_At, text, size) == 0;
    }

    // Moves past the first `end` after `skip` bytes; false where there is none.
    bool SkipPast(size_t skip, const char* end)
    {
        const size_t endSize = std::strlen(end);
        // The search starts after `skip`, so the opener's own bytes cannot close it: in "<!-->"
        // the comment is not ended.
        for (size_t at = m_At + skip; at + endSize <= m_Size; ++at) {
            if (std::memcmp(m_Data + at, end, endSize) == 0) {
                m_At = at + endSize;
                return true;
            }
        }
        return false;
    }

    bool SkipSpace()
    {
        const size_t start = m_At;
        while (m_At < m_Size && IsXmlSpace(static_cast<unsigned char>(m_Data[m_At])))
            ++m_At;
        return m_At > start;
    }

    bool ReadName(std::string& name)
    {
        const size_t start = m_At;
        if (m_At >= m_Size || !IsNameStart(static_cast<unsigned char>(m_Data[m_At])))
            return false;
        while (m_At < m_Size && IsNameByte(static_cast<unsigned char>(m_Data[m_At])))
            ++m_At;
        // The whole run is read before its length is checked, so a name that is too long fails
        // instead of being split into two.
        if (m_At - start > kMaxNameBytes)
            return false;
        name.assign(m_Data + start, m_At - start);
        return true;
    }

    // Outside the document element only white space may stand.
    bool ReadText()
    {
        // A text run goes up to the next '<' or to the end of the document. It is collected only
        // when the innermost open element is the current field; text in every other element is
        // skipped.
        const auto* next = static_cast<const char*>(std::memchr(m_Data + m_At, '<', m_Size - m_At));
        const size_t end = next ? static_cast<size_t>(next - m_Data) : m_Size;
        if (m_Open.empty()) {
            for (size_t at = m_At; at < end; ++at) {
                if (!IsXmlSpace(static_cast<unsigned char>(m_Data[at])))
                    return false;
            }
        } else if (m_Field && m_Open.size() == m_FieldDepth) {
            AddXmlText(m_Field->Text, m_Data + m_At, end - m_At, true);
        }
        m_At = end;
        return true;
    }

    bool ReadCharacterData()
    {
        // CDATA content lies between the 9 bytes of "<![CDATA[" and the 3 bytes of "]]>", and it
        // is added without decoding references; CDATA outside the document element fails.
        const size_t start = m_At + 9;
        if (m_Open.empty() || !SkipPast(9, "]]>"))
            return false;
        if (m_Field && m_Open.size() == m_FieldDepth)
            AddXmlText(m_Field->Text, m_Data + start, m_At - 3 - start, false);
        return true;
    }

    // Attributes are only checked for form: none of them is read.
    bool ReadStartTag()
    {
        ++m_At;
        std::string name;
        if (!ReadName(name))
            return false;
        bool empty = false;
        for (;;) {
            // An attribute must have white space before it: in <a b="1"c="2"> the tag fails at c.
            const bool space = SkipSpace();
            if (m_At >= m_Size)
                return false;
            if (m_Data[m_At] == '>') {
                ++m_At;
                break;
            }
            if (StartsWith("/>")) {
                m_At += 2;
                empty = true;
                break;
            }
            std::string attribute;
            if (!space || !ReadName(attribute))
                return false;
            SkipSpace();
            if (m_At >= m_Size || m_Data[m_At] != '=')
                return false;
            ++m_At;
            SkipSpace();
            if (m_At >= m_Size || (m_Data[m_At] != '"' && m_Data[m_At] != '\''))
                return false;
            const char quote = m_Data[m_At++];
            const auto* end = static_cast<const char*>(std::memchr(m_Data + m_At, quote, m_Size - m_At));
            // The value runs to the next quote of the same kind and may not contain '<'; it is
            // never decoded.
            if (!end || std::memchr(m_Data + m_At, '<', static_cast<size_t>(end - m_Data) - m_At))
                return false;
            m_At = static_cast<size_t>(end - m_Data) + 1;
        }
        return OnStartTag(name, empty);
    }

    bool OnStartTag(const std::string& name, bool empty)
    {
        // Depth counts the elements open before this one: <root> opens at 0, the root <device> at
        // 1 and its fields at 2, so a field's text is read while 3 elements are open. Elements in
        // <deviceList> sit at depth 3 or deeper and never match.
        const size_t depth = m_Open.size();  // of the parent
        if (depth == kMaxDescriptionDepth)
            return false;
        const char* local = LocalName(name);
        if (depth == 0 && (empty || std::strcmp(local, "root") != 0))
            return false;
        // Any element inside an open value, however deep, spoils that field; m_Field stays set, so
        // the nested element's text is not collected.
        if (m_Field && depth >= m_FieldDepth)
            m_Field->Text.Spoil();  // markup inside a value
        // Only the first <device> directly inside <root> is taken; because of m_FoundDevice, any
        // later one is treated as a plain element.
        if (depth == 1 && !m_FoundDevice && std::strcmp(local, "device") == 0) {
            m_FoundDevice = true;
            m_InRootDevice = !empty;
        } else if (depth == 2 && m_InRootDevice) {
            DeviceField* field = std::strcmp(local, "friendlyName") == 0 ? &m_FriendlyName
                              : std::strcmp(local, "manufacturer") == 0 ? &m_Manufacturer
                              : std::strcmp(local, "modelName") == 0   ? &m_ModelName
                                                                         : nullptr;
            if (field && !field->Started) {
                field->Started = true;
                if (!empty) {
                    m_Field = field;
                    m_FieldDepth = depth + 1;
                }
            }
        }
        if (!empty)
            m_Open.push_back(name);
        return true;
    }

    bool ReadEndTag()
    {
        m_At += 2;
        std::string name;
        if (!ReadName(name))
            return false;
        SkipSpace();
        // The end tag must repeat the innermost start tag's full name, prefix included: <d:device>
        // is closed only by </d:device>.
        if (m_At >= m_Size || m_Data[m_At] != '>' || m_Open.empty() || m_Open.back() != name)
            return false;
        ++m_At;
        // Leaving the field element ends collection of its text. Closing any depth-1 element, the
        // root device among them, clears m_InRootDevice before the pop.
        if (m_Field && m_Open.size() == m_FieldDepth)
            m_Field = nullptr;
        if (m_Open.size() == 2)
            m_InRootDevice = false;
        m_Open.pop_back();
        return true;
    }

    const char* m_Data;
    size_t m_Size;
    size_t m_At = 0;
    std::vector<std::string> m_Open;
    bool m_FoundDevice = false;
    bool m_InRootDevice = false;
    DeviceField m_FriendlyName{kMaxFriendlyNameChars};
    DeviceField m_Manufacturer{kMaxManufacturerChars};
    DeviceField m_ModelName{kMaxModelNameChars};
    DeviceField* m_Field = nullptr;  // the value being read, at m_FieldDepth open elements
    size_t m_FieldDepth = 0;
};

}  // namespace

bool ReadUpnpDescription(const char* xml, size_t size, UpnpDevice& device)
{
    // The device is cleared first, so a false result leaves all three fields empty.
    device = UpnpDevice();
    CDescriptionReader reader(xml, size);
    return reader.Read(device);
}

std::string UpnpDeviceDescription(const UpnpDevice& device)
{
    return JoinMakerAndModel(device.Manufacturer, device.ModelName);
}
