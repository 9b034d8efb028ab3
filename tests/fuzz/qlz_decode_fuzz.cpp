// Fuzz target of the checked QuickLZ decoder: any bytes go through qlz_read_header and
// qlz_decompress_checked, from a copy of exactly their size into a destination of exactly the
// size the header announces, so the sanitizers see any access outside either. A block that
// decodes must survive a round trip through our encoder unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "quicklz/quicklz.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// Headers may announce up to 4 GiB; larger claims than this are not worth the memory here.
constexpr size_t LargestDecodedSize = size_t{16} << 20;

bool IsResultCode(QlzResult r)
{
    return r <= QLZ_OK && r >= QLZ_ERROR_DESTINATION_SMALL;
}

QlzResult DecodeExact(const std::vector<char>& block, size_t decodedSize, std::vector<char>& out)
{
    out.assign(decodedSize, 0);
    char scratch[QLZ_SCRATCH_DECOMPRESS];
    size_t produced = 0;
    const QlzResult r = qlz_decompress_checked(block.data(), block.size(), out.data(),
                                               out.size(), &produced, scratch);
    FUZZ_CHECK(IsResultCode(r));
    FUZZ_CHECK(r != QLZ_OK || produced == decodedSize);
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<char> block(data, data + size);
    size_t total = 0;
    size_t decodedSize = 0;
    const QlzResult header = qlz_read_header(block.data(), block.size(), &total, &decodedSize);
    FUZZ_CHECK(IsResultCode(header));
    if (header != QLZ_OK || decodedSize > LargestDecodedSize)
        return 0;
    FUZZ_CHECK(total <= size);

    std::vector<char> decoded;
    if (DecodeExact(block, decodedSize, decoded) != QLZ_OK)
        return 0;

    static std::vector<char> compressScratch(QLZ_SCRATCH_COMPRESS);
    std::vector<char> again(decodedSize + QLZ_BUFFER_PADDING);
    const size_t againSize =
        qlz_compress(decoded.data(), again.data(), decodedSize, compressScratch.data());
    FUZZ_CHECK(againSize > 0 || decodedSize == 0);
    again.resize(againSize);
    std::vector<char> redecoded;
    FUZZ_CHECK(DecodeExact(again, decodedSize, redecoded) == QLZ_OK);
    FUZZ_CHECK(redecoded == decoded);
    return 0;
}
