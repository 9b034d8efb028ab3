// Run state of Plendrix shared by its entry, its switch parser and its compression and
// decompression modes: the settings record, the decode-buffer limit and the mode entries.
#pragma once

#include <cstdint>

// The settings of one run; every field a 32-bit signed integer, the flags 0 or 1.
struct SwitchSettings {
    int32_t blockSize;       // bytes per block (-b, in MiB)
    int32_t blockSorter;     // 1..3 sort transform of order 3..5, 4 Burrows-Wheeler (-m)
    int32_t contexts;        // 1 following, 2 preceding, 3 detect per block (-c)
    int32_t lzpHashSize;     // LZP hash table bits (-H)
    int32_t lzpMinLen;       // LZP minimum match length (-M)
    int32_t fastMode;        // -f
    int32_t lzp;             // -l sets, -p clears
    int32_t reordering;      // -r sets, -p clears
    int32_t segmentation;    // -s sets, -p clears
    int32_t parallelBlocks;  // -t and -T clear: one thread for the block loop
    int32_t multiCore;       // -T clears: no threads inside one block
};

extern SwitchSettings Switches;

// Size of the batch search's decode buffer and the end that no block may pass: the default
// block size times 32, plus one byte. Fixed at program start, whatever -b says.
extern int32_t MaxSizeOfDecodedBuffer;

// Applies the switch words to Switches, or prints the usage text for any fault.
void ParseCommandLine(int argc, char** argv);

// Prints the usage text and ends the process with status 0.
[[noreturn]] void PrintUsage();

// Modes e/E and d/D/_; each returns only after a complete run and ends the process on failure.
void Compression(char** argv);
void Decompression(char** argv);

// Mode _: the batch search with Plendrix's batch files, buffer and decoding step.
int PlendrixBatchSearch(char** argv);
