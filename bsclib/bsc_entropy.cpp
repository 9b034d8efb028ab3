// The segmented stream of the entropy stage: the segment table, and the loops that code the
// segments, in parallel with the multithreading feature. Each segment has its own model state.
#include "bsclib/bsc_entropy.h"

#include <omp.h>

#include <cstdlib>
#include <cstring>

#include "bsclib/bsc_block_header_require.h"
#include "bsclib/bsc_entropy_model.h"
#include "bsclib/bsc_payload_format.h"
#include "bsclib/bsc_threads.h"
#include "bsclib/libbsc.h"

namespace {

// Both sides derive the number of segments from the block length and these two constants, and the
// stream doesn't record it. Changing either constant makes existing streams unreadable.
constexpr int kSegmentUnit = 3 << 20;
constexpr int kMaxSegments = 8;
constexpr int kHeadSize = 1;  // the model id

// Room for one segment's code: a segment that does not fit this does not compress.
int segment_room(int length) { return length + length / 8 + 64; }

}  // namespace

// Rounds n to the nearest whole number of units: 4 MiB gives 1 segment, 5 MiB gives 2, and from
// 22.5 MiB on the cap of 8 holds. The sum is 64-bit because n plus half a unit can exceed an int.
// An empty block still has one segment.
int bsc_entropy_segment_count(int n) {
    const int count = static_cast<int>((static_cast<int64_t>(n) + kSegmentUnit / 2) / kSegmentUnit);
    return count < 1 ? 1 : (count > kMaxSegments ? kMaxSegments : count);
}

int bsc_entropy_encode(const unsigned char* in, int n, unsigned char* out, int outCapacity,
                       int features) {
    if (n < 0 || outCapacity < 0 || (n > 0 && in == nullptr) ||
        (outCapacity > 0 && out == nullptr)) {
        return LIBBSC_BAD_PARAMETER;
    }
    const int count = bsc_entropy_segment_count(n);
    const int tableSize = kHeadSize + 4 * count;
    if (outCapacity < tableSize) return LIBBSC_NOT_COMPRESSIBLE;
    const int modelId = bsc_entropy::model_for_features(features);
    unsigned char* code[kMaxSegments] = {};
    int length[kMaxSegments];
    int status = LIBBSC_NO_ERROR;
    const int threads = bsc_block_threads(features);
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1) if (threads > 1 && count > 1)
    for (int i = 0; i < count; i++) {
        const int start = bsc_slice_begin(n, count, i);
        const int size = bsc_slice_begin(n, count, i + 1) - start;
        const int room = segment_room(size);
        // Each segment is coded into its own heap buffer, so nothing reaches out until every
        // segment has been read. This is what lets a caller pass an out that overlaps in.
        code[i] = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(room)));
        bsc_entropy::Segment* segment = bsc_entropy::segment_create(modelId, size);
        if (code[i] == nullptr || segment == nullptr) {
            length[i] = LIBBSC_NOT_ENOUGH_MEMORY;
        } else {
            length[i] = bsc_entropy::segment_encode(segment, in + start, size, code[i], room);
            if (length[i] < 0) length[i] = LIBBSC_NOT_COMPRESSIBLE;
        }
        bsc_entropy::segment_destroy(segment);
    }
    // 64-bit because each segment may grow by an eighth: for n near 2^31 the lengths could add up
    // to about 2.4e9.
    int64_t total = tableSize;
    for (int i = 0; i < count; i++) {
        if (length[i] < 0) {
            // A memory shortage outranks an incompressible segment wherever it occurs, so the
            // status doesn't depend on which segment failed first.
            status = status == LIBBSC_NOT_ENOUGH_MEMORY ? status : length[i];
        } else {
            total += length[i];
        }
    }
    if (status == LIBBSC_NO_ERROR && total > outCapacity) status = LIBBSC_NOT_COMPRESSIBLE;
    if (status == LIBBSC_NO_ERROR) {
        out[0] = static_cast<unsigned char>(modelId);
        // With 2 segments the model id is at byte 0, the lengths are at bytes 1 and 5, and the
        // first code starts at byte 9.
        int at = tableSize;
        for (int i = 0; i < count; i++) {
            bsc_payload_put_u32(out + kHeadSize + 4 * i, static_cast<uint32_t>(length[i]));
            std::memcpy(out + at, code[i], static_cast<size_t>(length[i]));
            at += length[i];
        }
    }
    for (int i = 0; i < count; i++) std::free(code[i]);
    return status == LIBBSC_NO_ERROR ? static_cast<int>(total) : status;
}

int bsc_entropy_decode(const unsigned char* in, int inSize, unsigned char* out, int n,
                       int features) {
    if (n < 0 || inSize < 0 || (inSize > 0 && in == nullptr) || (n > 0 && out == nullptr)) {
        return LIBBSC_BAD_PARAMETER;
    }
    const int count = bsc_entropy_segment_count(n);
    const int tableSize = kHeadSize + 4 * count;
    // Must precede the read of in[0] and of the length table.
    BSC_REQUIRE(inSize >= tableSize);
    const int modelId = in[0];
    BSC_REQUIRE(bsc_entropy::model_id_valid(modelId));
    int offset[kMaxSegments + 1];
    int64_t at = tableSize;
    for (int i = 0; i < count; i++) {
        offset[i] = static_cast<int>(at);
        at += bsc_payload_get_u32(in + kHeadSize + 4 * i);
        // Checked after every addition, so the next offset is known to fit an int before it is
        // narrowed.
        BSC_REQUIRE(at <= inSize);
    }
    // The codes must fill the input exactly; leftover bytes are rejected as well.
    BSC_REQUIRE(at == inSize);
    // The closing entry lets the last segment's length be taken as a difference like the others.
    offset[count] = inSize;
    int result[kMaxSegments];
    const int threads = bsc_block_threads(features);
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1) if (threads > 1 && count > 1)
    // Each pass writes only its own slice of out and its own result slot. A parallel loop can't be
    // returned from, so failures are collected and examined afterwards.
    for (int i = 0; i < count; i++) {
        const int start = bsc_slice_begin(n, count, i);
        const int size = bsc_slice_begin(n, count, i + 1) - start;
        bsc_entropy::Segment* segment = bsc_entropy::segment_create(modelId, size);
        if (segment == nullptr) {
            result[i] = LIBBSC_NOT_ENOUGH_MEMORY;
        } else {
            result[i] = bsc_entropy::segment_decode(segment, in + offset[i],
                                                    offset[i + 1] - offset[i], out + start, size)
                            ? LIBBSC_NO_ERROR
                            : LIBBSC_DATA_CORRUPT;
        }
        bsc_entropy::segment_destroy(segment);
    }
    // The failure with the lowest index is reported; by then other segments may already have
    // written their part of out.
    for (int i = 0; i < count; i++) {
        if (result[i] != LIBBSC_NO_ERROR) return result[i];
    }
    return LIBBSC_NO_ERROR;
}

// Segments run one after another because they share bits and decisions. Neither is reset here, and
// a false return can leave them touched by earlier segments.
bool bsc_entropy_cost(const unsigned char* in, int n, int features, double* bits,
                      int64_t* decisions) {
    const int count = bsc_entropy_segment_count(n);
    const int modelId = bsc_entropy::model_for_features(features);
    for (int i = 0; i < count; i++) {
        const int start = bsc_slice_begin(n, count, i);
        const int size = bsc_slice_begin(n, count, i + 1) - start;
        bsc_entropy::Segment* segment = bsc_entropy::segment_create(modelId, size);
        if (segment == nullptr) return false;
        bsc_entropy::segment_cost(segment, in + start, size, bits, decisions);
        bsc_entropy::segment_destroy(segment);
    }
    return true;
}
