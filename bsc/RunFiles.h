// What compression and decompression do alike before their parallel region: open the input
// (argv[2]) and, when writing, create the output (argv[3]) at once, so that it exists even
// when a later step fails; measure the input; and read the clock in seconds.
#pragma once

#include <cstdint>
#include <cstdio>

struct RunFiles {
    FILE* input;
    FILE* output;  // nullptr when nothing is written
    int64_t inputSize;
};

// Ends the process with the open, create or measure failure's message and status 1.
RunFiles OpenRunFiles(char** argv, bool writing);

// The tick counter in seconds.
double TickSeconds();
