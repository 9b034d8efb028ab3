// How Plendrix ends the process on a failure: the message first, then every open stream
// flushed (the archive being written, the batch search's log file), then the process ends
// without running exit handlers or static destructors, which threads still at work inside
// the parallel region might be using. The caller holds the lock its failure belongs to.
#pragma once

#include <cstdio>

[[noreturn]] void EndProcess(int status);

// Prints the formatted message to stream, then EndProcess(status).
[[noreturn]] void Fail(int status, FILE* stream, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The message for a failed library call: memory for LIBBSC_NOT_ENOUGH_MEMORY, the internal
// error for anything else. Status 2.
[[noreturn]] void FailLibraryCall(int result);
