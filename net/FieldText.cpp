/*
 * Turns raw bytes into one line of display text of at most a given number of characters.
 * CleanFieldText feeds the bytes to CFieldText::AddUtf8, which decodes strict UTF-8 with
 * DecodeUtf8 and hands each code point to Add; Value then gives the result. Add drops leading
 * spaces and folds each run of spaces into one, written only before the next visible character, so
 * the text never ends in a space. Any control or format character spoils the field, and Value then
 * returns an empty string. A text that overflows is cut at a word end where that keeps at least
 * half, else it ends in the ellipsis.
 */
#include "net/FieldText.h"

namespace {

constexpr uint32_t kLastCodePoint = 0x10FFFF;
const char kEllipsis[] = "...";  // as the list itself ends a text it cuts
constexpr size_t kEllipsisChars = 3;

// Unicode's format characters (general category Cf, Unicode 15), and the line and paragraph
// separators.
bool IsFormatCharacter(uint32_t c)
{
    static const struct {
        uint32_t First, Last;
    } kRanges[] = {
        {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
        {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},
        {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
        {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
        {0xE0020, 0xE007F},
    };
    for (const auto& range : kRanges) {
        if (c >= range.First && c <= range.Last)
            return true;
    }
    return false;
}

void AppendUtf8(std::string& text, uint32_t c)
{
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | c >> 6);
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | c >> 12);
        text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | c >> 18);
        text += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsControlCharacter(uint32_t c)
{
    // C0 controls, DEL and the C1 range, besides the format characters.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || IsFormatCharacter(c);
}

// The bytes of the first `chars` characters of well-formed UTF-8.
size_t BytesOfChars(const std::string& text, size_t chars)
{
    // Returns the offset of the lead byte of character number `chars`, or the size when the text
    // has fewer characters: for "aé b" and 2 it is 3.
    size_t at = 0;
    for (size_t seen = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && seen++ == chars)
            break;
    }
    return at;
}

size_t CharsIn(const std::string& text, size_t bytes)
{
    size_t chars = 0;
    for (size_t at = 0; at < bytes && at < text.size(); ++at)
        chars += (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
    return chars;
}

}  // namespace

// Reads s[0] before it looks at size, so size must be at least 1; on success c is the code point
// and length its byte count.
bool DecodeUtf8(const unsigned char* s, size_t size, uint32_t& c, size_t& length)
{
    const unsigned char lead = s[0];
    if (lead < 0x80) {
        c = lead;
        length = 1;
        return true;
    }
    // C0, C1 and F5 to FF start no sequence that could be the shortest form of a character.
    if (lead < 0xC2 || lead > 0xF4)
        return false;
    length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // Keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    c = lead & (0x7Fu >> length);
    const uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (length > size)
        return false;
    for (size_t i = 1; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return false;
        c = c << 6 | (s[i] & 0x3Fu);
    }
    // Rejects overlong forms, values past U+10FFFF and UTF-16 surrogates.
    return c >= least && c <= kLastCodePoint && !(c >= 0xD800 && c <= 0xDFFF);
}

void CFieldText::Add(uint32_t c)
{
    if (c == ' ') {
        m_Space = !m_Text.empty();
        return;
    }
    // Checked before m_Full, so a control character that comes after the cut still spoils the
    // field.
    if (IsControlCharacter(c)) {
        m_Spoiled = true;
        return;
    }
    if (m_Full)
        return;
    // A pending space counts as a character of its own.
    const size_t needed = m_Space ? 2 : 1;
    if (m_Chars + needed > m_MaxChars) {
        m_Full = true;
        // A pending space means the cut fell between words, so Value keeps the text as it is.
        m_CutAtWordEnd = m_Space;
        return;
    }
    if (m_Space)
        m_Text += ' ';
    AppendUtf8(m_Text, c);
    m_Chars += needed;
    m_Space = false;
}

void CFieldText::AddUtf8(const char* text, size_t size)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t at = 0;
    while (at < size) {
        uint32_t c = 0;
        size_t length = 0;
        if (DecodeUtf8(bytes + at, size - at, c, length)) {
            Add(c);
            at += length;
        } else {
            // A byte that starts no valid sequence becomes one '?', and decoding resumes at the
            // next byte.
            Add('?');
            ++at;
        }
    }
}

std::string CFieldText::Value() const
{
    if (m_Spoiled)
        return std::string();
    if (!m_Full || m_CutAtWordEnd)
        return m_Text;
    // Cut inside a word: back to the space before it, unless that leaves less than half.
    const size_t space = m_Text.rfind(' ');
    // With 10 characters and "hello wonderful", m_Text stops at "hello wond"; the space at byte 5
    // gives 5*2 >= 10, so the result is "hello".
    if (space != std::string::npos && CharsIn(m_Text, space) * 2 >= m_MaxChars)
        return m_Text.substr(0, space);
    // With 10 characters and "abcdefghijkl" there is no space, so the result is the first 7
    // characters plus "...", ten in all.
    if (m_MaxChars < kEllipsisChars)
        return std::string();
    // What stays cannot end in a space: the last one lies before the half.
    return m_Text.substr(0, BytesOfChars(m_Text, m_MaxChars - kEllipsisChars)) + kEllipsis;
}

std::string CleanFieldText(const char* text, size_t size, size_t maxChars)
{
    CFieldText field(maxChars);
    if (text)
        field.AddUtf8(text, size);
    return field.Value();
}
