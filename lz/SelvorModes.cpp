// Selvor's archive modes: e/E compress a whole file into one QuickLZ block, d/D restore it.
// Each mode reads its input whole, makes one codec call and, in e and d, writes the result with
// one write. The output file is opened only once the result is ready, so a bad input, a failed
// allocation or a damaged archive never truncates an existing file. An output that is the input
// file itself, by its name or through a link, is refused before anything is read.
#include <cstdio>
#include <cstdlib>

#include "lz/Selvor.h"
#include "platform/FileSize.h"
#include "platform/SameFile.h"
#include "quicklz/quicklz.h"

// Opens a file for reading and measures it; reports and returns null when that fails or the
// file is 2 GiB or larger.
static FILE* OpenInput(const char* name, size_t* size)
{
    FILE* stream = std::fopen(name, "rb");
    if (stream == nullptr) {
        std::printf("Selvor: Can't open %s file.\n", name);
        return nullptr;
    }
    long long measured = StreamSize(stream);
    if (measured < 0) {
        std::printf("Selvor: Can't read %s file.\n", name);
        std::fclose(stream);
        return nullptr;
    }
    if (measured > SelvorMaxFileSize) {
        std::printf("Selvor: %s file is 2 GiB or larger.\n", name);
        std::fclose(stream);
        return nullptr;
    }
    *size = static_cast<size_t>(measured);
    return stream;
}

static char* Allocate(size_t size)
{
    char* block = static_cast<char*>(std::malloc(size > 0 ? size : 1));
    if (block == nullptr)
        std::printf("Selvor: Needed memory allocation denied!\n");
    return block;
}

// Opens, measures and reads a whole input; reports and returns null when any step fails or
// when outputName (null in the test modes) is the input file.
static char* ReadWholeInput(const char* name, const char* outputName, size_t* size)
{
    FILE* stream = OpenInput(name, size);
    if (stream == nullptr)
        return nullptr;
    if (outputName != nullptr && IsSameFile(stream, outputName)) {
        std::printf("Selvor: %s file is the input file.\n", outputName);
        std::fclose(stream);
        return nullptr;
    }
    char* data = Allocate(*size);
    if (data != nullptr && std::fread(data, 1, *size, stream) != *size) {
        std::printf("Selvor: Can't read %s file.\n", name);
        data = nullptr;
    }
    std::fclose(stream);
    return data;
}

static int WriteOutput(const char* name, const char* data, size_t size)
{
    FILE* stream = std::fopen(name, "wb");
    if (stream == nullptr) {
        std::printf("Selvor: Can't create %s file.\n", name);
        return 1;
    }
    bool written = size == 0 || std::fwrite(data, 1, size, stream) == size;
    if (std::fclose(stream) != 0 || !written) {
        std::printf("Selvor: Can't write %s file.\n", name);
        return 1;
    }
    return 0;
}

int CompressFile(const char* inputName, const char* outputName, bool writeOutput)
{
    size_t size = 0;
    char* source = ReadWholeInput(inputName, writeOutput ? outputName : nullptr, &size);
    if (source == nullptr)
        return 1;
    char* result = Allocate(size + QLZ_BUFFER_PADDING);
    char* compressScratch = result != nullptr ? Allocate(QLZ_SCRATCH_COMPRESS) : nullptr;
    if (compressScratch == nullptr)
        return 1;

    std::printf("QuickLZ: compressed %lu bytes into ", static_cast<unsigned long>(size));
    std::fflush(stdout);
    size_t length = qlz_compress(source, result, size, compressScratch);
    std::printf("%lu bytes.\n", static_cast<unsigned long>(length));
    return writeOutput ? WriteOutput(outputName, result, length) : 0;
}

int DecompressFile(const char* inputName, const char* outputName, bool writeOutput)
{
    size_t archiveSize = 0;
    char* archive = ReadWholeInput(inputName, writeOutput ? outputName : nullptr, &archiveSize);
    if (archive == nullptr)
        return 1;

    size_t blockSize = 0;
    size_t decodedSize = 0;
    QlzResult header = qlz_read_header(archive, archiveSize, &blockSize, &decodedSize);
    if (header != QLZ_OK) {
        std::printf("Selvor: Damaged archive %s: %s.\n", inputName, qlz_result_text(header));
        return 1;
    }
    char* result = Allocate(decodedSize);
    if (result == nullptr)
        return 1;

    std::printf("QuickLZ: decompressed %lu bytes back into ",
                static_cast<unsigned long>(archiveSize));
    std::fflush(stdout);
    size_t restored = 0;
    QlzResult decoded = qlz_decompress_checked(archive, archiveSize, result, decodedSize,
                                               &restored, DecompressScratch);
    if (decoded != QLZ_OK) {
        std::printf("\nSelvor: Damaged archive %s: %s.\n", inputName, qlz_result_text(decoded));
        return 1;
    }
    std::printf("%lu bytes.\n", static_cast<unsigned long>(restored));
    return writeOutput ? WriteOutput(outputName, result, restored) : 0;
}
