// Case-folded needle search over a byte range. Each needle byte is tested as
// (byte | mask) == value: mask 0x20 and the small letter for an ASCII letter, mask 0 and the
// byte itself for any other byte, mask 0xFF and value 0xFF where any byte will do. Two rare
// bytes of the needle filter 16 or 32 positions at a time (SSE2, or AVX2 when the processor
// has it); only positions holding both are compared in full.
#pragma once

#include <cstdint>

struct FoldedNeedle {
    const unsigned char* value;
    const unsigned char* mask;
    uint32_t length;   // at least 1
    uint32_t rare[2];  // offsets of the two bytes tested first (may be the same)
};

// Mask and value that test for one byte under ASCII case folding.
unsigned char FoldedMask(unsigned char byte);
unsigned char FoldedValue(unsigned char byte);

// Chooses rare[] by ByteRarity among the bytes that are tested (mask other than 0xFF).
void PickRareOffsets(FoldedNeedle& needle);

// The first position p in [from, end - length] where the needle fits, or null. Reads only
// bytes inside [from, end).
const unsigned char* FindFolded(const FoldedNeedle& needle, const unsigned char* from,
                                const unsigned char* end);
