// Hand-made DNS and NetBIOS name service packets for the parsers' native tests: bytes typed
// out piece by piece, apart from the code that reads them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline Bytes U16(uint16_t value) { return {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)}; }
inline Bytes U32(uint32_t value) { return Cat({U16(static_cast<uint16_t>(value >> 16)), U16(static_cast<uint16_t>(value))}); }
inline Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// "a.b" as length-prefixed labels and the final 0.
inline Bytes Labels(const std::string& dotted)
{
    Bytes wire;
    size_t start = 0;
    while (start < dotted.size()) {
        size_t end = dotted.find('.', start);
        if (end == std::string::npos)
            end = dotted.size();
        wire.push_back(static_cast<uint8_t>(end - start));
        const Bytes label = Text(dotted.substr(start, end - start));
        wire.insert(wire.end(), label.begin(), label.end());
        start = end + 1;
    }
    wire.push_back(0);
    return wire;
}

inline Bytes Header(uint16_t id, uint16_t flags, uint16_t questions, uint16_t answers, uint16_t authorities = 0,
                    uint16_t additionals = 0)
{
    return Cat({U16(id), U16(flags), U16(questions), U16(answers), U16(authorities), U16(additionals)});
}

// `packet` with 1 to 6 edits: bytes set, flipped or inserted, the end cut, compression pointers
// planted; exactly as long as its bytes, so that ASan sees any read past the end.
template <typename Random>
Bytes MutatePacket(Bytes packet, Random& random)
{
    const int edits = 1 + static_cast<int>(random() % 6);
    for (int e = 0; e < edits && !packet.empty(); ++e) {
        const size_t at = random() % packet.size();
        switch (random() % 5) {
        case 0: packet[at] = static_cast<uint8_t>(random()); break;
        case 1: packet[at] ^= static_cast<uint8_t>(1u << (random() % 8)); break;
        case 2: packet.resize(at); break;
        case 3: packet.insert(packet.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(random())); break;
        default: packet[at] = 0xC0 | static_cast<uint8_t>(random() % 4); break;
        }
    }
    return Bytes(packet.begin(), packet.end());
}
