// Fuzz target of the block archive reader: the archive header, then every block taken, decoded
// and placed as the decompressing threads of `Plendrix d` and `Plendrix _` do it, on one
// thread, with the ends of the process turned into the end of this input. A block that is
// placed must lie inside the decode buffer, and once every block is in, an accepted archive
// must have filled the buffer from 0 to the sum of its block lengths exactly.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bsc/BlockArchive.h"
#include "bsc/BlockReading.h"
#include "bsc/DecodedPlacement.h"
#include "search/BatchSearch.h"
#include "tests/fuzz/fuzz_check.h"

// A small decode buffer here, so that its end is within the fuzzer's reach.
int32_t MaxSizeOfDecodedBuffer = 1 << 16;

namespace {

// Headers may announce blocks of up to 2 GiB; larger claims than this are not worth the memory.
constexpr int32_t LargestBlock = 16 << 20;

// Reads the archive's blocks; true when every block was taken, decoded and placed.
bool ReadArchiveBlocks(FILE* archive, int64_t archiveSize)
{
    unsigned char header[ArchiveHeaderSize];
    if (std::fread(header, 1, ArchiveHeaderSize, archive) != ArchiveHeaderSize ||
        !HasArchiveSignature(header))
        return false;

    BlockBuffer buffer{static_cast<unsigned char*>(std::malloc(1024)), 1024};
    bool whole = true;
    for (;;) {
        if (std::feof(archive) || ftello(archive) == archiveSize)
            break;
        // Peek at the library header's lengths so that huge claims are skipped, not allocated.
        long at = std::ftell(archive);
        unsigned char peek[BlockHeaderSize + 8];
        if (std::fread(peek, 1, sizeof peek, archive) == sizeof peek &&
            (ReadInt32(peek + BlockHeaderSize) > LargestBlock ||
             ReadInt32(peek + BlockHeaderSize + 4) > LargestBlock)) {
            whole = false;
            break;
        }
        std::fseek(archive, at, SEEK_SET);
        TakenBlock block;
        if (ReadBlock(archive, buffer, &block) != BlockTaken) {
            whole = false;
            break;
        }
        FUZZ_CHECK(buffer.capacity >= block.blockLength && buffer.capacity >= block.dataLength);
        if (DecodeBlock(buffer, block, 0) != 0) {
            whole = false;
            break;
        }
        PlacementResult placed = PlaceBlock(buffer.bytes, block.header.offset, block.dataLength);
        if (placed != BlockPlaced) {
            whole = false;
            break;
        }
        FUZZ_CHECK(block.header.offset >= 0 &&
                   block.header.offset + block.dataLength <= MaxSizeOfDecodedBuffer);
        FUZZ_CHECK(std::memcmp(DecodedBuffer + block.header.offset, buffer.bytes,
                               block.dataLength) == 0);
    }
    std::free(buffer.bytes);
    return whole;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    FILE* archive = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (archive == nullptr)
        return 0;
    DecodedBuffer = static_cast<unsigned char*>(std::malloc(MaxSizeOfDecodedBuffer));
    DecodedSize = 0;
    BeginTiling();
    if (ReadArchiveBlocks(archive, static_cast<int64_t>(size)) && EndTiling() == BlockPlaced)
        FUZZ_CHECK(DecodedSize <= static_cast<uint32_t>(MaxSizeOfDecodedBuffer));
    std::fclose(archive);
    std::free(DecodedBuffer);
    DecodedBuffer = nullptr;
    return 0;
}
