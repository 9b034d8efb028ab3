// The switch words of Plendrix: letters read left to right, each applied at once, numeric
// letters followed by a run of digits of any length. A value out of range, however many digits
// it has, and every other fault print the usage text; nothing names the fault.
#include <cstdint>
#include <cstring>

#include "bsc/Plendrix.h"

SwitchSettings Switches = {
    12582912,  // blockSize: 12 MiB
    4,         // blockSorter: Burrows-Wheeler
    1,         // contexts: following
    16,        // lzpHashSize
    128,       // lzpMinLen
    0,         // fastMode
    1,         // lzp
    0,         // reordering
    0,         // segmentation
    1,         // parallelBlocks
    1,         // multiCore
};

static int32_t InitMaxSizeOfDecodedBuffer()
{
    return Switches.blockSize * 32 + 1;
}

// Static initialisation, before main and so before any switch is read.
int32_t MaxSizeOfDecodedBuffer = InitMaxSizeOfDecodedBuffer();

// Reads the run of digits at *cursor and moves past it. Values beyond any accepted range are
// held at a ceiling, so that long runs cannot overflow and still count as out of range.
static int32_t ReadNumber(const char** cursor)
{
    const int32_t ceiling = 1000000;
    int32_t value = 0;
    const char* c = *cursor;
    while (*c >= '0' && *c <= '9') {
        value = value * 10 + (*c - '0');
        if (value > ceiling)
            value = ceiling;
        ++c;
    }
    *cursor = c;
    return value;
}

static int32_t NumberInRange(const char** cursor, int32_t low, int32_t high)
{
    int32_t value = ReadNumber(cursor);
    if (value < low || value > high)
        PrintUsage();
    return value;
}

// Applies the letters of one word after its '-'.
static void ApplySwitchWord(const char* letters)
{
    const char* c = letters;
    while (*c != '\0') {
        char letter = *c++;
        switch (letter) {
        case 'b':
            Switches.blockSize = NumberInRange(&c, 1, 1024) * 1048576;
            break;
        case 'm':
            Switches.blockSorter = NumberInRange(&c, 0, 3) + 1;
            break;
        case 'H':
            Switches.lzpHashSize = NumberInRange(&c, 10, 28);
            break;
        case 'M':
            Switches.lzpMinLen = NumberInRange(&c, 4, 255);
            break;
        case 'c': {
            char argument = *c;
            if (argument == 'f')
                Switches.contexts = 1;
            else if (argument == 'p')
                Switches.contexts = 2;
            else if (argument == 'a')
                Switches.contexts = 3;
            else
                PrintUsage();
            ++c;
            break;
        }
        case 'f':
            Switches.fastMode = 1;
            break;
        case 'l':
            Switches.lzp = 1;
            break;
        case 'r':
            Switches.reordering = 1;
            break;
        case 's':
            Switches.segmentation = 1;
            break;
        case 'p':
            Switches.reordering = 0;
            Switches.segmentation = 0;
            Switches.lzp = 0;
            break;
        case 't':
            Switches.parallelBlocks = 0;
            break;
        case 'T':
            Switches.multiCore = 0;
            Switches.parallelBlocks = 0;
            break;
        default:
            PrintUsage();
        }
    }
}

void ParseCommandLine(int argc, char** argv)
{
    if (argc < 4)
        PrintUsage();
    if (std::strlen(argv[1]) != 1)
        PrintUsage();
    for (int i = 4; i < argc; ++i) {
        const char* word = argv[i];
        if (word[0] != '-' || word[1] == '\0')
            PrintUsage();
        ApplySwitchWord(word + 1);
    }
}
