// Entropy coder of a block-sorted block. Sorted text is mostly runs, so each byte is first
// coded as "same as the previous byte?"; a byte that differs is coded as one of the three best
// candidates, ranked by a decaying score of the bytes that ran lately, or else by its rank in
// that order. Each decision mixes a few adaptive counters with a logistic mixer and refines
// the result by SSE. Stream: one model byte, then the range coder's bytes.
#include "bsclib/bsc_entropy.h"

#include <cstdlib>
#include <cstring>

#include "bsclib/bsc_block_header_require.h"
#include "bsclib/bsc_entropy_model.h"
#include "bsclib/bsc_rangecoder.h"
#include "bsclib/libbsc.h"

namespace {

// A correct stream never needs a byte beyond its end; allow this many for safety margin.
constexpr int kReadSlack = 4;

}  // namespace

int bsc_entropy_encode(const unsigned char* in, int n, unsigned char* out, int outCapacity,
                       int features) {
    if (n < 0 || outCapacity < 0 || (n > 0 && in == nullptr) ||
        (outCapacity > 0 && out == nullptr)) {
        return LIBBSC_BAD_PARAMETER;
    }
    if (outCapacity < 1) return LIBBSC_NOT_COMPRESSIBLE;
    const int modelId = bsc_entropy::model_for_features(features);
    bsc_entropy::Model* model = bsc_entropy::model_create(modelId);
    if (model == nullptr) return LIBBSC_NOT_ENOUGH_MEMORY;
    out[0] = static_cast<unsigned char>(modelId);
    bsc_rc::Encoder enc;
    bsc_rc::encoder_init(enc, out + 1, outCapacity - 1);
    const bool fits = bsc_entropy::encode_block(*model, enc, in, n);
    bsc_entropy::model_destroy(model);
    if (!fits) return LIBBSC_NOT_COMPRESSIBLE;
    bsc_rc::encoder_flush(enc);
    if (enc.overflow) return LIBBSC_NOT_COMPRESSIBLE;
    return enc.pos + 1;
}

int bsc_entropy_decode(const unsigned char* in, int inSize, unsigned char* out, int n,
                       int features) {
    (void)features;
    if (n < 0 || inSize < 0 || (inSize > 0 && in == nullptr) || (n > 0 && out == nullptr)) {
        return LIBBSC_BAD_PARAMETER;
    }
    BSC_REQUIRE(inSize >= 1);
    const int modelId = in[0];
    BSC_REQUIRE(bsc_entropy::model_id_valid(modelId));
    bsc_rc::Decoder dec;
    BSC_REQUIRE(bsc_rc::decoder_init(dec, in + 1, inSize - 1));
    bsc_entropy::Model* model = bsc_entropy::model_create(modelId);
    if (model == nullptr) return LIBBSC_NOT_ENOUGH_MEMORY;
    const bool complete = bsc_entropy::decode_block(*model, dec, out, n, kReadSlack);
    bsc_entropy::model_destroy(model);
    BSC_REQUIRE(complete);
    BSC_REQUIRE(dec.overrun <= kReadSlack);
    return LIBBSC_NO_ERROR;
}
