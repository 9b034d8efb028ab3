// The model of the entropy stage, written once for both directions: the encoder and the decoder
// run the same steps on the same state, one feeding bits in, the other taking them out.
#ifndef BSCLIB_BSC_ENTROPY_MODEL_H
#define BSCLIB_BSC_ENTROPY_MODEL_H

#include "bsclib/bsc_rangecoder.h"

namespace bsc_entropy {

// Model ids as recorded in the stream's first byte.
constexpr int kModelFull = 1;
constexpr int kModelFast = 2;

struct Model;

int model_for_features(int features);
bool model_id_valid(int id);

// nullptr when memory is short.
Model* model_create(int id);
void model_destroy(Model* model);

// false as soon as the encoder's output no longer fits.
bool encode_block(Model& model, bsc_rc::Encoder& enc, const unsigned char* in, int n);

// Writes exactly n bytes; false as soon as the decoder has read more than readSlack bytes past
// its input.
bool decode_block(Model& model, bsc_rc::Decoder& dec, unsigned char* out, int n, int readSlack);

}  // namespace bsc_entropy

#endif
