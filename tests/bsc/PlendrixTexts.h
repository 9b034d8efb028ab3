// The fixed texts of Plendrix as a user sees them: the banner that starts every run, the
// usage text that every fault of the command line prints, and the first lines of the batch
// search.
#pragma once

#include <string>

// The trailing blank line belongs to the banner: AfterBanner cuts exactly kBanner.size()
// characters, so a missing newline here would stay at the front of what it returns. The three
// literals join into one string. Being const at namespace scope, it is private to each source file
// that includes the header, so several may do so.
const std::string kBanner =
    "Plendrix - decompressing and searching text, revision 02\n\n"
    "This is bsc, Block Sorting Compressor. Version 2.3.0. 9 August 2010.\n"
    "Block-sorting codec after libbsc by Ilya Grebnov, written anew for this tool.\n\n";

// A raw string, so each space, blank line and line break counts, and a backslash would stand for
// itself. The text begins right after the opening parenthesis, without a leading newline, and ends
// with the newline after the last example. It must not contain a closing parenthesis directly
// followed by a double quote, which would end the literal early.
const std::string kUsage = R"(Usage: PLENDRIX <e|E|d|D|_> inputfile outputfile <switches>

Options:
   E encodes without writing i.e. test-encode
   D decodes without writing i.e. test-decode
   _ decodes without writing plus searching, MaxSizeOfDecodedBuffer = 384MB
Switches:
  -b<size> Block size in megabytes, default: -b12
             minimum: -b1, maximum: -b1024
  -m<algo> Block sorting algorithm, default: -m3
             -m0 Sort Transform of order 3
             -m1 Sort Transform of order 4
             -m2 Sort Transform of order 5
             -m3 Burrows Wheeler Transform
  -c<ctx>  Contexts for sorting, default: -cf
             -cf Following contexts
             -cp Preceding contexts
             -ca Autodetect (experimental)
  -H<size> LZP hash table size in bits, default: -H16
             minimum: -H10, maximum: -H28
  -M<size> LZP minimum match length, default: -M128
             minimum: -M4, maximum: -M255
  -f       Enable fast compression mode, default: disable
  -l       Enable LZP, default: enable
  -r       Enable Reordering, default: disable
  -s       Enable Segmentation, default: disable
  -p       Disable all preprocessing techniques
  -t       Disable parallel blocks processing, default: enable
  -T       Disable multi-core systems support, default: enable

Switches may be combined into one, like -b128p

Note1: PLENDRIX,ini: each line represents a pattern
       PLENDRIX,lst: each line represents a BSC file
       PLENDRIX,log: each line is a Tromblewick(wildcard function) hit
Note2: If pattern contains at least one wildcard then Tromblewick is evoked for
       each line in the file, otherwise Brastok is evoked for the entire file.
Note3: Five wildcards are available:
       wildcard '*' any character(s) or empty,
       wildcard '@' any character or empty,
       wildcard '#' any character and not empty,
       wildcard '$' any ALPHA character and not empty,
       wildcard '%' any NON-ALPHA character and not empty.
Note4: Due to different line endings(CRLF in Windows; LF in UNIX)
       you must add a '@' wildcard in place of CR:
       for example in case of searching for '*.pdf' write '*.pdf@'.
Note5: A pseudo bug exists uncrushed - End-Of-File must be LF character.

Example1: PLENDRIX e Velmoth.47.KNOB3.txt Velmoth.47.KNOB3.txt.bsc -m3f
Example2: PLENDRIX d Velmoth.47.KNOB3.txt.bsc Velmoth.47.KNOB3.txt
Example3: PLENDRIX _
)";

// The batch search's sizes of its two batch files and its allocation line.
inline std::string Head(const std::string& list, const std::string& patterns)
{
    // Takes the contents of the two files, not their names, and counts bytes, line ends included.
    // A list of "a.bsc\n" and patterns of "cat\n" give sizes 6 and 4. The 384 is fixed text and
    // does not depend on either argument.
    return "Size of PLENDRIX.lst: " + std::to_string(list.size()) + "\nSize of PLENDRIX.ini: " +
           std::to_string(patterns.size()) + "\nAllocating memory 384 MB ... OK\n";
}
