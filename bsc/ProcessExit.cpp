// Ending the process from any thread; see ProcessExit.h.
#include "bsc/ProcessExit.h"

#include <unistd.h>

#include <cstdarg>

#include "bsclib/libbsc.h"

void EndProcess(int status)
{
    // _exit does not flush stdio buffers, so without this call archive or log bytes still held in
    // them would be lost.
    std::fflush(nullptr);
    _exit(status);
}

void Fail(int status, FILE* stream, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stream, format, arguments);
    va_end(arguments);
    EndProcess(status);
}

void FailLibraryCall(int result)
{
    // Fail does not return, so the second message is reached only for other codes.
    if (result == LIBBSC_NOT_ENOUGH_MEMORY)
        Fail(2, stderr, "\nNot enough memory!\n");
    Fail(2, stderr, "\nInternal program error, please contact the author!\n");
}
