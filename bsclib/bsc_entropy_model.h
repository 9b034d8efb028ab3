// The model of the entropy stage: one segment of a sorted block coded as runs, written once for
// both directions (the encoder and the decoder run the same steps on the same state, one
// feeding bits in, the other taking them out) and for a cost count that measures it.
#ifndef BSCLIB_BSC_ENTROPY_MODEL_H
#define BSCLIB_BSC_ENTROPY_MODEL_H

#include <cstdint>

namespace bsc_entropy {

// Model ids as recorded in the stream's first byte.
constexpr int kModelFull = 1;
constexpr int kModelFast = 2;

int model_for_features(int features);
bool model_id_valid(int id);

// The kinds of binary decision, for the cost count.
enum DecisionKind {
    kDecisionFirst,       // the segment's first byte, 8 even bits
    kDecisionCandidate1,  // is the next run's byte the best candidate?
    kDecisionCandidate2,
    kDecisionCandidate3,
    kDecisionCandidateMore,  // the candidates 4 to 16
    kDecisionRareLength,     // a rarer byte: the bit length of its rank
    kDecisionRareBits,       // ... and the bits below the top one
    kDecisionRunShort,       // is the run 1, 2 or 3 bytes long?
    kDecisionRunLength,      // a longer run: the bit length of its length
    kDecisionRunBits,        // ... and the bits below the top one
    kDecisionKinds
};

struct Segment;

// A segment's coder state, for one of the calls below; nullptr when memory is short. n is the
// segment's length.
Segment* segment_create(int modelId, int n);
void segment_destroy(Segment* s);

// Encodes in[0..n) into out[0..capacity); returns the coded length, or -1 when it does not fit.
int segment_encode(Segment* s, const unsigned char* in, int n, unsigned char* out, int capacity);

// Decodes exactly n bytes from in[0..size); false unless the stream is consistent and is
// exactly size bytes long.
bool segment_decode(Segment* s, const unsigned char* in, int size, unsigned char* out, int n);

// The model's cost of in[0..n) in bits, by decision kind (added to bits[]).
void segment_cost(Segment* s, const unsigned char* in, int n, double bits[kDecisionKinds],
                  int64_t decisions[kDecisionKinds]);

}  // namespace bsc_entropy

#endif
