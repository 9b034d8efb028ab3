// LZP: at every position past the fourth, a hash of the four preceding bytes gives the last
// position that followed the same hash; when the bytes there agree with the bytes here for at
// least minLen, the stage writes the escape byte and the length, else the literal (an escape
// literal as escape, 0). The table is refreshed only where a literal or a match starts, on
// both sides alike, and is capped near the block length so small blocks stay small in memory.
#include "bsclib/bsc_lzp.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "bsclib/bsc_block_header_require.h"
#include "bsclib/libbsc.h"

namespace {

// A match length is coded as v = length - minLen + 1 >= 1: bytes of 255 while v >= 255,
// then the rest (0..254); a 0 right after the escape is the escape byte as a literal.
constexpr int kLengthStep = 255;

int effective_hash_bits(int hashBits, int n) {
    int log2n = 0;
    while (log2n < 30 && (int64_t{1} << (log2n + 1)) <= n) ++log2n;
    int cap = log2n - 1;
    if (cap < 10) cap = 10;
    return hashBits < cap ? hashBits : cap;
}

uint32_t context_hash(const unsigned char* fourBytes, int bits) {
    uint32_t x;
    std::memcpy(&x, fourBytes, 4);
    return (x * 0x9E3779B1u) >> (32 - bits);
}

int32_t* new_table(int bits) {
    return static_cast<int32_t*>(std::calloc(size_t{1} << bits, sizeof(int32_t)));
}

// The rarest byte value, so that escaping its literals costs least.
unsigned char rarest_byte(const unsigned char* input, int n) {
    int count[256] = {0};
    for (int i = 0; i < n; ++i) ++count[input[i]];
    int best = 0;
    for (int c = 1; c < 256; ++c) {
        if (count[c] < count[best]) best = c;
    }
    return static_cast<unsigned char>(best);
}

// Length of the common prefix of a and b, at most limit, compared a word at a time.
int common_length(const unsigned char* a, const unsigned char* b, int limit) {
    int length = 0;
    while (length + 8 <= limit) {
        uint64_t x, y;
        std::memcpy(&x, a + length, 8);
        std::memcpy(&y, b + length, 8);
        if (x != y) return length + __builtin_ctzll(x ^ y) / 8;
        length += 8;
    }
    while (length < limit && a[length] == b[length]) ++length;
    return length;
}

// The decoding loop proper, over a zeroed table.
int decode_stream(const unsigned char* input, int inputSize, unsigned char* output, int n,
                  int32_t* table, int bits, int minLen) {
    const unsigned char escape = input[0];
    int ip = 1;
    int i = 0;
    while (i < n) {
        int p = 0;
        if (i >= 4) {
            int32_t& slot = table[context_hash(output + i - 4, bits)];
            p = slot;
            slot = i;
        }
        BSC_REQUIRE(ip < inputSize);
        unsigned char c = input[ip++];
        if (c == escape) {
            BSC_REQUIRE(ip < inputSize);
            c = input[ip++];
            if (c != 0) {
                BSC_REQUIRE(p > 0);
                int v = c;
                while (c == kLengthStep) {
                    BSC_REQUIRE(ip < inputSize && v <= n);
                    c = input[ip++];
                    v += c;
                }
                BSC_REQUIRE(v <= n - i - minLen + 1);
                const int length = v + minLen - 1;
                if (i - p >= length) {
                    std::memcpy(output + i, output + p, static_cast<size_t>(length));
                } else {
                    for (int k = 0; k < length; ++k) output[i + k] = output[p + k];
                }
                i += length;
                continue;
            }
            c = escape;
        }
        output[i++] = c;
    }
    BSC_REQUIRE(ip == inputSize);
    return LIBBSC_NO_ERROR;
}

}  // namespace

int bsc_lzp_encode(const unsigned char* input, int n, unsigned char* output, int hashBits,
                   int minLen) {
    if (n < 2) return LIBBSC_NOT_COMPRESSIBLE;
    const int bits = effective_hash_bits(hashBits, n);
    int32_t* table = new_table(bits);
    if (table == nullptr) return LIBBSC_NOT_ENOUGH_MEMORY;

    const unsigned char escape = rarest_byte(input, n);
    const int limit = n - 1;  // the stream must end shorter than the input
    output[0] = escape;
    int op = 1;
    int i = 0;
    while (i < n) {
        if (i >= 4) {
            int32_t& slot = table[context_hash(input + i - 4, bits)];
            const int p = slot;
            slot = i;
            if (p > 0 && n - i >= minLen && input[p + minLen - 1] == input[i + minLen - 1]) {
                const int length = common_length(input + p, input + i, n - i);
                if (length >= minLen) {
                    int v = length - minLen + 1;
                    if (op + 2 + v / kLengthStep > limit) break;
                    output[op++] = escape;
                    for (; v >= kLengthStep; v -= kLengthStep) output[op++] = kLengthStep;
                    output[op++] = static_cast<unsigned char>(v);
                    i += length;
                    continue;
                }
            }
        }
        const unsigned char c = input[i++];
        if (c != escape) {
            if (op + 1 > limit) break;
            output[op++] = c;
        } else {
            if (op + 2 > limit) break;
            output[op++] = escape;
            output[op++] = 0;
        }
    }
    std::free(table);
    return i < n ? LIBBSC_NOT_COMPRESSIBLE : op;
}

int bsc_lzp_decode(const unsigned char* input, int inputSize, unsigned char* output, int n,
                   int hashBits, int minLen) {
    BSC_REQUIRE(inputSize >= 1 && n >= 0);
    const int bits = effective_hash_bits(hashBits, n);
    int32_t* table = new_table(bits);
    if (table == nullptr) return LIBBSC_NOT_ENOUGH_MEMORY;
    const int result = decode_stream(input, inputSize, output, n, table, bits, minLen);
    std::free(table);
    return result;
}
