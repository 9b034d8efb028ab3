// What each detector of the block-sorting library answers on the blocks it is meant for, how
// long it takes next to compressing the same block, and what following its answer saves in
// compressed size. Blocks of 12 MiB: GCIDE text followed by a table of 32-bit numbers, tables
// alone (16- and 32-bit), the text and its byte-reversed copy, and (when given) Linux C
// sources, where cuts must not follow every drift of the order-0 statistics. The compressor
// is the library's own bsc_compress (LZP 16/128, BWT, one core) when it compresses text,
// otherwise `bzip2 -9` through a pipe as a stand-in block sorter; the table says which.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bsclib/libbsc.h"

namespace {

using Bytes = std::vector<unsigned char>;

const int kBlockSize = 12 << 20;
const int kTextInMixedBlock = 8 << 20;
const int kMaxSegments = 16;
const int kDetectorRuns = 5;
const int kCompressRuns = 2;

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Best of `runs` timings of fn.
double best_time(int runs, const std::function<void()>& fn) {
    double best = 1e30;
    for (int i = 0; i < runs; i++) {
        const auto start = std::chrono::steady_clock::now();
        fn();
        best = std::min(best, seconds_since(start));
    }
    return best;
}

// Little-endian measurements of width bytes: a slow wave, a slow drift and a little noise.
Bytes table(size_t n, int width, unsigned seed) {
    std::mt19937 rng(seed);
    const double middle = width == 4 ? 5e6 : 32768;
    const double swing = width == 4 ? 2e6 : 12000;
    Bytes b;
    b.reserve(n + 4);
    const double drift = width == 4 ? 1.0 / 64 : 0;
    for (size_t i = 0; b.size() < n; i++) {
        const long v = static_cast<long>(middle + swing * std::sin(i / 900.0) + drift * i) +
                       static_cast<long>(rng() % 97) - 48;
        for (int k = 0; k < width; k++) b.push_back(static_cast<unsigned char>(v >> (8 * k)));
    }
    b.resize(n);
    return b;
}

bool g_useBsc = false;

// Compressed size of a block with the library, or with bzip2 -9 fed through a pipe.
long compressed_size(const Bytes& block) {
    if (g_useBsc) {
        Bytes buffer(block.size() + LIBBSC_HEADER_SIZE);
        std::copy(block.begin(), block.end(), buffer.begin());
        const int n = static_cast<int>(block.size());
        const int size = bsc_compress(buffer.data(), buffer.data(), n, 16, 128,
                                      LIBBSC_BLOCKSORTER_BWT, LIBBSC_FEATURE_NONE);
        return size == LIBBSC_NOT_COMPRESSIBLE ? n + LIBBSC_HEADER_SIZE : size;
    }
    char path[] = "/tmp/filters_bench_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return -1;
    close(fd);
    const std::string command = std::string("bzip2 -9 > ") + path;
    FILE* pipe = popen(command.c_str(), "w");
    if (pipe == nullptr) return -1;
    fwrite(block.data(), 1, block.size(), pipe);
    const int status = pclose(pipe);
    struct stat st;
    const long size = (status == 0 && stat(path, &st) == 0) ? static_cast<long>(st.st_size) : -1;
    unlink(path);
    return size;
}

bool bsc_compress_works(const Bytes& text) {
    Bytes sample(text.begin(), text.begin() + std::min<size_t>(text.size(), 1 << 20));
    Bytes buffer(sample.size() + LIBBSC_HEADER_SIZE);
    const int size = bsc_compress(sample.data(), buffer.data(), static_cast<int>(sample.size()), 16,
                                  128, LIBBSC_BLOCKSORTER_BWT, LIBBSC_FEATURE_NONE);
    if (size <= 0 || size >= static_cast<int>(sample.size()) * 2 / 3) return false;
    Bytes restored(sample.size());
    return bsc_decompress(buffer.data(), size, restored.data(), static_cast<int>(restored.size()),
                          LIBBSC_FEATURE_NONE) == LIBBSC_NO_ERROR &&
           restored == sample;
}

struct Row {
    std::string detector;
    std::string block;
    std::string answer;
    double detectSeconds;
    double compressSeconds;
    long plainSize;     // compressed size ignoring the detector
    long filteredSize;  // compressed size following its answer
};

void print_row(const Row& r) {
    const double gain = r.plainSize > 0 ? 100.0 * (r.plainSize - r.filteredSize) / r.plainSize : 0;
    std::printf("%-14s %-22s %-24s %9.1f %10.1f %7.2f%% %11ld %11ld %7.2f%%\n", r.detector.c_str(),
                r.block.c_str(), r.answer.c_str(), r.detectSeconds * 1e3, r.compressSeconds * 1e3,
                100.0 * r.detectSeconds / r.compressSeconds, r.plainSize, r.filteredSize, gain);
}

// Times the detector (its answer into *answer) and the compression of the plain block; the
// caller fills in the answer and the size after following it.
Row measured_row(const char* detector, const std::string& name, const Bytes& block,
                 const std::function<int()>& detect, int* answer) {
    Row r{detector, name, "", 0, 0, 0, 0};
    r.detectSeconds = best_time(kDetectorRuns, [&] { *answer = detect(); });
    r.compressSeconds = best_time(kCompressRuns, [&] { r.plainSize = compressed_size(block); });
    r.filteredSize = r.plainSize;
    return r;
}

Row segments_row(const std::string& name, const Bytes& block) {
    const int n = static_cast<int>(block.size());
    int lengths[kMaxSegments];
    int count = 0;
    Row r = measured_row(
        "segments", name, block,
        [&] {
            return bsc_detect_segments(block.data(), n, lengths, kMaxSegments, LIBBSC_FEATURE_NONE);
        },
        &count);
    r.answer = std::to_string(count) + ":";
    r.filteredSize = 0;
    long offset = 0;
    for (int i = 0; i < count; i++) {
        if (i < 3) r.answer += " " + std::to_string(lengths[i]);
        const Bytes part(block.begin() + offset, block.begin() + offset + lengths[i]);
        r.filteredSize += compressed_size(part);
        offset += lengths[i];
    }
    if (count > 3) r.answer += " ...";
    return r;
}

Row recordsize_row(const std::string& name, const Bytes& block) {
    const int n = static_cast<int>(block.size());
    int size = 0;
    Row r = measured_row(
        "recordsize", name, block,
        [&] { return bsc_detect_recordsize(block.data(), n, LIBBSC_FEATURE_NONE); }, &size);
    r.answer = std::to_string(size);
    if (size > 1) {
        Bytes reordered = block;
        bsc_reorder_forward(reordered.data(), n, size, LIBBSC_FEATURE_NONE);
        r.filteredSize = compressed_size(reordered);
    }
    return r;
}

Row contexts_row(const std::string& name, const Bytes& block) {
    const int n = static_cast<int>(block.size());
    int order = 0;
    Row r = measured_row(
        "contextsorder", name, block,
        [&] { return bsc_detect_contextsorder(block.data(), n, LIBBSC_FEATURE_NONE); }, &order);
    r.answer = order == LIBBSC_CONTEXTS_PRECEDING ? "2 (preceding)" : "1 (following)";
    if (order == LIBBSC_CONTEXTS_PRECEDING) {
        Bytes reversed = block;
        bsc_reverse_block(reversed.data(), n, LIBBSC_FEATURE_NONE);
        r.filteredSize = compressed_size(reversed);
    }
    return r;
}

// What the other answer would have given: the block reversed (contexts) or reordered by the
// best other record size (checked by brute force over 2..4), printed as a check on the choice.
void print_alternatives(const std::string& name, const Bytes& block) {
    Bytes reversed(block.rbegin(), block.rend());
    std::printf("  check %-22s as is %ld, reversed %ld", name.c_str(), compressed_size(block),
                compressed_size(reversed));
    for (int r = 2; r <= 4; r++) {
        Bytes reordered = block;
        bsc_reorder_forward(reordered.data(), static_cast<int>(reordered.size()), r, 0);
        std::printf(", by %d %ld", r, compressed_size(reordered));
    }
    std::printf("\n");
}

// The first block of a file; empty when the file is shorter.
Bytes first_block(const char* path) {
    std::ifstream file(path, std::ios::binary);
    Bytes b(static_cast<size_t>(kBlockSize));
    file.read(reinterpret_cast<char*>(b.data()), kBlockSize);
    if (file.gcount() != kBlockSize) b.clear();
    return b;
}

}  // namespace

// filters_bench GCIDE_TEXT [LINUX_SOURCES] [--check]
int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // rows appear as they are measured
    std::vector<const char*> paths;
    bool check = false;
    for (int i = 1; i < argc; i++) {
        if (std::string(argv[i]) == "--check") {
            check = true;
        } else {
            paths.push_back(argv[i]);
        }
    }
    if (paths.empty()) {
        std::fprintf(stderr, "usage: filters_bench GCIDE_TEXT [LINUX_SOURCES] [--check]\n");
        return 2;
    }
    const Bytes text = first_block(paths[0]);
    const Bytes sources = paths.size() > 1 ? first_block(paths[1]) : Bytes();
    if (text.empty() || (paths.size() > 1 && sources.empty())) {
        std::fprintf(stderr, "filters_bench: each input must hold at least %d bytes\n", kBlockSize);
        return 1;
    }
    g_useBsc = bsc_compress_works(text);
    std::printf("compressor: %s\n", g_useBsc
                                        ? "bsc_compress (LZP 16/128, BWT, one core)"
                                        : "bzip2 -9 through a pipe (bsc_compress not working yet)");

    Bytes mixed(text.begin(), text.begin() + kTextInMixedBlock);
    const Bytes mixedTable = table(kBlockSize - kTextInMixedBlock, 4, 1);
    mixed.insert(mixed.end(), mixedTable.begin(), mixedTable.end());
    const Bytes table32 = table(kBlockSize, 4, 2);
    const Bytes table16 = table(kBlockSize, 2, 3);
    const Bytes reversed(text.rbegin(), text.rend());

    std::printf("%-14s %-22s %-24s %9s %10s %8s %11s %11s %8s\n", "detector", "block", "answer",
                "detect ms", "compress ms", "share", "size plain", "size after", "gain");
    print_row(segments_row("text 8M + table32 4M", mixed));
    print_row(segments_row("gcide 12M", text));
    if (!sources.empty()) print_row(segments_row("linux C 12M", sources));
    print_row(recordsize_row("text 8M + table32 4M", mixed));
    print_row(recordsize_row("table32 12M", table32));
    print_row(recordsize_row("table16 12M", table16));
    print_row(recordsize_row("gcide 12M", text));
    print_row(contexts_row("gcide 12M", text));
    print_row(contexts_row("gcide reversed 12M", reversed));
    print_row(contexts_row("table32 12M", table32));
    print_row(contexts_row("table16 12M", table16));
    if (check) {
        print_alternatives("table32 12M", table32);
        print_alternatives("table16 12M", table16);
        print_alternatives("gcide 12M", text);
    }
    return 0;
}
