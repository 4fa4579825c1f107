/*
 * Converts text between a code page and UTF-16 with the Windows conversion calls, and counts or
 * cuts multibyte text by whole characters. BytesOfCharacters walks the bytes one character at a
 * time with CharacterBytes, and CountCharacters and CutToCharacters are both built on that walk.
 */
#include "net/TextConversion.h"

namespace {

// Bytes of the character at `text`, of which `left` remain: at least one.
size_t CharacterBytes(const unsigned char* text, size_t left, UINT codePage)
{
    if (codePage != CP_UTF8)
        return left >= 2 && ::IsDBCSLeadByteEx(codePage, text[0]) ? 2 : 1;
    const unsigned char lead = text[0];
    // The UTF-8 length comes from the lead byte: 0xC3 gives 2, 0xE2 gives 3 and 0xF0 gives 4,
    // while a continuation byte, 0xC0, 0xC1 or 0xF5 and above counts as one byte of its own.
    const size_t length = lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 1;
    // A sequence cut short by the end of the text, or one with a trail byte not of the form
    // 10xxxxxx, falls back to a single byte, so the walk always moves on.
    if (length > left)
        return 1;
    for (size_t i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            return 1;
    }
    return length;
}

// The bytes `count` characters of `text` take.
size_t BytesOfCharacters(const std::string& text, size_t count, UINT codePage, size_t& counted)
{
    if (codePage == CP_ACP)
        codePage = ::GetACP();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t at = 0;
    for (counted = 0; counted < count && at < text.size(); ++counted)
        at += CharacterBytes(bytes + at, text.size() - at, codePage);
    return at;
}

}  // namespace

std::wstring ToWide(const std::string& text, UINT codePage)
{
    if (text.empty())
        return std::wstring();
    const int size = static_cast<int>(text.size());
    // The first call passes no buffer and only measures; zero means the text could not be
    // converted, and an empty string is returned.
    const int length = ::MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(codePage, 0, text.data(), size, &wide[0], length);
    return wide;
}

std::string FromWide(const std::wstring& text, UINT codePage, DWORD flags)
{
    if (text.empty())
        return std::string();
    const int size = static_cast<int>(text.size());
    const int length = ::WideCharToMultiByte(codePage, flags, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return std::string();
    std::string narrow(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(codePage, flags, text.data(), size, &narrow[0], length, nullptr, nullptr);
    return narrow;
}

size_t CountCharacters(const std::string& text, UINT codePage)
{
    size_t counted = 0;
    // Each character takes at least one byte, so the byte count is a limit the walk cannot reach
    // before the text ends.
    BytesOfCharacters(text, text.size(), codePage, counted);
    return counted;
}

std::string CutToCharacters(const std::string& text, size_t count, UINT codePage)
{
    size_t counted = 0;
    return text.substr(0, BytesOfCharacters(text, count, codePage, counted));
}
