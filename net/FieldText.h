// A text field taken from the network (a device's name, maker or model) as the list will show
// it: UTF-8 checked, free of control and format characters, trimmed and cut where a user
// reads it as cut. No Windows headers here: the parsers that use it are built natively too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The character of the well-formed UTF-8 sequence at `s` (of `size` bytes, at least 1), and its
// length; false for a cut, overlong or surrogate sequence, or a byte that cannot start one.
bool DecodeUtf8(const unsigned char* s, size_t size, uint32_t& c, size_t& length);

// One field's value as its characters come: runs of spaces fold into one and the ends are
// trimmed; a control character anywhere, even past the cut, empties the field (C0 and C1
// controls, DEL, and Unicode's format characters with the line and paragraph separators:
// invisible, yet they end a line, turn text around (U+202E) or hide in it (U+200B)). A value longer
// than `maxChars` characters is cut at the space before the word it would cut, unless that
// keeps less than half the field: then inside the word, ended by "..." within the same count.
class CFieldText {
public:
    explicit CFieldText(size_t maxChars) : m_MaxChars(maxChars) {}

    void Add(uint32_t c);
    // Bytes that are not UTF-8 come out as '?', one for each.
    void AddUtf8(const char* text, size_t size);
    void Spoil() { m_Spoiled = true; }
    std::string Value() const;

private:
    size_t m_MaxChars;
    std::string m_Text;
    size_t m_Chars = 0;
    bool m_Space = false;  // a space read since the last character kept
    bool m_Full = false;
    bool m_CutAtWordEnd = false;  // the first character left out began a word
    bool m_Spoiled = false;
};

// `size` bytes of UTF-8 as one field of at most `maxChars` characters (see CFieldText).
std::string CleanFieldText(const char* text, size_t size, size_t maxChars);
