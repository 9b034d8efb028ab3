// What compression and decompression do alike before their parallel region: open the input
// (argv[2]); when writing, refuse an output (argv[3]) that is the input file, then create it at
// once, so that it exists even when a later step fails; measure the input; and read the clock
// in seconds.
#pragma once

#include <cstdint>
#include <cstdio>

struct RunFiles {
    FILE* input;
    FILE* output;  // nullptr when nothing is written
    int64_t inputSize;
};

// Ends the process with status 1 and its message when a file cannot be opened, created or
// measured, or when the output is the input.
RunFiles OpenRunFiles(char** argv, bool writing);

// The tick counter in seconds.
double TickSeconds();
