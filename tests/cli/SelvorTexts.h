// What Selvor prints before every run, when no mode fits, and in the batch search, byte for
// byte.
#pragma once

#include <string>

// Holds the fixed texts that the end-to-end tests compare with the tool's output. Expected
// transcripts start with kBanner, which ends in an empty line, so the text that follows is
// appended directly. Every character counts, spaces and odd punctuation included: a change in the
// tool's wording has to be made here too. The array at the end names the executables that the
// suites run.
inline const std::string kBanner =
    "Selvor - decompressing, searching and dumping text, revision 18\n"
    "Compression by the QuickLZ library, version 1.4.1\n\n";

// Expected together with exit status 0 when the arguments fit no mode. The advice in Note4 to
// write '@' in place of CR is what the *ran@ case of the batch tests exercises.
inline const std::string kUsage =
    "Usage: Selvor <e|E|d|D|_> inputfile outputfile\n\n"
    "Options:\n"
    "   E encodes without writing i.e. test-encode\n"
    "   D decodes without writing i.e. test-decode\n"
    "   _ decodes without writing plus searching, MaxSizeOfDecodedBuffer = 384MB\n\n"
    "Note1: Selvor,ini: each line represents a pattern\n"
    "       Selvor,lst: each line represents a QuickLZ file\n"
    "       Selvor,log: each line is a Tromblewick(wildcard function) hit\n"
    "Note2: If pattern contains at least one wildcard then Tromblewick is evoked for\n"
    "       each line in the file, otherwise Brastok is evoked for the entire file.\n"
    "Note3: Five wildcards are available:\n"
    "       wildcard '*' any character(s) or empty,\n"
    "       wildcard '@' any character or empty,\n"
    "       wildcard '#' any character and not empty,\n"
    "       wildcard '$' any ALPHA character and not empty,\n"
    "       wildcard '%' any NON-ALPHA character and not empty.\n"
    "Note4: Due to different line endings(CRLF in Windows; LF in UNIX)\n"
    "       you must add a '@' wildcard in place of CR:\n"
    "       for example in case of searching for '*.pdf' write '*.pdf@'.\n"
    "Note5: A pseudo bug exists uncrushed - End-Of-File must be LF character.\n\n"
    "Example1: Selvor e Velmoth.47.KNOB3.txt Velmoth.47.KNOB3.txt.QuickLZ\n"
    "Example2: Selvor d Velmoth.47.KNOB3.txt.QuickLZ Velmoth.47.KNOB3.txt\n"
    "Example3: Selvor _\n";

// Both builds of the tool; every end-to-end case runs against each.
inline const char* const kSelvorBuilds[] = {SELVOR_PATH, SELVOR_OMP_PATH};

// The two halves of the result line of e and d.
inline std::string Compressed(size_t in, size_t out)
{
    return "QuickLZ: compressed " + std::to_string(in) + " bytes into " + std::to_string(out) +
           " bytes.\n";
}

inline std::string DecompressedStart(size_t archive)
{
    return "QuickLZ: decompressed " + std::to_string(archive) + " bytes back into ";
}

// The batch search's lines: the sizes of the batch files and the allocation, an archive's
// announcement, the two lines of an exact and of a wildcard pattern, and the closing lines.
inline std::string Head(const std::string& list, const std::string& patterns)
{
    return "Size of Selvor.lst: " + std::to_string(list.size()) + "\nSize of Selvor.ini: " +
           std::to_string(patterns.size()) + "\nAllocating memory 768 MB ... OK\n";
}

inline std::string Decoding(const std::string& name)
{
    return "Decompressing '" + name + "' ...\n";
}

inline std::string Exact(const std::string& pattern, int hits)
{
    return "Entire-file-searching with Brastok for '" + pattern + "' ...\nBrastok_totalhits: " +
           std::to_string(hits) + "\n";
}

inline std::string Wild(const std::string& pattern, int hits)
{
    return "Single-line-searching with Tromblewick for '" + pattern +
           "' ...\nTromblewick_totalhits: " + std::to_string(hits) + "\n";
}

inline std::string Closing(int total)
{
    return "\nSelvor: Total Tromblewick(wildcard) hits: " + std::to_string(total) +
           "\nSelvor: Done.\n";
}
