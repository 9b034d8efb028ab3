// Entry of Selvor, the LZ edition: banner, usage text and the dispatch on the first character
// of the mode word. Modes e/E/d/D need exactly an input and an output name, mode _ nothing more;
// anything else prints the usage text and ends with status 0.
#include "lz/Selvor.h"

#include <cstdio>
#include <cstdlib>

#include "platform/OpenMpRuntime.h"
#include "quicklz/quicklz.h"

// Holds 0 until main sets it; SelvorBatchSearch copies it into its BatchEdition, so it has to be
// set before Dispatch runs.
uint32_t DecodedBufferSize = 0;
char* DecompressScratch = nullptr;

// Ends the process through exit, so control never comes back to a caller; Dispatch relies on this
// when it reads argv entries right after an argument check.
void PrintUsage()
{
    std::printf("Usage: Selvor <e|E|d|D|_> inputfile outputfile\n\n");
    std::printf("Options:\n");
    std::printf("   E encodes without writing i.e. test-encode\n");
    std::printf("   D decodes without writing i.e. test-decode\n");
    // The shift turns bytes into MiB: 402653184 >> 20 prints 384.
    std::printf("   _ decodes without writing plus searching, MaxSizeOfDecodedBuffer = %luMB\n\n",
                static_cast<unsigned long>(SelvorMaxSizeOfDecodedBuffer >> 20));
    std::printf("Note1: Selvor,ini: each line represents a pattern\n");
    std::printf("       Selvor,lst: each line represents a QuickLZ file\n");
    std::printf("       Selvor,log: each line is a Tromblewick(wildcard function) hit\n");
    std::printf("Note2: If pattern contains at least one wildcard then Tromblewick is evoked for\n");
    std::printf("       each line in the file, otherwise Brastok is evoked for the entire file.\n");
    std::printf("Note3: Five wildcards are available:\n");
    std::printf("       wildcard '*' any character(s) or empty,\n");
    std::printf("       wildcard '@' any character or empty,\n");
    std::printf("       wildcard '#' any character and not empty,\n");
    std::printf("       wildcard '$' any ALPHA character and not empty,\n");
    std::printf("       wildcard '%%' any NON-ALPHA character and not empty.\n");
    std::printf("Note4: Due to different line endings(CRLF in Windows; LF in UNIX)\n");
    std::printf("       you must add a '@' wildcard in place of CR:\n");
    std::printf("       for example in case of searching for '*.pdf' write '*.pdf@'.\n");
    std::printf("Note5: A pseudo bug exists uncrushed - End-Of-File must be LF character.\n\n");
    std::printf("Example1: Selvor e Velmoth.47.KNOB3.txt Velmoth.47.KNOB3.txt.QuickLZ\n");
    std::printf("Example2: Selvor d Velmoth.47.KNOB3.txt.QuickLZ Velmoth.47.KNOB3.txt\n");
    std::printf("Example3: Selvor _\n");
    std::exit(0);
}

static int Dispatch(int argc, char** argv)
{
    // Must precede the switch: with no arguments argv[1] is a null pointer.
    if (argc < 2)
        PrintUsage();
    switch (argv[1][0]) {
    case 'e':
    case 'E':
        // argc counts the program name too, so 4 means mode, input and output. The test modes also
        // need the output name, although they never open it.
        if (argc != 4)
            PrintUsage();
        // Both cases share this call; the comparison gives false for E, which compresses and
        // reports sizes but skips WriteOutput.
        return CompressFile(argv[2], argv[3], argv[1][0] == 'e');
    case 'd':
    case 'D':
        if (argc != 4)
            PrintUsage();
        return DecompressFile(argv[2], argv[3], argv[1][0] == 'd');
    case '_':
        if (argc != 2)
            PrintUsage();
        // With argc at 2, argv[2] is still the terminating null pointer here. DecodeListedArchive
        // takes the archive name from that slot, so it must be filled before the step runs.
        return SelvorBatchSearch(argv);
    // An empty mode word lands here too, its first character being the terminating zero.
    default:
        PrintUsage();
    }
}

int main(int argc, char** argv)
{
    OpenMpRuntimeBegin();
    std::printf("Selvor - decompressing, searching and dumping text, revision 18\n");
    std::printf("Compression by the QuickLZ library, version 1.4.1\n\n");

    // Twice 402653184 is 805306368, which covers the decoded text below and the archive above it;
    // 401 bytes remain past both halves.
    DecodedBufferSize = 805306769u;
    DecompressScratch = static_cast<char*>(std::malloc(QLZ_SCRATCH_DECOMPRESS));
    if (DecompressScratch == nullptr) {
        std::printf("Selvor: Needed memory allocation denied!\n");
        OpenMpRuntimeEnd();
        return 1;
    }

    // Returns only when a mode has run; its 0 or 1 becomes the exit status.
    int status = Dispatch(argc, argv);
    OpenMpRuntimeEnd();
    return status;
}
