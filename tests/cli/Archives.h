// Archives for the end-to-end tests: what our codec writes for a text, and QuickLZ blocks of
// hundreds of megabytes of zeros built directly, without compressing that much data.
#pragma once

#include <cstdint>
#include <string>

#include "quicklz/quicklz.h"

inline std::string Archive(const std::string& text)
{
    std::string block(text.size() + QLZ_BUFFER_PADDING, '\0');
    std::string scratch(QLZ_SCRATCH_COMPRESS, '\0');
    block.resize(qlz_compress(text.data(), block.data(), text.size(), scratch.data()));
    return block;
}

inline void PutLittleEndian(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

// A compressed block that decodes to `size` zero bytes (size >= 16): three literals, then
// matches of up to 258 bytes at offset 3, then the literals the format requires at the end.
inline std::string ZeroArchive(uint32_t size)
{
    std::string payload;
    size_t controlAt = 0;
    uint32_t control = 0;
    int tokens = 31;  // forces a control word before the first token
    uint32_t position = 0;
    auto token = [&](bool match) {
        if (tokens == 31) {
            controlAt = payload.size();
            payload.append(4, '\0');
            control = 0x80000000u;
            tokens = 0;
        }
        if (match)
            control |= 1u << tokens;
        ++tokens;
        std::string word;
        PutLittleEndian(word, control, 4);
        payload.replace(controlAt, 4, word);
    };
    for (; position < 3; ++position) {
        token(false);
        payload.push_back('\0');
    }
    while (position <= size - 11) {
        uint32_t length = size - 4 - position < 258 ? size - 4 - position : 258;
        token(true);
        PutLittleEndian(payload, (3u << 15) | ((length - 3) << 7) | 3u, 4);
        position += length;
    }
    for (; position < size; ++position) {
        token(false);
        payload.push_back('\0');
    }
    std::string block(1, static_cast<char>(0x4F));
    PutLittleEndian(block, static_cast<uint32_t>(payload.size() + 9), 4);
    PutLittleEndian(block, size, 4);
    return block + payload;
}
