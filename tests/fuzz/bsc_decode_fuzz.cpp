// Fuzz target of the block-sorting library's decoder: bsc_block_info on the first 24 bytes,
// then bsc_decompress of the block both apart (exactly sized input and output) and in place
// (one buffer of max(block length, data length)), the second with the multithreading feature
// on three threads. Both calls must give the same result code
// and, on success, the same bytes; a stored block must restore to its payload. Mutated bytes
// almost never keep both CRCs right, so each input is also tried with its CRCs rewritten to
// fit, which lets the fuzzer reach the payload decoders.
#include <omp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <zlib.h>

#include "bsclib/libbsc.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// Headers may announce up to 2 GiB; larger claims than this are not worth the memory here.
constexpr int LargestDataSize = 16 << 20;

bool IsDecodeResult(int r)
{
    return r == LIBBSC_NO_ERROR || r == LIBBSC_NOT_ENOUGH_MEMORY || r == LIBBSC_UNEXPECTED_EOB ||
           r == LIBBSC_DATA_CORRUPT;
}

int StoredSorter(const uint8_t* header)
{
    return header[8];
}

uint32_t ReadLe32(const uint8_t* bytes)
{
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void WriteLe32(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Output buffers are left unfilled: a decoder that claims success without writing all of its
// output then shows as a difference between the two decodes, and the large sizes a mutated
// header claims cost no time to clear.
using Buffer = std::unique_ptr<unsigned char[]>;

Buffer UnfilledBuffer(int size)
{
    return Buffer(new unsigned char[static_cast<size_t>(std::max(size, 1))]);
}

// The CRC of the payload (as far as the bytes reach) and then that of the header, rewritten.
std::vector<uint8_t> WithCrcsThatFit(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> block(data, data + size);
    const size_t claimed = ReadLe32(data);
    const size_t payloadEnd = std::max<size_t>(LIBBSC_HEADER_SIZE, std::min(size, claimed));
    const uInt payloadSize = static_cast<uInt>(payloadEnd - LIBBSC_HEADER_SIZE);
    const uLong dataCrc = crc32(0, block.data() + LIBBSC_HEADER_SIZE, payloadSize);
    WriteLe32(block.data() + 16, static_cast<uint32_t>(dataCrc));
    WriteLe32(block.data() + 20, static_cast<uint32_t>(crc32(0, block.data(), 20)));
    return block;
}

void CheckBlock(const uint8_t* data, size_t size)
{
    const int headerSize = static_cast<int>(std::min<size_t>(size, LIBBSC_HEADER_SIZE));
    const std::vector<unsigned char> header(data, data + headerSize);
    int blockSize = -1;
    int dataSize = -1;
    const int info = bsc_block_info(header.data(), headerSize, &blockSize, &dataSize);
    FUZZ_CHECK(info == LIBBSC_NO_ERROR || IsDecodeResult(info) || info == LIBBSC_BAD_PARAMETER);
    if (info != LIBBSC_NO_ERROR)
        return;
    FUZZ_CHECK(headerSize == LIBBSC_HEADER_SIZE);
    FUZZ_CHECK(dataSize >= 0 && blockSize >= LIBBSC_HEADER_SIZE &&
               int64_t{blockSize} <= int64_t{dataSize} + LIBBSC_HEADER_SIZE);
    if (dataSize > LargestDataSize)
        return;

    // Bytes after the block belong to something else; a block cut short is passed as it is.
    const int inputSize = static_cast<int>(std::min(size, static_cast<size_t>(blockSize)));
    const std::vector<unsigned char> input(data, data + inputSize);
    const Buffer apart = UnfilledBuffer(dataSize);
    const int apartResult =
        bsc_decompress(input.data(), inputSize, apart.get(), dataSize, LIBBSC_FEATURE_NONE);
    FUZZ_CHECK(IsDecodeResult(apartResult));

    const Buffer inPlace = UnfilledBuffer(std::max(blockSize, dataSize));
    std::memcpy(inPlace.get(), data, static_cast<size_t>(inputSize));
    omp_set_num_threads(3);
    const int inPlaceResult =
        bsc_decompress(inPlace.get(), inputSize, inPlace.get(), dataSize,
                       LIBBSC_FEATURE_FASTMODE | LIBBSC_FEATURE_MULTITHREADING);
    FUZZ_CHECK(inPlaceResult == apartResult);
    if (apartResult != LIBBSC_NO_ERROR)
        return;

    FUZZ_CHECK(inputSize == blockSize);
    FUZZ_CHECK(std::memcmp(apart.get(), inPlace.get(), static_cast<size_t>(dataSize)) == 0);
    if (StoredSorter(data) == LIBBSC_BLOCKSORTER_NONE) {
        FUZZ_CHECK(blockSize == dataSize + LIBBSC_HEADER_SIZE);
        FUZZ_CHECK(std::memcmp(apart.get(), data + LIBBSC_HEADER_SIZE,
                               static_cast<size_t>(dataSize)) == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckBlock(data, size);
    if (size >= LIBBSC_HEADER_SIZE) {
        // An input whose CRCs already fit has just been checked as it is.
        const std::vector<uint8_t> fitted = WithCrcsThatFit(data, size);
        if (!std::equal(fitted.begin(), fitted.end(), data))
            CheckBlock(fitted.data(), fitted.size());
    }
    return 0;
}
