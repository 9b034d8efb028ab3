// The batch-search driver: opens the three batch files, allocates the decode buffer once, then
// for every list entry decodes that archive and re-reads the pattern file from its start,
// counting exact patterns over the whole text and scanning wildcard patterns line by line.
// List and pattern files are read one byte at a time by the same entry rules: CR dropped
// anywhere, 1 to 255 counted bytes, the last line without a line feed never used.
// A write to the log that fails ends the run with status 1 as soon as it shows: after the
// pattern whose lines did not all reach the file, or when the log is closed at the end.
#include "search/BatchSearch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/FileSize.h"
#include "search/Brastok.h"
#include "search/SearchState.h"
#include "search/SingleLineSearch.h"

unsigned char* DecodedBuffer = nullptr;
uint32_t DecodedSize = 0;

static unsigned char ArchiveName[MaxEntryLength + 1];
static unsigned char PatternText[MaxEntryLength + 1];

// One pass over a list or pattern file: exactly `remaining` bytes are read.
struct EntryReader {
    FILE* stream;
    uint32_t remaining;
    uint32_t count;  // bytes of the current line other than CR, also beyond MaxEntryLength
    unsigned char* text;
};

enum EntryStatus { EntryReady, EntriesEnd, EntryReadError };

static EntryStatus NextEntry(EntryReader& reader)
{
    while (reader.remaining > 0) {
        int byte = std::fgetc(reader.stream);
        if (byte == EOF)
            return EntryReadError;
        --reader.remaining;
        if (byte == '\r')
            continue;
        if (byte == '\n') {
            uint32_t length = reader.count;
            reader.count = 0;
            if (length >= 1 && length <= MaxEntryLength) {
                reader.text[length] = 0;
                return EntryReady;
            }
            continue;
        }
        if (reader.count < MaxEntryLength)
            reader.text[reader.count] = static_cast<unsigned char>(byte);
        if (reader.count <= MaxEntryLength)
            ++reader.count;  // stops just past the limit: the line is too long either way
    }
    return EntriesEnd;
}

int32_t FindByte(const unsigned char* buffer, unsigned char value, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (buffer[i] == value)
            return static_cast<int32_t>(i);
    return -1;
}

void SearchPattern()
{
    PatternLength = StringLength(PatternText);
    bool wildcard = false;
    for (int i = 0; i < 5 && !wildcard; ++i)
        wildcard = FindByte(PatternText, static_cast<unsigned char>(WildcardChars[i]),
                            static_cast<uint32_t>(PatternLength)) >= 0;

    if (wildcard) {
        std::printf("Single-line-searching with Tromblewick for '%s' ...\n", PatternText);
        PatternHits = SingleLineSearch(DecodedBuffer, PatternText, DecodedSize);
        std::printf("Tromblewick_totalhits: %lu\n", static_cast<unsigned long>(PatternHits));
    } else {
        std::printf("Entire-file-searching with Brastok for '%s' ...\n", PatternText);
        PatternHits = 0;
        Brastok(DecodedBuffer, PatternText, DecodedSize, static_cast<uint32_t>(PatternLength));
        std::printf("Brastok_totalhits: %lu\n", static_cast<unsigned long>(PatternHits));
    }
}

// Opens a batch file for reading and measures it; prints the failure and returns null.
static FILE* OpenBatchFile(const char* name, const char* prefix, uint32_t* size)
{
    FILE* stream = std::fopen(name, "rb");
    if (stream == nullptr) {
        std::printf("%sCan't open file %s.\n", prefix, name);
        return nullptr;
    }
    long long measured = StreamSize(stream);
    if (measured < 0 || measured > 0xFFFFFFFFLL) {
        std::printf("%sCan't read file %s.\n", prefix, name);
        std::fclose(stream);
        return nullptr;
    }
    *size = static_cast<uint32_t>(measured);
    std::printf("Size of %s: %lu\n", name, static_cast<unsigned long>(*size));
    return stream;
}

enum PassStatus { PassDone, PatternFileUnread, LogFileUnwritten };

// Runs every used pattern of the pattern file over the current decoded text. The log's stream
// remembers a failed write, so it is asked after each pattern: the run stops at the first
// pattern whose lines could not all be written.
static PassStatus PatternPass(FILE* patternFile, uint32_t patternFileSize)
{
    if (std::fseek(patternFile, 0, SEEK_SET) != 0)
        return PatternFileUnread;
    EntryReader reader{patternFile, patternFileSize, 0, PatternText};
    EntryStatus status;
    while ((status = NextEntry(reader)) == EntryReady) {
        SearchPattern();
        std::memset(PatternText, 0, sizeof PatternText);
        if (std::ferror(LogFile))
            return LogFileUnwritten;
    }
    return status == EntriesEnd ? PassDone : PatternFileUnread;
}

static int LogWriteFailed(const char* prefix, const char* logName)
{
    std::printf("%sCan't write file %s.\n", prefix, logName);
    return 1;
}

int BatchSearch(char** argv, const BatchEdition& edition)
{
    const char* prefix = edition.messagePrefix;
    char listName[64], patternName[64], logName[64];
    std::snprintf(listName, sizeof listName, "%s.lst", edition.fileStem);
    std::snprintf(patternName, sizeof patternName, "%s.ini", edition.fileStem);
    std::snprintf(logName, sizeof logName, "%s.log", edition.fileStem);

    uint32_t listFileSize = 0, patternFileSize = 0;
    FILE* listFile = OpenBatchFile(listName, prefix, &listFileSize);
    if (listFile == nullptr)
        return 1;
    FILE* patternFile = OpenBatchFile(patternName, prefix, &patternFileSize);
    if (patternFile == nullptr)
        return 1;
    LogFile = std::fopen(logName, "wb");
    if (LogFile == nullptr) {
        std::printf("%sCan't open file %s.\n", prefix, logName);
        return 1;
    }

    std::printf("Allocating memory %lu MB ... ",
                static_cast<unsigned long>(edition.decodedBufferSize >> 20));
    std::fflush(stdout);
    DecodedBuffer = static_cast<unsigned char*>(std::malloc(edition.decodedBufferSize));
    if (DecodedBuffer == nullptr) {
        std::printf("\n%sNeeded memory allocation denied!\n\n", prefix);
        return 1;
    }
    std::printf("OK\n");

    EntryReader list{listFile, listFileSize, 0, ArchiveName};
    EntryStatus status;
    while ((status = NextEntry(list)) == EntryReady) {
        std::printf("Decompressing '%s' ...\n", ArchiveName);
        argv[2] = reinterpret_cast<char*>(ArchiveName);
        DecodedSize = 0;
        int decodeStatus = edition.decodeArchive(argv);
        if (decodeStatus != 0)
            return decodeStatus;
        PassStatus pass = PatternPass(patternFile, patternFileSize);
        if (pass == PatternFileUnread) {
            std::printf("%sCan't read file %s.\n", prefix, patternName);
            return 1;
        }
        if (pass == LogFileUnwritten)
            return LogWriteFailed(prefix, logName);
        std::memset(ArchiveName, 0, sizeof ArchiveName);
    }
    if (status == EntryReadError) {
        std::printf("%sCan't read file %s.\n", prefix, listName);
        return 1;
    }
    // The log's last lines reach the file only here: the run is done only once they have.
    bool closed = std::fclose(LogFile) == 0;
    LogFile = nullptr;
    if (!closed)
        return LogWriteFailed(prefix, logName);

    std::printf("\n%sTotal Tromblewick(wildcard) hits: %lu\n", prefix,
                static_cast<unsigned long>(TotalWildcardHits));
    std::printf("%sDone.\n", prefix);
    return 0;
}
