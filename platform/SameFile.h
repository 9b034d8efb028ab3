// Whether the file a name leads to is the one already open as the input: the same device and
// inode, however the name reaches it (the name itself, a hard link, a symbolic link). Both tools
// ask before they open an output for writing, since "wb" would empty the input before it is
// read. A name that leads to nothing yet is never the input.
#pragma once

#include <sys/stat.h>

#include <cstdio>

inline bool IsSameFile(FILE* input, const char* name)
{
    struct stat opened, named;
    if (fstat(fileno(input), &opened) != 0 || stat(name, &named) != 0)
        return false;
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}
