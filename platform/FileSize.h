// Size of an open stream, taken the way the tools measure every file: seek to the end, read
// the position, seek back to the start. A stream that cannot be positioned gives -1.
#pragma once

#include <cstdio>

inline long long StreamSize(FILE* stream)
{
    if (std::fseek(stream, 0, SEEK_END) != 0)
        return -1;
    long long size = std::ftell(stream);
    if (std::fseek(stream, 0, SEEK_SET) != 0)
        return -1;
    return size;
}
