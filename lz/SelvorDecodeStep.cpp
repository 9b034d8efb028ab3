// Selvor's decoding step of the batch search: the archive file is read into the upper part of
// the one decode buffer (from 384 MiB on) and decoded into the lower part by the checked QuickLZ
// decoder, so a damaged archive is refused before DecodedSize can cover undecoded bytes.
// Both the archive file and its decoded size are bounded by 384 MiB.
#include <cstdio>
#include <cstdlib>

#include "lz/Selvor.h"
#include "platform/FileSize.h"
#include "platform/OpenMpRuntime.h"
#include "quicklz/quicklz.h"
#include "search/BatchSearch.h"

[[noreturn]] static void DecodedFileTooLarge()
{
    std::printf("Selvor: Decoded file exceeds %lu bytes.\n",
                static_cast<unsigned long>(SelvorMaxSizeOfDecodedBuffer));
    OpenMpRuntimeEnd();
    std::exit(1);
}

static int DecodeListedArchive(char** argv)
{
    const char* name = argv[2];
    FILE* stream = std::fopen(name, "rb");
    if (stream == nullptr) {
        std::printf("Selvor: Can't open %s file.\n", name);
        return 1;
    }
    long long archiveSize = StreamSize(stream);
    if (archiveSize < 0) {
        std::printf("Selvor: Can't read %s file.\n", name);
        std::fclose(stream);
        return 1;
    }
    if (archiveSize > static_cast<long long>(SelvorMaxSizeOfDecodedBuffer))
        DecodedFileTooLarge();

    char* archive = reinterpret_cast<char*>(DecodedBuffer) + SelvorMaxSizeOfDecodedBuffer;
    size_t size = static_cast<size_t>(archiveSize);
    size_t read = std::fread(archive, 1, size, stream);
    std::fclose(stream);
    if (read != size) {
        std::printf("Selvor: Can't read %s file.\n", name);
        return 1;
    }

    // The size limit comes first whenever the header itself is there to be read.
    if (size > 0 && size >= qlz_header_size(archive) &&
        qlz_size_decompressed(archive) > SelvorMaxSizeOfDecodedBuffer)
        DecodedFileTooLarge();

    size_t decoded = 0;
    QlzResult result = qlz_decompress_checked(archive, size, DecodedBuffer,
                                              SelvorMaxSizeOfDecodedBuffer, &decoded,
                                              DecompressScratch);
    if (result != QLZ_OK) {
        std::printf("Selvor: Damaged archive %s: %s.\n", name, qlz_result_text(result));
        return 1;
    }
    DecodedSize = static_cast<uint32_t>(decoded);
    return 0;
}

int SelvorBatchSearch(char** argv)
{
    BatchEdition edition{"Selvor", "Selvor: ", DecodedBufferSize, DecodeListedArchive};
    return BatchSearch(argv, edition);
}
