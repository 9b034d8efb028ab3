// Modes e and E: the input is cut into blocks that the threads of one parallel region take in
// turn under InputLock, preprocess and compress on their own, and append whole under
// OutputLock, in the order they finish. A block that does not shrink is read again and
// stored as it stands in the input. Mode E does all the work and writes nothing.
#include <omp.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "bsc/BlockArchive.h"
#include "bsc/BlockThreads.h"
#include "bsc/Plendrix.h"
#include "bsc/ProcessExit.h"
#include "bsc/RunFiles.h"
#include "bsclib/libbsc.h"

// Segment lengths that segment detection found in the current chunk, in input order.
int32_t SegmentSizes[256];

struct CompressionRun {
    FILE* inputFile;
    int64_t fileSize;
    char** argv;
    int32_t segmentCount;
    int32_t segmentCursor;
    FILE* outputFile;      // mode e only
    int64_t bytesWritten;  // mode e: the archive's size where the output has no position
};

// Seeks the shared input; a failed seek is reported like a failed read.
static void SeekInput(CompressionRun& run, int64_t position)
{
    if (fseeko(run.inputFile, position, SEEK_SET) != 0)
        Fail(1, stderr, "\nIO error on file: %s!\n", run.argv[2]);
}

// Cuts the chunk just read (n bytes at block) to its next segment, detecting the segments
// afresh when none is left or when the last one left no longer matches what was read. The
// bytes after the segment are handed back to the file for a later block. Runs in InputLock.
static int32_t TakeSegment(CompressionRun& run, unsigned char* block, int32_t n,
                           int64_t blockOffset, int features)
{
    int32_t left = run.segmentCount - run.segmentCursor;
    if (left == 0 || (left == 1 && n != SegmentSizes[run.segmentCursor])) {
        run.segmentCursor = 0;
        run.segmentCount = bsc_detect_segments(block, n, SegmentSizes, 256, features);
        if (run.segmentCount == LIBBSC_NOT_ENOUGH_MEMORY)
            Fail(2, stderr, "\nNot enough memory!\n");
        if (run.segmentCount <= 0)
            Fail(2, stderr, "\nInternal program error, please contact the author!\n");
    }
    int32_t length = SegmentSizes[run.segmentCursor++];
    if (length != n)
        SeekInput(run, blockOffset + length);
    return length;
}

// Takes the next piece of the input into block; 0 when the input is exhausted. Runs in
// InputLock.
static int32_t TakeBlock(CompressionRun& run, unsigned char* block, int64_t* blockOffset,
                         int features)
{
    int64_t position = ftello(run.inputFile);
    if (std::feof(run.inputFile) || position == run.fileSize)
        return 0;
    if (omp_get_thread_num() == 0) {
        int percent = static_cast<int>(position * 100.0 / run.fileSize);
        if (run.argv[1][0] == 'e')
            std::printf("\rCompressing %.55s(%02d%%)", run.argv[2], percent);
        else
            std::printf("\rCompressing(without writing) %.55s(%02d%%)", run.argv[2], percent);
        std::fflush(stdout);
    }
    *blockOffset = position;
    int32_t readLength = Switches.blockSize;
    if (Switches.segmentation && run.segmentCount - run.segmentCursor > 1)
        readLength = SegmentSizes[run.segmentCursor];
    int32_t n = static_cast<int32_t>(std::fread(block, 1, readLength, run.inputFile));
    // An end of the input before the size measured at the start is a failed read, not its end.
    if (n == 0 || (n < readLength && position + n < run.fileSize))
        Fail(1, stderr, "\nIO error on file: %s!\n", run.argv[2]);
    if (Switches.segmentation)
        n = TakeSegment(run, block, n, position, features);
    return n;
}

// Reads the block's bytes from the input again, leaving the shared position where it was.
// Runs in InputLock.
static void RereadBlock(CompressionRun& run, unsigned char* block, int64_t blockOffset,
                        int32_t n)
{
    int64_t position = ftello(run.inputFile);
    SeekInput(run, blockOffset);
    if (std::fread(block, 1, n, run.inputFile) != static_cast<size_t>(n))
        Fail(2, stderr, "\nInternal program error, please contact the author!\n");
    SeekInput(run, position);
}

// Record-size reordering and contexts reversal in front of compression. Returns 0, or the
// failing library result for the caller to report.
static int Preprocess(unsigned char* block, int32_t n, int features, int32_t* recordSize,
                      int32_t* contexts)
{
    *recordSize = 1;
    if (Switches.reordering) {
        int32_t answer = bsc_detect_recordsize(block, n, LIBBSC_FEATURE_FASTMODE);
        if (answer < 0)
            return answer;
        *recordSize = answer;
        if (answer > 1) {
            int result = bsc_reorder_forward(block, n, answer, features);
            if (result != LIBBSC_NO_ERROR)
                return result < 0 ? result : LIBBSC_BAD_PARAMETER;
        }
    }
    *contexts = Switches.contexts;
    if (*contexts == 3) {
        int32_t answer = bsc_detect_contextsorder(block, n, LIBBSC_FEATURE_FASTMODE);
        if (answer < 0)
            return answer;
        *contexts = answer;
    }
    if (*contexts == 2)
        bsc_reverse_block(block, n, features);
    return LIBBSC_NO_ERROR;
}

static void CompressBlocks(CompressionRun& run)
{
    const int features = Switches.multiCore ? LIBBSC_FEATURE_MULTITHREADING : 0;
    const int compressionFeatures = features | (Switches.fastMode ? LIBBSC_FEATURE_FASTMODE : 0);
    ShareCoresInsideBlocks();
    unsigned char* block =
        static_cast<unsigned char*>(std::malloc(static_cast<size_t>(Switches.blockSize) + 24));
    if (block == nullptr) {
#pragma omp critical(ReportLock)
        Fail(2, stderr, "Not enough memory!\n");
    }
    for (;;) {
        int64_t blockOffset = 0;
        int32_t n;
#pragma omp critical(InputLock)
        n = TakeBlock(run, block, &blockOffset, features);
        if (n == 0)
            break;

        int32_t recordSize, contexts;
        int result = Preprocess(block, n, features, &recordSize, &contexts);
        if (result != LIBBSC_NO_ERROR) {
#pragma omp critical(ReportLock)
            FailLibraryCall(result);
        }
        int32_t compressedLength = bsc_compress(block, block, n, Switches.lzpHashSize,
                                                Switches.lzpMinLen, Switches.blockSorter,
                                                compressionFeatures);
        if (compressedLength == LIBBSC_NOT_COMPRESSIBLE) {
#pragma omp critical(InputLock)
            RereadBlock(run, block, blockOffset, n);
            compressedLength = bsc_store(block, block, n);
            recordSize = 1;
            contexts = 1;
        }
        if (compressedLength < 0) {
#pragma omp critical(ReportLock)
            FailLibraryCall(compressedLength);
        }

        if (run.argv[1][0] == 'e') {
#pragma omp critical(OutputLock)
            {
                unsigned char header[BlockHeaderSize];
                EncodeBlockHeader(header, BlockHeader{blockOffset, static_cast<int8_t>(recordSize),
                                                      static_cast<int8_t>(contexts)});
                if (std::fwrite(header, 1, BlockHeaderSize, run.outputFile) != BlockHeaderSize ||
                    std::fwrite(block, 1, compressedLength, run.outputFile) !=
                        static_cast<size_t>(compressedLength))
                    Fail(1, stderr, "\nIO error on file: %s!\n", run.argv[3]);
                run.bytesWritten += BlockHeaderSize + compressedLength;
            }
        }
    }
    std::free(block);
}

void Compression(char** argv)
{
    const bool writing = argv[1][0] == 'e';
    if (!Switches.lzp) {
        Switches.lzpHashSize = 0;
        Switches.lzpMinLen = 0;
    }
    RunFiles files = OpenRunFiles(argv, writing);
    CompressionRun run{files.input, files.inputSize, argv, 0, 0, files.output, 0};
    if (Switches.blockSize > run.fileSize)
        Switches.blockSize = static_cast<int32_t>(run.fileSize);

    // An empty input has no block: the archive is its header with a count of 0.
    int32_t blockCount = 0;
    if (run.fileSize > 0)
        blockCount = static_cast<int32_t>((run.fileSize + Switches.blockSize - 1) /
                                          Switches.blockSize);
    if (writing) {
        unsigned char header[ArchiveHeaderSize];
        EncodeArchiveHeader(header, ArchiveHeader{blockCount});
        if (std::fwrite(header, 1, ArchiveHeaderSize, run.outputFile) != ArchiveHeaderSize)
            Fail(1, stderr, "IO error on file: %s!\n", argv[3]);
        run.bytesWritten = ArchiveHeaderSize;
    }

    double startTime = TickSeconds();
    int threadCount = 1;
    if (Switches.parallelBlocks && blockCount > 1)
        threadCount = blockCount < omp_get_max_threads() ? blockCount : omp_get_max_threads();
#pragma omp parallel num_threads(threadCount)
    CompressBlocks(run);

    double elapsed = TickSeconds() - startTime;
    if (writing) {
        // A pipe has no position: the bytes written stand in for it.
        int64_t position = ftello(run.outputFile);
        double outputSize = static_cast<double>(position >= 0 ? position : run.bytesWritten);
        // The close writes what the stream still holds, so it comes before the result line: a
        // close that fails is a failed write, reported instead of the success.
        if (std::fclose(run.outputFile) != 0)
            Fail(1, stderr, "\nIO error on file: %s!\n", argv[3]);
        std::printf("\r%.55s compressed %.0f into %.0f in %.3f seconds.\n", argv[2],
                    static_cast<double>(run.fileSize), outputSize, elapsed);
    } else {
        std::printf("\r%.55s compressed %.0f in %.3f seconds.\n", argv[2],
                    static_cast<double>(run.fileSize), elapsed);
    }
    std::fclose(run.inputFile);
}
