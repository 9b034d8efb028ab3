// Writes the seed corpora of the fuzz targets, all valid inputs made by the project's own
// encoders: QuickLZ blocks, block-sorted blocks (stored, and compressed with several sorters
// and LZP settings wherever bsc_compress shrinks the block) and search inputs (a pattern line,
// then text). Everything derives from the sample text and fixed generators, so a rerun writes
// the same files. Usage: fuzz_seed_generator SAMPLE_TEXT CORPUS_DIR
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bsclib/libbsc.h"
#include "quicklz/quicklz.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Creates the parent directory, then replaces the file at path with the bytes. An error from
// creating the directory is not reported by itself: without the directory the open fails, and the
// state of the stream tells.
bool WriteFile(const std::string& path, const Bytes& bytes)
{
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out)
        std::fprintf(stderr, "fuzz_seed_generator: cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

// The first lines of the sample, up to limit bytes, cut after a line feed.
Bytes SampleText(const Bytes& sample, size_t limit)
{
    // A sample shorter than limit is taken up to its last line feed. With "ab\ncd" and limit 4,
    // end steps back from 4 to 3 and the result is "ab\n"; without a line feed in range it walks
    // down to 0 and the result is empty.
    size_t end = std::min(limit, sample.size());
    while (end > 0 && sample[end - 1] != '\n')
        --end;
    return Bytes(sample.begin(), sample.begin() + static_cast<long>(end));
}

// Records of a slowly growing counter and a small code: binary data that still compresses.
Bytes RecordData(size_t records)
{
    Bytes bytes;
    for (uint32_t i = 0; i < records; ++i) {
        // A record takes 6 bytes, the value low byte first on every machine because it is shifted
        // out, not copied. Record 0 holds 100000, or A0 86 01 00, then 00 00; record 1 holds
        // 100007, so only its first and fifth bytes differ.
        const uint32_t value = 100000 + i * 7;
        for (int b = 0; b < 4; ++b)
            bytes.push_back(static_cast<unsigned char>(value >> (8 * b)));
        bytes.push_back(static_cast<unsigned char>(i % 5));
        bytes.push_back(0);
    }
    return bytes;
}

// The generator starts from a fixed state, so a shorter result is the beginning of a longer one.
Bytes NoiseData(size_t size)
{
    Bytes bytes(size);
    uint32_t state = 12345;
    for (unsigned char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        // The top byte is used because the low bits of a linear congruential generator repeat
        // after very short periods; the lowest one just alternates between 0 and 1.
        byte = static_cast<unsigned char>(state >> 24);
    }
    return bytes;
}

Bytes Concat(const std::string& head, const Bytes& tail)
{
    Bytes bytes(head.begin(), head.end());
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

struct Named {
    const char* name;
    Bytes bytes;
};

// Each input becomes one file named after it, so names within a call must differ or the later file
// replaces the earlier.
bool WriteQuickLzSeeds(const std::string& dir, const std::vector<Named>& inputs)
{
    std::vector<char> scratch(QLZ_SCRATCH_COMPRESS);
    bool ok = true;
    for (const Named& input : inputs) {
        // The encoder needs room beyond the input's size. The resize then cuts the buffer to the
        // length returned, so no slack bytes reach the seed.
        Bytes block(input.bytes.size() + QLZ_BUFFER_PADDING);
        block.resize(qlz_compress(input.bytes.data(), reinterpret_cast<char*>(block.data()),
                                  input.bytes.size(), scratch.data()));
        // The &= does not short-circuit: after a failed write the remaining seeds are still
        // written, and the failure stays in ok.
        ok &= WriteFile(dir + "/" + input.name + ".qlz", block);
    }
    return ok;
}

struct BlockSetting {
    const char* name;
    int sorter;
    int lzpHashBits;
    int lzpMinLength;
    int features;  // the fast mode codes with the other entropy model
};

const BlockSetting BlockSettings[] = {
    {"bwt", LIBBSC_BLOCKSORTER_BWT, 0, 0, LIBBSC_FEATURE_NONE},
    {"st3", LIBBSC_BLOCKSORTER_ST3, 0, 0, LIBBSC_FEATURE_NONE},
    {"st4-lzp", LIBBSC_BLOCKSORTER_ST4, 10, 16, LIBBSC_FEATURE_NONE},
    {"st5", LIBBSC_BLOCKSORTER_ST5, 0, 0, LIBBSC_FEATURE_NONE},
    {"bwt-lzp", LIBBSC_BLOCKSORTER_BWT, 16, 32, LIBBSC_FEATURE_NONE},
    {"bwt-lzp-fast", LIBBSC_BLOCKSORTER_BWT, 16, 32, LIBBSC_FEATURE_FASTMODE},
};

bool WriteBlockSeeds(const std::string& dir, const std::vector<Named>& stored,
                     const std::vector<Named>& compressed)
{
    bool ok = true;
    for (const Named& input : stored) {
        Bytes block(input.bytes.size() + LIBBSC_HEADER_SIZE);
        // An empty vector may hold no storage at all; the store takes no null pointer.
        std::copy(input.bytes.begin(), input.bytes.end(), block.begin());
        bsc_store(block.data(), block.data(), static_cast<int>(input.bytes.size()));
        ok &= WriteFile(dir + "/stored-" + input.name, block);
    }
    for (const Named& input : compressed) {
        for (const BlockSetting& s : BlockSettings) {
            Bytes block(input.bytes.size() + LIBBSC_HEADER_SIZE);
            const int length = bsc_compress(input.bytes.data(), block.data(),
                                            static_cast<int>(input.bytes.size()), s.lzpHashBits,
                                            s.lzpMinLength, s.sorter, s.features);
            // Until the library compresses, or when a block does not shrink, there is no seed.
            if (length <= 0)
                continue;
            block.resize(static_cast<size_t>(length));
            ok &= WriteFile(dir + "/" + s.name + "-" + input.name, block);
        }
    }
    return ok;
}

Bytes WithCarriageReturns(const Bytes& text)
{
    Bytes bytes;
    for (unsigned char c : text) {
        if (c == '\n')
            bytes.push_back('\r');
        bytes.push_back(c);
    }
    return bytes;
}

bool WriteSearchSeeds(const std::string& dir, const Bytes& text)
{
    const std::string code = "#include <linux/mutex.h>\n#define LOCK_BITS 4\n"
                             "static int take(struct mutex *m)\n{\n\tmutex_lock(m);\n"
                             "\treturn 0;\n}\n#define UNLOCK(m) mutex_unlock(m)\n";
    const Named seeds[] = {
        {"exact-word", Concat("the\n", text)},
        {"exact-overlap", Concat("aba\n", Bytes(1200, 'a'))},
        {"stars", Concat("*God*light*\n", text)},
        {"letters-and-at", Concat("  $ @nd *\n", WithCarriageReturns(SampleText(text, 1500)))},
        {"code-define", Concat("#define $$$*\n", Bytes(code.begin(), code.end()))},
        {"code-call", Concat("*mutex_lock(*\n", Bytes(code.begin(), code.end()))},
        {"long-line", Concat("*%\n" + std::string(1000, 'x') + "\nshort.\n", {})},
        // Segments with '@' over lines of 959 to 962 bytes; the last line has no LF.
        {"at-segments",
         Concat("*a@a@a@a@a@a@a@a@*c\n" + std::string(959, 'a') + "c\n" +
                    std::string(480, 'a') + "bb" + std::string(479, 'a') + "c\r\n" +
                    std::string(962, 'a') + "\naac",
                {})},
        {"fixed-ends", Concat("#a*b#\n", WithCarriageReturns(SampleText(text, 600)))},
    };
    bool ok = true;
    for (const Named& seed : seeds)
        ok &= WriteFile(dir + "/" + seed.name, seed.bytes);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seed_generator SAMPLE_TEXT CORPUS_DIR\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const Bytes sample((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (sample.empty()) {
        std::fprintf(stderr, "fuzz_seed_generator: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string corpus = argv[2];
    const Bytes text = SampleText(sample, 3000);
    const Bytes records = RecordData(300);

    bool ok = WriteQuickLzSeeds(corpus + "/qlz_decode_fuzz",
                                {{"empty", {}},
                                 {"word", {'M', 'o', 's', 'e', 's'}},
                                 {"text", text},
                                 {"records", records},
                                 {"noise", NoiseData(300)},
                                 {"run", Bytes(600, 'a')}});
    // Blocks of about a kilobyte: every decode builds the entropy coder's whole model, so a
    // small block is what lets the fuzzer try many inputs a second.
    const Bytes blockText = SampleText(text, 1000);
    ok &= WriteBlockSeeds(corpus + "/bsc_decode_fuzz",
                          {{"empty", {}}, {"word", {'M', 'o', 's', 'e', 's'}},
                           {"text", blockText}, {"noise", NoiseData(300)}},
                          {{"text", blockText}, {"records", RecordData(160)}});
    ok &= WriteSearchSeeds(corpus + "/search_fuzz", text);
    return ok ? 0 : 1;
}
