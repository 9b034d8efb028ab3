// End-to-end cases of `Plendrix _`: the batch search over block archives, next to `Selvor _`
// over the same texts, the edge of the decode buffer, and archives whose blocks do not tile
// their text.
#include <gtest/gtest.h>

#include "BlockArchives.h"
#include "PlendrixRun.h"

namespace {

// 384 * 1024 * 1024 + 1: the furthest offset at which decoded text may end. The expected refusal
// messages below spell the number out, so they must change along with it.
const int32_t kMaxDecoded = 402653185;

const std::string kDone = "\nPLENDRIX: Total Tromblewick(wildcard) hits: 0\nPLENDRIX: Done.\n";

// Same arguments give the same text, so both tools get equal input. Endings mix CRLF (every third
// line) with LF, and "Pharaoh" stands on every seventh line, capitalised so that the pattern
// "*pharaoh*" needs case folding.
std::string Text(int lines, int seed)
{
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += "line " + std::to_string(i * seed % 1009) + " of the Fox and the hound, " +
                (i % 7 == 0 ? "Pharaoh" : "moses") + " " + std::to_string(i) +
                (i % 3 == 0 ? "\r\n" : "\n");
    // The end of the text, not a line feed, must close this line.
    return text + "last line without its end";
}

TEST(PlendrixBatch, CountsAndLogMatchSelvorOverTheSameTexts)
{
    // As whole-line wildcards, "Fox" and "hound, moses" have no '*' and so must cover a line by
    // themselves, while "*3" is tied only to the line's end.
    const std::string patterns = "Fox\n*pharaoh*\nhound, moses\n#ine 1*@\n*3\nnothing here\n";
    const std::string list = "one.arc\ntwo.arc\n";
    const std::string texts[2] = {Text(3000, 7), Text(50000, 13)};

    TempDir selvor, plendrix;
    for (int i = 0; i < 2; ++i) {
        const std::string name = i == 0 ? "one" : "two";
        selvor.write(name + ".txt", texts[i]);
        plendrix.write(name + ".txt", texts[i]);
        ASSERT_EQ(RunTool(SELVOR_PATH, {"e", name + ".txt", name + ".arc"}, selvor.path()).status, 0);
        ASSERT_EQ(RunPlendrix(plendrix, {"e", name + ".txt", name + ".arc", "-b1"}).status, 0);
    }
    for (const TempDir* dir : {&selvor, &plendrix}) {
        dir->write(dir == &selvor ? "Selvor.lst" : "PLENDRIX.lst", list);
        dir->write(dir == &selvor ? "Selvor.ini" : "PLENDRIX.ini", patterns);
    }
    RunResult expected = RunTool(SELVOR_PATH, {"_"}, selvor.path());
    ASSERT_EQ(expected.status, 0);
    // Drops what precedes "Size of". Without that text, find gives npos and substr throws, which
    // fails the test.
    std::string selvorOut = expected.out.substr(expected.out.find("Size of"));
    selvorOut = Replaced(Replaced(selvorOut, "Selvor", "PLENDRIX"), "768 MB", "384 MB");
    // Arguments after "_" must change nothing. The second run also has to leave the same log as
    // the first, so entries must not pile up between runs.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"_"}, std::vector<std::string>{"_", "x", "y", "-t"}}) {
        RunResult result = RunPlendrix(plendrix, args);
        EXPECT_EQ(AfterBanner(result.out), selvorOut);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(plendrix.read("PLENDRIX.log"), selvor.read("Selvor.log"));
    }
}

// An archive of two stored blocks, the second a run of zeros written sparsely: its text
// ends `tail.size()` bytes after offset kMaxDecoded - 1.
void WriteEdgeArchive(const TempDir& dir, const std::string& tail)
{
    // The zeros fill offsets 0 to 402653183 and the tail starts at 402653184: "x" ends at
    // 402653185, exactly the limit, and "xy" one byte past it.
    const int32_t zeros = kMaxDecoded - 1;
    std::string chunk(1 << 20, '\0');
    uLong crc = crc32(0, nullptr, 0);
    // The checksum is built from one reused chunk, 384 passes of 1 MiB, so the whole run is never
    // held in memory.
    for (int32_t done = 0; done < zeros; done += static_cast<int32_t>(chunk.size()))
        crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk.data()),
                    static_cast<uInt>(std::min<int64_t>(chunk.size(), zeros - done)));
    std::string head = ArchiveOf(1, {Record(zeros, 1, 1, StoredBlock(tail))});
    // This record goes last, though its offset is 0, so that its unwritten payload is the end of
    // the file.
    head += Record(0, 1, 1, LibraryHeader(zeros + 24, zeros, 0, 0, static_cast<uint32_t>(crc)));
    dir.writeSparse("big.arc", head, static_cast<long long>(head.size()) + zeros);
    dir.write("PLENDRIX.lst", "big.arc\n");
    dir.write("PLENDRIX.ini", "");
}

TEST(PlendrixBatch, ABlockMayEndAtTheDecodeBufferButNotBeyondIt)
{
    TempDir dir;
    WriteEdgeArchive(dir, "x");
    RunResult fits = RunPlendrix(dir, {"_"});
    EXPECT_EQ(AfterBanner(fits.out), Head("big.arc\n", "") + "Decompressing 'big.arc' ...\n" + kDone);
    EXPECT_EQ(fits.status, 0);

    WriteEdgeArchive(dir, "xy");
    RunResult beyond = RunPlendrix(dir, {"_"});
    EXPECT_EQ(AfterBanner(beyond.out), Head("big.arc\n", "") + "Decompressing 'big.arc' ...\n" +
                                           "PLENDRIX: Decoded file exceeds 402653185 bytes.\n");
    EXPECT_EQ(beyond.status, 1);
}

// An empty err with status 1 stands for the decode limit message, which is expected in out
// instead.
struct RefusalCase {
    std::string name;
    std::string archive;
    std::string err;
    int status;
};

TEST(PlendrixBatch, ArchivesWhoseBlocksDoNotTileTheirTextAreRefused)
{
    // The lengths, 6 and 10 bytes, decide the cases: in "overlap" the first block ends at 10 and
    // the next starts at 4; in "gap" they are 6 and 20.
    const std::string a = "alpha\n", b = "beta line\n";
    const std::vector<RefusalCase> cases = {
        {"negative offset", ArchiveOf(1, {Record(-6, 1, 1, StoredBlock(a))}),
         "\nBlock at a negative offset in archive: x.arc!\n", 2},
        {"overlap", ArchiveOf(1, {Record(0, 1, 1, StoredBlock(b)), Record(4, 1, 1, StoredBlock(a))}),
         "\nBlocks overlap or leave a gap in archive: x.arc!\n", 2},
        {"same block twice", ArchiveOf(1, {Record(0, 1, 1, StoredBlock(a)), Record(0, 1, 1, StoredBlock(a))}),
         "\nBlocks overlap or leave a gap in archive: x.arc!\n", 2},
        {"gap", ArchiveOf(1, {Record(0, 1, 1, StoredBlock(a)), Record(20, 1, 1, StoredBlock(b))}),
         "\nBlocks overlap or leave a gap in archive: x.arc!\n", 2},
        {"offset near 2^63", ArchiveOf(1, {Record(0x7FFFFFFFFFFFFFF0, 1, 1, StoredBlock(b))}), "", 1},
        {"not an archive", "plain text", "This is not bsc archive or invalid compression method!\n", 2},
        {"missing archive", "", "Can't open input file: x.arc!\n", 1},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case; a shared one would leave an earlier x.arc for "missing
        // archive" to find.
        TempDir dir;
        if (c.name != "missing archive")
            dir.write("x.arc", c.archive);
        dir.write("PLENDRIX.lst", "x.arc\n");
        dir.write("PLENDRIX.ini", "alpha\n");
        RunResult result = RunPlendrix(dir, {"_"});
        const std::string exceeds =
            c.status == 1 && c.err.empty() ? "PLENDRIX: Decoded file exceeds 402653185 bytes.\n" : "";
        EXPECT_EQ(AfterBanner(result.out),
                  Head("x.arc\n", "alpha\n") + "Decompressing 'x.arc' ...\n" + exceeds);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.status, c.status);
    }
}

}  // namespace
