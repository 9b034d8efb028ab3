// An independent reader of level-3 blocks for the tests: it decodes the way the reference
// decoder does (including its end-of-block literal run) and checks every fact the reference
// relies on, so that our encoder's blocks are judged without trusting our own decoder.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct BlockReport {
    bool ok = false;
    std::string problem;                    // first broken rule, when !ok
    std::vector<unsigned char> decoded;
    size_t tokensByBytes[5] = {0, 0, 0, 0, 0};  // match tokens of 1..4 bytes; [0] literals
    size_t twoByteLengthForm = 0;           // 2-byte tokens of the (length, offset) form
};

// zeroPadding: also require the pad bytes and unused control bits to be zero (our writer's
// promise; the reference leaves pad bytes as its buffer held them).
BlockReport check_block(const std::vector<unsigned char>& block, bool zeroPadding);
