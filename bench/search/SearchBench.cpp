// Benchmark of the search engine: loads a file into memory, cut at a line end to the largest
// text the tools search, and for each pattern on the command line prints the count and the
// search time. Patterns with a wildcard byte take the single-line scan (its log goes to
// /dev/null), the others the exact counter. Loading is not timed.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "search/Brastok.h"
#include "search/SearchState.h"
#include "search/SingleLineSearch.h"

namespace {

// The largest text the tools hand to the search in one piece.
constexpr size_t MaxTextSize = 402653184;

bool LoadText(const char* path, std::vector<unsigned char>& text)
{
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    text.resize(MaxTextSize);
    const size_t got = std::fread(text.data(), 1, MaxTextSize, file);
    const bool longer = got == MaxTextSize && std::fgetc(file) != EOF;
    std::fclose(file);
    text.resize(got);
    if (longer) {
        // Cut after the last LF so that no line is split.
        while (!text.empty() && text.back() != '\n')
            text.pop_back();
    }
    return true;
}

bool HasWildcard(const char* pattern)
{
    return std::strpbrk(pattern, WildcardChars) != nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE PATTERN...\n", argv[0]);
        return 2;
    }
    std::vector<unsigned char> text;
    if (!LoadText(argv[1], text)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    LogFile = std::fopen("/dev/null", "wb");
    if (!LogFile) {
        std::fprintf(stderr, "cannot open /dev/null\n");
        return 1;
    }
    const uint32_t textSize = static_cast<uint32_t>(text.size());
    std::printf("# %u bytes\n", textSize);
    for (int i = 2; i < argc; ++i) {
        const unsigned char* pattern = reinterpret_cast<const unsigned char*>(argv[i]);
        const bool wildcard = HasWildcard(argv[i]);
        if (wildcard && std::strlen(argv[i]) > MaxEntryLength) {
            std::fprintf(stderr, "wildcard pattern longer than %u bytes: skipped\n",
                         MaxEntryLength);
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        uint32_t count;
        if (wildcard) {
            count = SingleLineSearch(text.data(), pattern, textSize);
        } else {
            PatternHits = 0;
            Brastok(text.data(), pattern, textSize, static_cast<uint32_t>(std::strlen(argv[i])));
            count = PatternHits;
        }
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        std::printf("%s\t%u\t%.4f\t%s\n", wildcard ? "lines" : "occurrences", count,
                    seconds.count(), argv[i]);
        std::fflush(stdout);
    }
    std::fclose(LogFile);
    return 0;
}
