// Run state of Selvor shared by its entry, its archive modes and its batch-search decoding step.
#pragma once

#include <cstdint>

// Size of the batch search's decode buffer: 768 MiB + 401 bytes.
extern uint32_t DecodedBufferSize;
// The 16-byte scratch area of every QuickLZ decode in this run.
extern char* DecompressScratch;

// Decoded text and archive file of one listed archive are each bounded by 384 MiB.
constexpr uint32_t SelvorMaxSizeOfDecodedBuffer = 402653184u;
// Inputs are measured through a signed 32-bit position: 2 GiB and more are out of range.
constexpr long long SelvorMaxFileSize = 0x7FFFFFFFLL;

[[noreturn]] void PrintUsage();

// Modes e/E and d/D; writeOutput is false for the test modes E and D. Return the exit status.
int CompressFile(const char* inputName, const char* outputName, bool writeOutput);
int DecompressFile(const char* inputName, const char* outputName, bool writeOutput);

// Runs the batch search with Selvor's batch files, buffer and decoding step.
int SelvorBatchSearch(char** argv);
