// The column run built for every processor: 128-bit registers where SSE2 is there (every
// x86-64 processor), else 64-bit words.
#include "search/ColumnRun.h"

int32_t RunColumnsPortable(const ColumnTask& task)
{
    return RunColumnTask<WordOps, WordOps>(task);
}

int32_t RunColumnsSse2(const ColumnTask& task)
{
#ifdef __SSE2__
    return RunColumnTask<XmmOps, XmmOps>(task);
#else
    return RunColumnsPortable(task);
#endif
}
