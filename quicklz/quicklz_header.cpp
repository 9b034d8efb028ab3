// The block header: its two sizes and the checks that a header must pass before any payload
// byte is looked at. A header is trusted for nothing until qlz_read_header has accepted it.
#include "quicklz/quicklz.h"
#include "quicklz/quicklz_format.h"

using namespace qlz;

// Needs just the flag byte to be readable, which lets qlz_read_header call it before the header's
// full length is confirmed.
size_t qlz_header_size(const char* source) {
    return (source[0] & FLAG_LONG_HEADER) ? QLZ_LONG_HEADER_SIZE : QLZ_SHORT_HEADER_SIZE;
}

// Takes no length, so the caller must know the header is complete: a long one is read up to
// source[4].
size_t qlz_size_compressed(const char* source) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(source);
    // Long fields are little-endian, so bytes 2C 01 00 00 give 300; a short field is one byte, at
    // most 255.
    return (s[0] & FLAG_LONG_HEADER) ? read_le32(s + 1) : s[1];
}

size_t qlz_size_decompressed(const char* source) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(source);
    return (s[0] & FLAG_LONG_HEADER) ? read_le32(s + 5) : s[2];
}

// Empty input returns QLZ_OK with both sizes 0, and a refusal also leaves both at 0.
QlzResult qlz_read_header(const char* source, size_t sourceSize, size_t* compressedSize,
                          size_t* decompressedSize) {
    *compressedSize = 0;
    *decompressedSize = 0;
    if (sourceSize == 0) return QLZ_OK;
    unsigned flags = static_cast<unsigned char>(source[0]);
    // Bits 0 and 1 stay free, so exactly 0x4C to 0x4F pass.
    QLZ_REQUIRE((flags & FLAG_LEVEL_MASK) == FLAG_LEVEL_3 && (flags & FLAG_ALWAYS_SET) != 0 &&
                    (flags & (FLAG_STREAMING_MASK | FLAG_RESERVED)) == 0,
                QLZ_ERROR_BAD_FLAGS);
    size_t headerSize = qlz_header_size(source);
    // Must precede the size reads, which reach source[8] in a long header.
    QLZ_REQUIRE(sourceSize >= headerSize, QLZ_ERROR_SHORT_HEADER);
    size_t total = qlz_size_compressed(source);
    // The total counts the header, so subtracting headerSize cannot wrap; bytes after the block
    // are allowed.
    QLZ_REQUIRE(total >= headerSize && total <= sourceSize, QLZ_ERROR_SIZE_MISMATCH);
    *compressedSize = total;
    *decompressedSize = qlz_size_decompressed(source);
    return QLZ_OK;
}

const char* qlz_result_text(QlzResult result) {
    switch (result) {
        case QLZ_OK: return "ok";
        case QLZ_ERROR_SHORT_HEADER: return "shorter than a block header";
        case QLZ_ERROR_BAD_FLAGS: return "not a QuickLZ level-3 block";
        case QLZ_ERROR_SIZE_MISMATCH: return "block size in the header does not fit the data";
        case QLZ_ERROR_CORRUPT: return "corrupt block data";
        case QLZ_ERROR_DESTINATION_SMALL: return "decoded size exceeds the room for it";
    }
    // Reached by values outside the listed codes.
    return "unknown result";
}
