// Modes d, D and _: the archive's header is tested, then the threads of one parallel region
// take its blocks in archive order under InputLock, decode them on their own, and deliver
// each under OutputLock: written at its offset (d), dropped (D), or copied into the decode
// buffer of the batch search (_). In every mode the blocks must tile the restored file; that
// is known only once all are in, so d may have written blocks of an archive it then refuses.
// Every failure ends the process from where it is met.
#include <omp.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "bsc/BlockArchive.h"
#include "bsc/BlockReading.h"
#include "bsc/BlockTiling.h"
#include "bsc/BlockThreads.h"
#include "bsc/DecodedPlacement.h"
#include "bsc/Plendrix.h"
#include "bsc/ProcessExit.h"
#include "bsc/RunFiles.h"
#include "bsclib/libbsc.h"

// Decodes one archive with a team of threads sharing a single input file, whose position is what
// tells which block comes next. Decompression checks the header, sizes the team and runs
// DecompressBlocks in each thread; that loop calls TakeBlock, DecodeBlock and DeliverBlock until
// the input ends. Reading and delivering go one thread at a time, each under its own lock, while
// decoding runs side by side on private buffers. This struct is the shared state, and while the
// team runs its file positions may be moved only under those locks.
struct DecompressionRun {
    FILE* inputFile;
    int64_t fileSize;
    char** argv;
    FILE* outputFile;  // mode d only
};

static void ReportPlacement(PlacementResult result, const char* archiveName)
{
    if (result == BlockBeyondBuffer)
        Fail(1, stdout, "PLENDRIX: Decoded file exceeds %lu bytes.\n",
             static_cast<unsigned long>(MaxSizeOfDecodedBuffer));
    if (result == BlockAtNegativeOffset)
        Fail(2, stderr, "\nBlock at a negative offset in archive: %s!\n", archiveName);
    if (result == BlocksDoNotTile)
        Fail(2, stderr, "\nBlocks overlap or leave a gap in archive: %s!\n", archiveName);
}

// Takes the next block whole; false when the archive is exhausted. Runs in InputLock.
static bool TakeBlock(DecompressionRun& run, BlockBuffer& buffer, TakenBlock* block)
{
    int64_t position = ftello(run.inputFile);
    // feof turns true only after a read has tried to pass the end, so the position test is what
    // stops the loop after a last block that ends exactly at fileSize.
    if (std::feof(run.inputFile) || position == run.fileSize)
        return false;
    const char mode = run.argv[1][0];
    if (omp_get_thread_num() == 0 && (mode == 'd' || mode == 'D')) {
        int percent = static_cast<int>(ftello(run.inputFile) * 100.0 / run.fileSize);
        if (mode == 'd')
            std::printf("\rDecompressing %.55s(%02d%%)", run.argv[2], percent);
        else
            std::printf("\rDecompressing(without writing) %.55s(%02d%%)", run.argv[2], percent);
        std::fflush(stdout);
    }
    BlockReadResult result = ReadBlock(run.inputFile, buffer, block);
    if (result == BlockEndsEarly)
        Fail(1, stderr, "\nUnexpected end of file: %s!\n", run.argv[2]);
    if (result == BlockInvalid)
        Fail(2, stderr, "\nThis is not bsc archive or invalid compression method!\n");
    if (result == BlockOutOfMemory)
        Fail(2, stderr, "\nNot enough memory!\n");
    return true;
}

// Delivers the decoded block by mode. Runs in OutputLock.
static void DeliverBlock(DecompressionRun& run, const BlockBuffer& buffer,
                         const TakenBlock& block)
{
    const char mode = run.argv[1][0];
    if (mode == 'd' || mode == 'D')
        ReportPlacement(TileBlock(block.header.offset, block.dataLength), run.argv[2]);
    if (mode == 'd') {
        if (fseeko(run.outputFile, block.header.offset, SEEK_SET) != 0 ||
            std::fwrite(buffer.bytes, 1, block.dataLength, run.outputFile) !=
                static_cast<size_t>(block.dataLength))
            Fail(1, stderr, "\nIO error on file: %s!\n", run.argv[3]);
    } else if (mode != 'D') {
        ReportPlacement(PlaceBlock(buffer.bytes, block.header.offset, block.dataLength),
                        run.argv[2]);
    }
}

static void DecompressBlocks(DecompressionRun& run)
{
    const int features = Switches.multiCore ? LIBBSC_FEATURE_MULTITHREADING : 0;
    ShareCoresInsideBlocks();
    BlockBuffer buffer{static_cast<unsigned char*>(std::malloc(1024)), 1024};
    if (buffer.bytes == nullptr) {
#pragma omp critical(ReportLock)
        Fail(2, stderr, "Not enough memory!\n");
    }
    for (;;) {
        TakenBlock block;
        bool taken;
#pragma omp critical(InputLock)
        taken = TakeBlock(run, buffer, &block);
        if (!taken)
            break;
        int result = DecodeBlock(buffer, block, features);
        if (result != LIBBSC_NO_ERROR) {
#pragma omp critical(ReportLock)
            Fail(2, stderr, "%s", DecodeFailureMessage(result));
        }
#pragma omp critical(OutputLock)
        DeliverBlock(run, buffer, block);
    }
    std::free(buffer.bytes);
}

void Decompression(char** argv)
{
    const char mode = argv[1][0];
    RunFiles files = OpenRunFiles(argv, mode == 'd');
    DecompressionRun run{files.input, files.inputSize, argv, files.output};

    // The two fields are read one after the other: each has its own failure.
    unsigned char header[ArchiveHeaderSize];
    if (std::fread(header, 1, SignatureSize, run.inputFile) != SignatureSize)
        Fail(1, stderr, "This is not bsc archive!\n");
    if (!HasArchiveSignature(header))
        Fail(2, stderr, "This is not bsc archive or invalid compression method!\n");
    if (std::fread(header + SignatureSize, 1, ArchiveHeaderSize - SignatureSize, run.inputFile) !=
        ArchiveHeaderSize - SignatureSize)
        Fail(1, stderr, "This is not bsc archive!\n");
    int32_t blockCount = DecodeArchiveHeader(header).blockCount;

    double startTime = TickSeconds();
    int threadCount = 1;
    if (Switches.parallelBlocks)
        threadCount = blockCount < omp_get_max_threads() ? blockCount : omp_get_max_threads();
    BeginTiling();
    if (threadCount >= 1) {
#pragma omp parallel num_threads(threadCount)
        DecompressBlocks(run);
    } else {
#pragma omp parallel
        DecompressBlocks(run);
    }
    ReportPlacement(EndTiling(), argv[2]);

    double elapsed = TickSeconds() - startTime;
    if (mode == 'd') {
        // The output is flushed and closed before the result line, so that a write that only
        // fails there is reported instead of the success.
        if (std::fflush(run.outputFile) != 0)
            Fail(1, stderr, "\nIO error on file: %s!\n", argv[3]);
        if (fseeko(run.outputFile, 0, SEEK_END) != 0)
            Fail(1, stderr, "IO error on file: %s!\n", argv[3]);
        double outputSize = static_cast<double>(ftello(run.outputFile));
        if (std::fclose(run.outputFile) != 0)
            Fail(1, stderr, "\nIO error on file: %s!\n", argv[3]);
        std::printf("\r%.55s decompressed %.0f into %.0f in %.3f seconds.\n", argv[2],
                    static_cast<double>(run.fileSize), outputSize, elapsed);
    } else if (mode == 'D') {
        std::printf("\r%.55s decompressed %.0f in %.3f seconds.\n", argv[2],
                    static_cast<double>(run.fileSize), elapsed);
    }
    std::fclose(run.inputFile);
}
