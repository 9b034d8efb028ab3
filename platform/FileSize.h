// Size of an open stream, taken the way the tools measure every file: seek to the end, read
// the position, seek back to the start. A stream that cannot be positioned, and a folder
// (which opens for reading on Linux but has no bytes to read), give -1.
#pragma once

#include <sys/stat.h>

#include <cstdio>

inline long long StreamSize(FILE* stream)
{
    struct stat status;
    if (fstat(fileno(stream), &status) != 0 || S_ISDIR(status.st_mode))
        return -1;
    if (std::fseek(stream, 0, SEEK_END) != 0)
        return -1;
    long long size = std::ftell(stream);
    if (std::fseek(stream, 0, SEEK_SET) != 0)
        return -1;
    return size;
}
