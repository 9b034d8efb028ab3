// Entry of Plendrix, the block-sorting edition: banner, switch parsing and the dispatch on
// the first character of the mode word. A lone "_" runs the batch search with every default
// and no parsing at all; every fault of the command line prints the usage text, status 0.
#include <cstdio>
#include <cstdlib>

#include "bsc/BlockThreads.h"
#include "bsc/Plendrix.h"
#include "platform/OpenMpRuntime.h"

// Prints the help text and starts the program. main settles the settings before it picks a mode:
// ParseCommandLine stores them in the global Switches, and the mode then gets the raw argv, which
// carries no parsed values. PrintUsage never returns, so the parser and the dispatch call it with
// no error path of their own. Compression and Decompression end the process themselves on failure,
// so the code after the dispatch runs only once a mode has returned.
void PrintUsage()
{
    std::fputs("Usage: PLENDRIX <e|E|d|D|_> inputfile outputfile <switches>\n\n", stdout);
    std::fputs("Options:\n", stdout);
    std::fputs("   E encodes without writing i.e. test-encode\n", stdout);
    std::fputs("   D decodes without writing i.e. test-decode\n", stdout);
    // The shift drops the extra byte of the limit: 12582912 * 32 + 1 = 402653185 bytes prints as
    // 384. A -b switch does not change this figure.
    std::printf("   _ decodes without writing plus searching, MaxSizeOfDecodedBuffer = %luMB\n",
                static_cast<unsigned long>(MaxSizeOfDecodedBuffer >> 20));
    std::fputs("Switches:\n", stdout);
    std::fputs("  -b<size> Block size in megabytes, default: -b12\n", stdout);
    std::fputs("             minimum: -b1, maximum: -b1024\n", stdout);
    std::fputs("  -m<algo> Block sorting algorithm, default: -m3\n", stdout);
    std::fputs("             -m0 Sort Transform of order 3\n", stdout);
    std::fputs("             -m1 Sort Transform of order 4\n", stdout);
    std::fputs("             -m2 Sort Transform of order 5\n", stdout);
    std::fputs("             -m3 Burrows Wheeler Transform\n", stdout);
    std::fputs("  -c<ctx>  Contexts for sorting, default: -cf\n", stdout);
    std::fputs("             -cf Following contexts\n", stdout);
    std::fputs("             -cp Preceding contexts\n", stdout);
    std::fputs("             -ca Autodetect (experimental)\n", stdout);
    std::fputs("  -H<size> LZP hash table size in bits, default: -H16\n", stdout);
    std::fputs("             minimum: -H10, maximum: -H28\n", stdout);
    std::fputs("  -M<size> LZP minimum match length, default: -M128\n", stdout);
    std::fputs("             minimum: -M4, maximum: -M255\n", stdout);
    std::fputs("  -f       Enable fast compression mode, default: disable\n", stdout);
    // Letters apply from left to right, so -l matters after -p: "-pl" leaves LZP on, "-lp" leaves
    // it off.
    std::fputs("  -l       Enable LZP, default: enable\n", stdout);
    std::fputs("  -r       Enable Reordering, default: disable\n", stdout);
    std::fputs("  -s       Enable Segmentation, default: disable\n", stdout);
    std::fputs("  -p       Disable all preprocessing techniques\n", stdout);
    std::fputs("  -t       Disable parallel blocks processing, default: enable\n", stdout);
    // -T also clears the parallel block loop, so adding -t to it changes nothing.
    std::fputs("  -T       Disable multi-core systems support, default: enable\n", stdout);
    std::fputs("\nSwitches may be combined into one, like -b128p\n\n", stdout);
    std::fputs("Note1: PLENDRIX,ini: each line represents a pattern\n", stdout);
    std::fputs("       PLENDRIX,lst: each line represents a BSC file\n", stdout);
    std::fputs("       PLENDRIX,log: each line is a Tromblewick(wildcard function) hit\n", stdout);
    std::fputs("Note2: If pattern contains at least one wildcard then Tromblewick is evoked for\n",
               stdout);
    std::fputs("       each line in the file, otherwise Brastok is evoked for the entire file.\n",
               stdout);
    std::fputs("Note3: Five wildcards are available:\n", stdout);
    std::fputs("       wildcard '*' any character(s) or empty,\n", stdout);
    std::fputs("       wildcard '@' any character or empty,\n", stdout);
    std::fputs("       wildcard '#' any character and not empty,\n", stdout);
    std::fputs("       wildcard '$' any ALPHA character and not empty,\n", stdout);
    // printf turns the doubled percent sign into one; fputs would print both.
    std::printf("       wildcard '%%' any NON-ALPHA character and not empty.\n");
    std::fputs("Note4: Due to different line endings(CRLF in Windows; LF in UNIX)\n", stdout);
    std::fputs("       you must add a '@' wildcard in place of CR:\n", stdout);
    std::fputs("       for example in case of searching for '*.pdf' write '*.pdf@'.\n", stdout);
    std::fputs("Note5: A pseudo bug exists uncrushed - End-Of-File must be LF character.\n\n",
               stdout);
    // In -m3f the digits end at f, so the word selects sorter code 4 and then sets fast mode.
    std::fputs("Example1: PLENDRIX e Velmoth.47.KNOB3.txt Velmoth.47.KNOB3.txt.bsc -m3f\n", stdout);
    std::fputs("Example2: PLENDRIX d Velmoth.47.KNOB3.txt.bsc Velmoth.47.KNOB3.txt\n", stdout);
    std::fputs("Example3: PLENDRIX _\n", stdout);
    std::exit(0);
}

int main(int argc, char** argv)
{
    OpenMpRuntimeBegin();
    BeginBlockThreads();
    std::fputs("Plendrix - decompressing and searching text, revision 02\n\n", stdout);
    std::fputs("This is bsc, Block Sorting Compressor. Version 2.3.0. 9 August 2010.\n", stdout);
    std::fputs("Block-sorting codec after libbsc by Ilya Grebnov, written anew for this tool.\n\n",
               stdout);
    OpenMpWarningsOff();

    // The count is tested first, so argv[1] is read only when it exists.
    bool loneBatchWord = argc == 2 && argv[1][0] == '_';
    // With fewer than three arguments the parser exits through PrintUsage, so argv[1] is present
    // when the switch below reads it.
    if (!loneBatchWord)
        ParseCommandLine(argc, argv);

    int status = 0;
    // The parser checks that the mode word has one character but not which one, so an unknown
    // letter is caught here by the default case.
    switch (argv[1][0]) {
    case 'e':
    case 'E':
        Compression(argv);
        break;
    case 'd':
    case 'D':
        Decompression(argv);
        break;
    case '_':
        // The batch search is the one mode that returns a status; the other two leave it at 0.
        status = PlendrixBatchSearch(argv);
        break;
    default:
        PrintUsage();
    }
    // Skipped when the usage text is printed, since that path exits inside PrintUsage.
    OpenMpRuntimeEnd();
    return status;
}
