// QuickLZ 1.4.1 block codec, compression level 3, no streaming buffer.
// Blocks written here decode with the reference library and the other way round. The encoder
// is our own parse inside the format's rules; the decoder checks every read and write, so a
// damaged or truncated block is refused instead of trusted.
#pragma once

#include <cstddef>

// Scratch areas the callers allocate: the compressor's hash table and the decompressor's state.
constexpr size_t QLZ_SCRATCH_COMPRESS = 266256;
constexpr size_t QLZ_SCRATCH_DECOMPRESS = 16;
// The compressor's destination must hold the input size plus this many bytes.
constexpr size_t QLZ_BUFFER_PADDING = 400;
// Largest header: flags, total size, uncompressed size.
constexpr size_t QLZ_LONG_HEADER_SIZE = 9;
constexpr size_t QLZ_SHORT_HEADER_SIZE = 3;

// Result codes of the checked calls.
enum QlzResult {
    QLZ_OK = 0,
    QLZ_ERROR_SHORT_HEADER = -1,      // fewer bytes than the header needs
    QLZ_ERROR_BAD_FLAGS = -2,         // not a level-3 block without streaming buffer
    QLZ_ERROR_SIZE_MISMATCH = -3,     // total size below the header or beyond the bytes given
    QLZ_ERROR_CORRUPT = -4,           // the payload breaks a rule of the format
    QLZ_ERROR_DESTINATION_SMALL = -5  // the destination cannot hold the uncompressed size
};

// Compresses size bytes into one block; returns the block's length (0 for size 0, and for an
// input too large for the header's 4-byte sizes: more than 4 GiB - 401 bytes).
// destination: size + QLZ_BUFFER_PADDING bytes; scratch: QLZ_SCRATCH_COMPRESS bytes.
// The output depends on the input alone.
size_t qlz_compress(const void* source, char* destination, size_t size, char* scratch);

// Length of the header that a block's first byte announces: 3 or 9 bytes.
size_t qlz_header_size(const char* source);

// Sizes recorded in a block's header; the caller must hold at least the whole header.
size_t qlz_size_compressed(const char* source);
size_t qlz_size_decompressed(const char* source);

// Reads and checks a header from the first sourceSize bytes: flags, header length, and a total
// size that lies between the header and sourceSize. An empty source is the archive of an empty
// input: QLZ_OK with both sizes 0.
QlzResult qlz_read_header(const char* source, size_t sourceSize, size_t* compressedSize,
                          size_t* decompressedSize);

// Decodes the block at source, reading only within its first sourceSize bytes and writing only
// within destinationCapacity bytes. On QLZ_OK *decodedSize is the uncompressed size; bytes after
// the block are ignored. An empty source decodes to 0 bytes. scratch: QLZ_SCRATCH_DECOMPRESS.
QlzResult qlz_decompress_checked(const char* source, size_t sourceSize, void* destination,
                                 size_t destinationCapacity, size_t* decodedSize, char* scratch);

// Decodes a block whose header is trusted for its own length (reads within the header's total
// size, writes within its uncompressed size); returns the uncompressed size, or 0 when the block
// is refused.
size_t qlz_decompress(const char* source, void* destination, char* scratch);

// A short English text for a result code.
const char* qlz_result_text(QlzResult result);
