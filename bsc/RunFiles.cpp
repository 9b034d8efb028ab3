// Opening and measuring the files of one compression or decompression run; see RunFiles.h.
#include "bsc/RunFiles.h"

#include "bsc/ProcessExit.h"
#include "platform/FileSize.h"
#include "platform/SameFile.h"
#include "platform/TickCount.h"

// Opens and measures the files of a run in an order that protects the input, and supplies the
// clock; failures go through Fail, so callers get usable streams.
RunFiles OpenRunFiles(char** argv, bool writing)
{
    RunFiles files{nullptr, nullptr, 0};
    files.input = std::fopen(argv[2], "rb");
    if (files.input == nullptr)
        Fail(1, stderr, "Can't open input file: %s!\n", argv[2]);
    if (writing) {
        // Must come before the "wb" open, which would truncate the input if both names meant one
        // file.
        if (IsSameFile(files.input, argv[3]))
            Fail(1, stderr, "Output file is the input file: %s!\n", argv[3]);
        files.output = std::fopen(argv[3], "wb");
        if (files.output == nullptr)
            Fail(1, stderr, "Can't create output file: %s!\n", argv[3]);
    }
    files.inputSize = StreamSize(files.input);
    if (files.inputSize < 0)
        Fail(1, stderr, "IO error on file: %s!\n", argv[2]);
    return files;
}

// Scales milliseconds, so 2500 ticks give 2.5.
double TickSeconds()
{
    return static_cast<double>(GetTickCount()) * 0.001;
}
