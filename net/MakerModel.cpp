/*
 * Builds the Description cell's text from a maker and a model string. JoinMakerAndModel first has
 * WithoutCompanyForm peel trailing company forms off the maker, one space- or comma-separated
 * token at a time, checking each against a fixed list. It then drops the maker altogether when
 * IsWebAddress holds, or when Words finds a word that maker and model share. Letters are compared
 * without ASCII case, and bytes of 0x80 and above are neither lowered nor split, so a UTF-8 word
 * stays one word.
 */
#include "net/MakerModel.h"

#include <cstring>
#include <vector>

namespace {

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Bytes of UTF-8 sequences count as letters: "Zürich" is one word.
bool IsWordByte(char c)
{
    return IsLetter(c) || (c >= '0' && c <= '9') || static_cast<unsigned char>(c) >= 0x80;
}

std::string Lower(const std::string& text)
{
    std::string lower;
    for (const char c : text)
        lower += LowerAscii(c);
    return lower;
}

// "S.p.A.", "(Pty)", "Co.,Ltd" as "spa", "pty", "coltd".
bool IsCompanyForm(const std::string& token)
{
    // A token is matched after '.', '(' and ')' are removed and ASCII letters lowered, so "Ltd."
    // and "(Pty)" match. A token never holds a comma, since WithoutCompanyForm splits on commas.
    static const char* const kForms[] = {
        "inc",  "incorporated", "corp", "corporation", "co",  "ltd",   "limited", "coltd", "gmbh", "llc", "llp",
        "lp",   "plc",          "sa",   "sas",         "sarl", "srl",  "spa",     "bv",    "nv",   "ag",  "kg",
        "cokg", "kk",           "pty",  "pte",         "bhd", "sdn",   "ab",      "oy",    "oyj",  "as",  "asa",
        "a/s",  "sro",          "ltda",
    };
    std::string bare;
    for (const char c : token) {
        if (c != '.' && c != '(' && c != ')')
            bare += LowerAscii(c);
    }
    for (const char* form : kForms) {
        if (bare == form)
            return true;
    }
    return false;
}

bool IsSeparator(char c)
{
    return c == ' ' || c == ',';
}

// The maker without its trailing company forms; its first word always stays.
std::string WithoutCompanyForm(const std::string& maker)
{
    std::string name = maker;
    bool stripped = false;
    for (;;) {
        // This runs only after a form was cut, so a maker keeps its own trailing punctuation on
        // the first pass. Spaces, commas and '&' left behind are dropped: "Foo GmbH & Co. KG"
        // loses "KG", then "Co.", then "& ", so "GmbH" is tried next and leaves "Foo".
        if (stripped) {
            while (!name.empty() && (IsSeparator(name.back()) || name.back() == '&'))
                name.pop_back();
        }
        size_t end = name.size();
        while (end > 0 && IsSeparator(name[end - 1]))
            --end;
        size_t start = end;
        while (start > 0 && !IsSeparator(name[start - 1]))
            --start;
        // start == 0 means the last token is also the first word, which always stays. "Acme Co.,
        // Ltd." loses "Ltd.", then "Co.", and stops at "Acme"; "Inc." alone comes back unchanged.
        if (start == 0 || !IsCompanyForm(name.substr(start, end - start)))
            return name;
        name.resize(start);
        stripped = true;
    }
}

// "http://www.example.com", "www.example.com", "example.com": one word whose last label is
// two to six letters.
bool IsWebAddress(const std::string& maker)
{
    const std::string lower = Lower(maker);
    if (lower.compare(0, 7, "http://") == 0 || lower.compare(0, 8, "https://") == 0 || lower.compare(0, 4, "www.") == 0)
        return true;
    // Once none of the prefixes matched, a name with a space is never an address.
    if (lower.find(' ') != std::string::npos)
        return false;
    const size_t dot = lower.rfind('.');
    // The last dot must have a label before it, so ".com" and "a..com" are refused.
    if (dot == std::string::npos || dot == 0 || lower[dot - 1] == '.')
        return false;
    // This is the length of the label after the last dot: "example.com" has its dot at 7 of 11
    // bytes, so top is 3. "v1.20" passes the length test but fails the letter test below.
    const size_t top = lower.size() - dot - 1;
    if (top < 2 || top > 6)
        return false;
    for (size_t at = dot + 1; at < lower.size(); ++at) {
        if (!IsLetter(lower[at]))
            return false;
    }
    return true;
}

// The words of `text` that may name a maker, in small letters.
std::vector<std::string> Words(const std::string& text)
{
    static const char* const kCommon[] = {"the", "and", "of"};
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        // Any run of non-word bytes (spaces, punctuation, '-', '/') separates words. A trailing
        // run yields an empty word, which the length test below drops.
        while (at < text.size() && !IsWordByte(text[at]))
            ++at;
        const size_t start = at;
        while (at < text.size() && IsWordByte(text[at]))
            ++at;
        const std::string word = Lower(text.substr(start, at - start));
        // One-byte words and "the", "and" and "of" are skipped, so a shared "A" or "of" does not
        // drop the maker.
        bool common = word.size() < 2;
        for (const char* skip : kCommon)
            common = common || word == skip;
        if (!common)
            words.push_back(word);
    }
    return words;
}

// True when any word of the maker equals any word of the model, with both lowered by Words: "HP"
// and "hp LaserJet 400" share "hp".
bool SharesAWord(const std::string& maker, const std::string& model)
{
    const std::vector<std::string> modelWords = Words(model);
    for (const std::string& word : Words(maker)) {
        for (const std::string& other : modelWords) {
            if (word == other)
                return true;
        }
    }
    return false;
}

}  // namespace

std::string JoinMakerAndModel(const std::string& maker, const std::string& model)
{
    if (maker.empty())
        return model;
    // Company forms go first, so the web-address test, the shared-word test and the joined text
    // all see the maker as it will be shown.
    const std::string name = WithoutCompanyForm(maker);
    if (model.empty())
        return name;
    if (IsWebAddress(name) || SharesAWord(name, model))
        return model;
    // The two are joined with one space: "Acme Co., Ltd." with "Router X1" gives "Acme Router X1".
    return name + ' ' + model;
}
