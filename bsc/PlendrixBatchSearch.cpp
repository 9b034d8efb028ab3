// Mode _ of Plendrix: the shared batch search, with Plendrix's batch files and message
// prefix, a decode buffer of MaxSizeOfDecodedBuffer bytes, and Decompression in mode _ as the
// step that decodes each listed archive into it.
#include "bsc/Plendrix.h"
#include "search/BatchSearch.h"

// Every failure of the step ends the process inside Decompression.
static int DecodeBlockArchive(char** argv)
{
    Decompression(argv);
    return 0;
}

int PlendrixBatchSearch(char** argv)
{
    const uint32_t bufferSize = static_cast<uint32_t>(MaxSizeOfDecodedBuffer);
    BatchEdition edition{"PLENDRIX", "PLENDRIX: ", bufferSize, DecodeBlockArchive};
    return BatchSearch(argv, edition);
}
