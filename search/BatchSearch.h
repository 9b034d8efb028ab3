// Batch search, mode _ of both tools: decode every archive named in the list file into one
// buffer and run every pattern of the pattern file over it. The tools differ only in the values
// of a BatchEdition: file stem, message prefix, buffer size and the decoding step.
#pragma once

#include <cstdint>

// Decodes the archive named by argv[2] into DecodedBuffer and sets DecodedSize. Returns 0, or the
// exit status that ends the run (after printing its own message); it may also end the process.
using DecodeArchiveStep = int (*)(char** argv);

struct BatchEdition {
    const char* fileStem;            // batch files are stem.lst, stem.ini and stem.log
    const char* messagePrefix;       // "Selvor: " or "PLENDRIX: "
    uint32_t decodedBufferSize;      // bytes allocated for DecodedBuffer
    DecodeArchiveStep decodeArchive;
};

// The one decode buffer of the run and the size of the current archive's text at its start.
extern unsigned char* DecodedBuffer;
extern uint32_t DecodedSize;

// Returns the exit status: 0 after the closing lines, 1 after a failure.
int BatchSearch(char** argv, const BatchEdition& edition);

// Runs the current PatternText over the decoded text and prints its two lines.
void SearchPattern();

// Position of the first of the first count bytes equal to value, or -1.
int32_t FindByte(const unsigned char* buffer, unsigned char value, uint32_t count);
