// The OLE2 compound document reader against files of the test writer (cfb_writer.py) and
// against python3-olefile, which lists and reads the same files.
#include "extractor/ZubOLECompoundDocument.h"

#include "Zub/zublin/platform/CZUBFile.h"
#include "tests/extractor/ExtractorTestSupport.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "tests/support/ZubTestText.h"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace extractor_test;
using Zub::OLE::CompoundDocument;
using vindle_test::shell_quoted;
using vindle_test::utf8;

namespace
{
// Checks the compound document reader against two references: the codes and sizes written into the
// tables here, and the view python3-olefile has of the same file. A test has the Python writer
// build a named case in a scratch folder, opens it through Opened, and then reads streams by path
// or lists a storage. expect_same_as_olefile joins both views for sound files, while damaged files
// are checked by code and by an upper bound on the bytes read. DirectReadsMatchCachedBlocks
// compares the reader with itself, running a stream's Read against the block pointers beneath it.
// The scratch folder has to outlive the files opened in it.
const std::string k_tests = std::string(VINDLE_SOURCE_DIR) + "/tests/extractor";

// Writes the writer's case `name` into `folder` and returns its path.
std::string make_case(const ScratchFolder& folder, const std::string& name)
{
    // The case name also gives the file name, so a test can reach the file again as folder /
    // "cutoff.cfb" without keeping the returned path. Making the same case twice in one folder
    // writes to the same path.
    const std::string path = folder / (name + ".cfb");
    vindle_test::run("/usr/bin/python3 " + shell_quoted(k_tests + "/cfb_writer.py") + " " + name +
                     " " + shell_quoted(path));
    return path;
}

// A document opened over a file.
struct Opened
{
    // Declared before the document, so it is built first and destroyed last; the document is
    // opened over this stream and must not outlive it.
    ZubByteStream input;
    CompoundDocument document;
    // The code of open is kept and not asserted here, because several tests expect open to fail
    // and compare the code themselves.
    ZubError result;

    explicit Opened(const std::string& path)
    {
        EXPECT_EQ(0, input.open_file(utf8(path), 545).code()) << path;
        result = document.open(input);
    }
};

// The whole stream read in pieces of `piece` bytes (0: all at once).
std::string read_stream(CompoundDocument::StreamIO& stream, std::size_t piece, ZubError* last = nullptr)
{
    std::string out;
    const std::size_t size = stream.Length();
    // At least one byte, so that an empty stream read with piece 0 still makes a real one-byte
    // request and meets the end in the normal way.
    std::vector<char> buffer(std::max<std::size_t>(piece == 0 ? size : piece, 1));
    for (;;)
    {
        std::uint64_t got = 0;
        const ZubError error = stream.Read(buffer.data(), buffer.size(), &got);
        // Appended before the code is looked at, so bytes delivered together with a failure still
        // count. For a 10-byte stream and pieces of 4 the reads give 4, 4 and 2 bytes, and a
        // fourth one gives 0 and ends the loop.
        out.append(buffer.data(), got);
        // Either condition has to end the loop: a read that gives no bytes but reports no error
        // would otherwise repeat forever.
        if (error.code() != 0 || got == 0)
        {
            if (last != nullptr)
                *last = error;
            break;
        }
    }
    return out;
}

// What olefile finds in a file: stream path to bytes, and the root's names and sizes.
struct SPeerView
{
    // Keyed by the path as olefile's dump prints it, which is also the path handed to open_stream.
    std::map<std::string, std::string> streams;
    // One "name, tab, size, tab, type" line for each root entry, kept as text and sorted so that
    // listing order plays no part in the comparison.
    std::vector<std::string> root;
};

SPeerView olefile_view(const ScratchFolder& folder, const std::string& file)
{
    // The dump folder has a fixed name and is removed before returning, so a second call in the
    // same scratch folder cannot pick up files of the first.
    const std::string dump = folder / "dump";
    std::filesystem::create_directories(dump);
    vindle_test::run("/usr/bin/python3 " + shell_quoted(k_tests + "/ole_dump.py") + " " +
                     shell_quoted(file) + " " + shell_quoted(dump));
    SPeerView view;
    std::istringstream manifest(read_file(dump + "/manifest"));
    for (std::string line; std::getline(manifest, line);)
    {
        std::istringstream fields(line);
        std::string n, size, path;
        // A manifest line is number, size and path, split at tabs. The path is read last and up to
        // the line's end, so a tab inside it would survive; the size is read only to step over it.
        std::getline(fields, n, '\t');
        std::getline(fields, size, '\t');
        std::getline(fields, path);
        // The bytes lie in a file named by the number, since a stream path can hold separators and
        // control characters that do not suit a file name.
        view.streams[path] = read_file(dump + "/" + n);
    }
    std::istringstream root(read_file(dump + "/root"));
    for (std::string line; std::getline(root, line);)
        view.root.push_back(line);
    std::sort(view.root.begin(), view.root.end());
    std::filesystem::remove_all(dump);
    return view;
}

std::string utf8_of(const ZubDescStr& text)
{
    return vindle_test::bytes_of(text.converted(ZubEnc::utf8, true));
}

// Every stream olefile sees reads the same bytes here, in every piece size, and the root
// lists the same names and sizes.
void expect_same_as_olefile(const ScratchFolder& folder, const std::string& file)
{
    SCOPED_TRACE(file);
    const SPeerView peer = olefile_view(folder, file);
    // Without this an empty peer view would let the loop below run zero times and the stream check
    // pass without reading anything.
    ASSERT_FALSE(peer.streams.empty());
    Opened opened(file);
    ASSERT_EQ(0, opened.result.code());
    for (const auto& [path, bytes] : peer.streams)
    {
        SCOPED_TRACE(path);
        // With 512-byte sectors, 511 makes the read position drift across sector borders, 512
        // stays on them, 4096 covers eight sectors at once, and 0 asks for the whole stream in one
        // call.
        for (std::size_t piece : {std::size_t(1), std::size_t(511), std::size_t(512),
                                  std::size_t(4096), std::size_t(0)})
        {
            // One call per byte is too slow on large streams, so they skip this size; the other
            // four still run.
            if (piece == 1 && bytes.size() > 200000)
                continue;
            // A new stream for each piece size, so every pass starts at position 0.
            std::unique_ptr<CompoundDocument::StreamIO> stream;
            ASSERT_EQ(0, opened.document.open_stream(utf8(path), stream).code());
            EXPECT_EQ(bytes.size(), stream->Length());
            // Compared inside EXPECT_TRUE so that a mismatch does not print the whole binary
            // stream.
            EXPECT_TRUE(read_stream(*stream, piece) == bytes) << "piece " << piece;
        }
    }
    std::vector<CompoundDocument::SEntry> entries;
    ASSERT_EQ(0, opened.document.list_storage(utf8(""), entries).code());
    std::vector<std::string> root;
    // Has to match the line format of olefile's root dump exactly, because the two lists are
    // compared as plain text.
    for (const auto& entry : entries)
        root.push_back(utf8_of(entry.name()) + "\t" + std::to_string(entry.size()) + "\t" +
                       std::to_string(entry.type()));
    std::sort(root.begin(), root.end());
    EXPECT_EQ(peer.root, root);
}

TEST(OLECompoundDocument, ReadsWhatOlefileReads)
{
    ScratchFolder folder;
    for (const char* name : {"basic", "cutoff"})
        expect_same_as_olefile(folder, make_case(folder, name));
}

// olefile refuses the older signature; it reads like the current one.
TEST(OLECompoundDocument, OldSignatureReadsLikeTheCurrentOne)
{
    ScratchFolder folder;
    // The peer reads "basic" and the reader opens "old-signature", so the test relies on the
    // writer putting the same streams into both cases.
    const SPeerView peer = olefile_view(folder, make_case(folder, "basic"));
    Opened opened(make_case(folder, "old-signature"));
    ASSERT_EQ(0, opened.result.code());
    for (const auto& [path, bytes] : peer.streams)
    {
        std::unique_ptr<CompoundDocument::StreamIO> stream;
        ASSERT_EQ(0, opened.document.open_stream(utf8(path), stream).code()) << path;
        EXPECT_TRUE(read_stream(*stream, 0) == bytes) << path;
    }
}

TEST(OLECompoundDocument, HeaderChecks)
{
    const struct
    {
        const char* name;
        // The code open must give: 1039 when the file is too short for a header, 1090 when a
        // header field holds a value the reader does not take, such as version 4 or a sector shift
        // of 12 (4096-byte sectors). "header-only" opens with 0, because open does not need the
        // directory.
        int open;
    } cases[] = {
        {"short", 1039},           {"header-only", 0},         {"old-signature", 0},
        {"version-4", 1090},       {"reserved-word", 1090},    {"reserved-dword", 1090},
        {"byte-order", 1090},      {"sector-shift-12", 1090},  {"mini-shift-7", 1090},
        {"not-cfb", 1090},
    };
    ScratchFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Opened opened(make_case(folder, c.name));
        EXPECT_EQ(c.open, opened.result.code());
    }
    // A valid header alone: the first directory read finds nothing whole.
    Opened header_only(make_case(folder, "header-only"));
    // The missing directory shows up only at the first call that needs it, and listing and opening
    // both report it as 1039.
    std::vector<CompoundDocument::SEntry> entries;
    EXPECT_EQ(1039, header_only.document.list_storage(utf8(""), entries).code());
    std::unique_ptr<CompoundDocument::StreamIO> stream;
    EXPECT_EQ(1039, header_only.document.open_stream(utf8("WordDocument"), stream).code());
}

TEST(OLECompoundDocument, PipeIsRefused)
{
    ScratchFolder folder;
    const std::string bytes = read_file(make_case(folder, "basic"));
    int fds[2];
    ASSERT_EQ(0, ::pipe(fds));
    // 4096 bytes fit into a pipe's buffer, so the write returns although nobody reads yet. The
    // case file has to be at least that long. Closing the write end afterwards means that a read
    // would meet the end and not wait.
    ASSERT_EQ(4096, ::write(fds[1], bytes.data(), 4096));
    ::close(fds[1]);
    auto* file = new CZUBFile();
    ASSERT_EQ(0, file->attach_descriptor(fds[0]).code());
    ::close(fds[0]);
    ZubByteStream input(file, true);
    CompoundDocument document;
    try
    {
        // A stream that cannot seek is reported by a thrown ZubError and not by the returned code,
        // unlike the header failures in HeaderChecks. Reaching the next line therefore fails the
        // test.
        document.open(input);
        ADD_FAILURE() << "no throw";
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(1003, error.code());
        const ZubDescriptiveError described(error);
        EXPECT_EQ("trying to use non-seekable stream with stream-map",
                  vindle_test::bytes_of(described.get_full_text()));
    }
}

TEST(OLECompoundDocument, Paths)
{
    const struct
    {
        const char* path;
        // 0 opens a stream. 1064 means no entry of that name, and case matters: "worddocument" is
        // not found. 1036 means the path goes on below a stream, as in "WordDocument/x". 1023
        // covers paths that cannot name a stream: empty, with a separator at the start or end, or
        // stopping at a storage. Both slash and backslash separate names.
        int code;
    } cases[] = {
        {"WordDocument", 0},          {"worddocument", 1064},       {"/WordDocument", 1023},
        {"\\WordDocument", 1023},     {"WordDocument/x", 1036},     {"Storage", 1023},
        {"Storage/Inner", 0},         {"Storage\\Deep\\Leaf", 0},   {"Storage/inner", 1064},
        {"Storage/Deep/Leaf/x", 1036}, {"Nothing", 1064},           {"", 1023},
        {"Storage/", 1023},           {"Empty", 0},
    };
    ScratchFolder folder;
    Opened opened(make_case(folder, "basic"));
    ASSERT_EQ(0, opened.result.code());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        std::unique_ptr<CompoundDocument::StreamIO> stream;
        EXPECT_EQ(c.code, opened.document.open_stream(utf8(c.path), stream).code());
        // The pointer is new for each case, so this also shows that a failed open hands out no
        // stream.
        EXPECT_EQ(c.code == 0, stream != nullptr);
    }
    std::vector<CompoundDocument::SEntry> inner;
    ASSERT_EQ(0, opened.document.list_storage(utf8("Storage"), inner).code());
    // Only the direct children count: "Leaf" lies below "Deep" and is not listed. The order is
    // checked too, whereas the root comparison with olefile sorts both sides.
    ASSERT_EQ(2u, inner.size());
    EXPECT_EQ("Deep", utf8_of(inner[0].name()));
    EXPECT_EQ("Inner", utf8_of(inner[1].name()));
}

// Below the cutoff through the MiniFAT, at it through the FAT: breaking the MiniFAT breaks
// only the first.
TEST(OLECompoundDocument, MiniStreamCutoff)
{
    ScratchFolder folder;
    Opened intact(make_case(folder, "cutoff"));
    Opened broken(make_case(folder, "cutoff-broken-minifat"));
    const std::string mini = read_file(folder / "cutoff.cfb");
    for (Opened* opened : {&intact, &broken})
    {
        ASSERT_EQ(0, opened->result.code());
        EXPECT_EQ(4096u, opened->document.get_mini_stream_cutoff());
    }
    // "cutoff.cfb" was already written by the make_case call for the intact document. The damaged
    // copy is never given to olefile.
    const SPeerView peer = olefile_view(folder, folder / "cutoff.cfb");
    std::unique_ptr<CompoundDocument::StreamIO> stream;
    // This stream is not below 4096 bytes, so its chain runs through the FAT and the damaged
    // MiniFAT is never asked.
    ASSERT_EQ(0, broken.document.open_stream(utf8("Regular"), stream).code());
    EXPECT_TRUE(read_stream(*stream, 0) == peer.streams.at("Regular"));
    // Opening still succeeds, because it takes the start sector and size from the directory entry.
    // The first 64-byte mini sector is found from that start; the second needs a MiniFAT link, so
    // reading stops at 64 bytes although the entry's size is larger.
    ASSERT_EQ(0, broken.document.open_stream(utf8("Mini"), stream).code());
    EXPECT_EQ(64u, read_stream(*stream, 0).size()); // only its first mini sector
    ASSERT_EQ(0, intact.document.open_stream(utf8("Mini"), stream).code());
    EXPECT_TRUE(read_stream(*stream, 0) == peer.streams.at("Mini"));
}

// More than 109 FAT sectors: the later ones come through the DIFAT.
TEST(OLECompoundDocument, BigStreamThroughDifat)
{
    ScratchFolder folder;
    // The header lists 109 FAT sectors. Each holds 128 four-byte entries, so they map 13952
    // sectors, or 7143424 bytes. A stream of 7864320 bytes, the bound DamagedFiles uses for "Big",
    // spans 15360 sectors and needs 120 FAT sectors.
    expect_same_as_olefile(folder, make_case(folder, "big"));
}

// The cached-block path alone: Read as a loop of get_block and seek, which serves every
// piece size and is what reads of at least a cache block must match.
ZubError read_through_blocks(CompoundDocument::FilePointer& pointer, char* out,
                             std::uint64_t count, std::uint64_t& done)
{
    done = 0;
    // One call asks for at most a 32-bit count.
    std::uint64_t remaining = std::min<std::uint64_t>(count, 0xFFFFFFFF);
    while (remaining > 0)
    {
        const std::uint8_t* data = nullptr;
        std::uint32_t length = 0;
        ZubError error = pointer.get_block(data, length);
        // The end of the stream arrives as length 0 and possibly a code that is no failure, so
        // both conditions are needed before data may be copied.
        if (!error.is_failure() && length != 0)
        {
            const std::uint64_t n = std::min<std::uint64_t>(length, remaining);
            std::copy(data, data + n, out + done);
            remaining -= n;
            done += n;
            // get_block does not move the position, so it is moved by exactly the bytes taken. A
            // partly used block is then continued by the next call and not skipped.
            error = pointer.seek(static_cast<std::int64_t>(n), 1);
        }
        // On a failure part of the way through, `done` keeps the bytes already copied; the caller
        // compares both the code and that count with Read.
        if (error.is_failure())
            return error;
        if (length == 0)
            break;
    }
    // Code 1 with no bytes is how a stream's Read reports the end; a shorter read that got at
    // least one byte is a success.
    return done == 0 ? 1 : 0;
}

// Reads straight into the caller's buffer (runs of consecutive sectors, one input read each)
// give what the cached-block path gives: bytes, counts, codes and positions, under random
// piece sizes and seeks, on contiguous, shuffled, looping and cut chains.
TEST(OLECompoundDocument, DirectReadsMatchCachedBlocks)
{
    const struct
    {
        const char* file;
        std::vector<const char*> paths;
    } cases[] = {
        {"fragmented", {"Frag", "Whole"}},
        {"basic", {"WordDocument", "1Table", "Storage/Deep/Leaf", "Edge"}},
        {"big", {"Big"}},
        {"fat-loop", {"WordDocument"}},
        {"fat-past-end", {"WordDocument"}},
        {"difat-loop", {"Big"}},
        {"difat-past-end", {"Big"}},
    };
    ScratchFolder folder;
    // A fixed seed gives the same steps on every run, so the step number and count in a failure
    // message lead back to the same case.
    std::mt19937 random(96);
    for (const auto& c : cases)
    {
        Opened opened(make_case(folder, c.file));
        ASSERT_EQ(0, opened.result.code());
        for (const char* path : c.paths)
        {
            SCOPED_TRACE(std::string(c.file) + " " + path);
            std::uint32_t id = 0;
            CompoundDocument::SEntry entry;
            // find_entry is given the path in UTF-16, while open_stream is given UTF-8. The entry
            // is needed for the start sector and size from which the reference pointer is built.
            ZubDescStr utf16 = utf8(path).converted(ZubEnc::utf16_le, true);
            ASSERT_EQ(0, opened.document.find_entry(utf16, id, 0, entry).code());
            std::unique_ptr<CompoundDocument::StreamIO> stream;
            ASSERT_EQ(0, opened.document.open_stream(utf8(path), stream).code());
            const std::uint64_t size = entry.size();
            std::unique_ptr<CompoundDocument::FilePointer> reference;
            // Must choose by the same rule as the stream under test. A size below the cutoff means
            // the start sector counts mini sectors, so the wrong pointer class would follow an
            // unrelated chain.
            if (size < opened.document.get_mini_stream_cutoff())
                reference = std::make_unique<CompoundDocument::MiniFATFilePointer>(
                    opened.document, entry.start_sector(), entry.size());
            else
                reference = std::make_unique<CompoundDocument::FATFilePointer>(
                    opened.document, entry.start_sector(), entry.size());

            // The slack of 70000 covers the largest request: 512 * 131 + 1 = 67073 in case 2,
            // 67023 in the default case, and size + 599 in case 3.
            std::vector<char> mine(size + 70000), theirs(size + 70000);
            for (int step = 0; step < 600; ++step)
            {
                SCOPED_TRACE(step);
                // One step in eight seeks, and half of all steps take the large default reads,
                // since kinds 4 to 7 share that branch.
                const unsigned kind = random() % 8;
                if (kind == 0)
                {
                    const std::int64_t span = static_cast<std::int64_t>(size) + 2000;
                    // Gives offsets from -span to span - 1. For a 5000-byte stream that is -7000
                    // to 6999, so with each of the three origins some targets lie before the start
                    // and some past the end.
                    const std::int64_t offset =
                        static_cast<std::int64_t>(random() % (2 * span)) - span;
                    const int origin = static_cast<int>(random() % 3);
                    std::uint64_t mine_at = 0, theirs_at = 0;
                    const ZubError a =
                        stream->Seek(offset, static_cast<CFileSeekMode>(origin), &mine_at);
                    const ZubError b = reference->seek(offset, origin, &theirs_at);
                    ASSERT_EQ(b.code(), a.code()) << offset << " from " << origin;
                    // A refused seek gives no position to compare. That both sides then stand at
                    // the same place is seen by the Tell check after the next read.
                    if (b.code() == 0)
                    {
                        ASSERT_EQ(theirs_at, mine_at);
                    }
                    continue;
                }
                std::uint64_t count = 0;
                switch (kind)
                {
                case 1:
                    count = 1 + random() % 1100;
                    break;
                case 2:
                    // One byte below, exactly on, or one above a multiple of 512, from 1023 to
                    // 67073, which tests the border between whole sectors and a partial last one.
                    count = 512 * (2 + random() % 130) + random() % 3 - 1;
                    break;
                case 3:
                    count = size + random() % 600;
                    break;
                default:
                    count = 1024 + random() % 66000;
                    break;
                }
                std::uint64_t mine_got = 0, theirs_got = 0;
                const ZubError a = stream->Read(mine.data(), count, &mine_got);
                const ZubError b = read_through_blocks(*reference, theirs.data(), count, theirs_got);
                ASSERT_EQ(b.code(), a.code()) << "count " << count;
                ASSERT_EQ(theirs_got, mine_got) << "count " << count;
                // Only the bytes just read are compared; behind them the buffers still hold what
                // earlier steps left.
                ASSERT_TRUE(std::equal(mine.begin(), mine.begin() + mine_got, theirs.begin()))
                    << "count " << count;
                std::uint64_t position = 0;
                // Checked after each read, because a wrong position would otherwise be noticed
                // only by a later read and point at the wrong step.
                ASSERT_EQ(0, stream->Tell(position).code());
                ASSERT_EQ(reference->get_position(), position);
            }
        }
    }
    // The shuffled chain reads as olefile reads it.
    expect_same_as_olefile(folder, make_case(folder, "fragmented"));
}

TEST(OLECompoundDocument, StreamIO)
{
    ScratchFolder folder;
    Opened opened(make_case(folder, "basic"));
    ASSERT_EQ(0, opened.result.code());
    const SPeerView peer = olefile_view(folder, folder / "basic.cfb");
    // The same steps run on two streams so that the checks do not depend on a single entry of the
    // file.
    for (const char* path : {"WordDocument", "Small"})
    {
        SCOPED_TRACE(path);
        const std::string& bytes = peer.streams.at(path);
        std::unique_ptr<CompoundDocument::StreamIO> stream;
        ASSERT_EQ(0, opened.document.open_stream(utf8(path), stream).code());
        EXPECT_TRUE(stream->IsSeekable());
        EXPECT_EQ(bytes.size(), stream->Length());

        // Past the end: the bytes up to the end with the shorter count; then code 1, 0 bytes.
        std::uint64_t position = 0;
        ASSERT_EQ(0, stream->Seek(-10, CFileSeekFromEnd, &position).code());
        EXPECT_EQ(bytes.size() - 10, position);
        char buffer[64];
        std::uint64_t got = 0;
        // Asking for 64 bytes with 10 left is a success with a short count; only the following
        // read, which gets nothing, returns 1.
        EXPECT_EQ(0, stream->Read(buffer, 64, &got).code());
        EXPECT_EQ(10u, got);
        EXPECT_EQ(bytes.substr(bytes.size() - 10), std::string(buffer, 10));
        EXPECT_EQ(1, stream->Read(buffer, 64, &got).code());
        EXPECT_EQ(0u, got);

        // Negative position, other origin, writing: refused, position kept.
        EXPECT_EQ(1005, stream->Seek(-1, CFileSeekFromStart).code());
        EXPECT_EQ(1023, stream->Seek(0, static_cast<CFileSeekMode>(3)).code());
        // 0x100000000 is one more than a 32-bit position can hold, so it is refused with the same
        // code as a negative one.
        EXPECT_EQ(1005, stream->Seek(0x100000000LL, CFileSeekFromStart).code());
        ASSERT_EQ(0, stream->Tell(position).code());
        EXPECT_EQ(bytes.size(), position);
        // Starts at 9 so that the later 0 shows that Write set the count itself.
        std::uint64_t written = 9;
        EXPECT_EQ(1091, stream->Write("x", 1, &written).code());
        EXPECT_EQ(0u, written);

        // Back to the middle: reads resume there.
        ASSERT_EQ(0, stream->Seek(77, CFileSeekFromStart).code());
        EXPECT_EQ(0, stream->Read(buffer, 20, &got).code());
        EXPECT_EQ(bytes.substr(77, 20), std::string(buffer, got));
        EXPECT_EQ(0, stream->Close().code());
        // Reading after Close is refused with 1007 and does not look like an ordinary end of
        // stream, which would be 1.
        EXPECT_EQ(1007, stream->Read(buffer, 1, &got).code());
    }
    // Closing one stream leaves the others readable.
    std::unique_ptr<CompoundDocument::StreamIO> other;
    ASSERT_EQ(0, opened.document.open_stream(utf8("Storage/Deep/Leaf"), other).code());
    EXPECT_TRUE(read_stream(*other, 1000) == peer.streams.at("Storage/Deep/Leaf"));
}

// Damaged files: each operation ends with a code, never a crash, a read outside the
// mapped data or a hang (the sanitizer build checks the first two).
TEST(OLECompoundDocument, DamagedFiles)
{
    const struct
    {
        // Each case opens with code 0, since the damage lies in chains or directory entries that
        // are met only when they are followed.
        const char* name;
        const char* path;
        int open_code;
        // -1: any failure (1000 and above).
        int list_code;
        // The bytes a whole read of `path` gives at most (-1: opening fails).
        long max_bytes;
    } cases[] = {
        {"fat-loop", "WordDocument", 0, 0, 5000},
        // The first directory sector repeats: later entries are not found.
        {"directory-loop", "WordDocument", -1, 0, -1},
        {"sibling-cycle", "Nothing", -1, -1, -1},
        {"name-length-200", "WordDocument", -1, 0, -1},
        {"name-length-3", "WordDocument", -1, 0, -1},
        {"child-out-of-range", "WordDocument", -1, -1, -1},
        {"difat-loop", "Big", 0, 0, 7864320},
        {"difat-past-end", "Big", 0, 0, 7864320},
        {"fat-past-end", "WordDocument", 0, 0, 512},
    };
    ScratchFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Opened opened(make_case(folder, c.name));
        ASSERT_EQ(0, opened.result.code());
        std::vector<CompoundDocument::SEntry> entries;
        const ZubError listed = opened.document.list_storage(utf8(""), entries);
        if (c.list_code < 0)
            EXPECT_GE(listed.code(), 1000);
        else
            EXPECT_EQ(c.list_code, listed.code());
        std::unique_ptr<CompoundDocument::StreamIO> stream;
        const ZubError found = opened.document.open_stream(utf8(c.path), stream);
        if (c.open_code < 0)
        {
            EXPECT_GE(found.code(), 1000);
            // No stream was handed out, so there is nothing to read. This also keeps a max_bytes
            // of -1 from reaching the cast to size_t below, where it would become a huge limit.
            continue;
        }
        ASSERT_EQ(c.open_code, found.code());
        const std::string bytes = read_stream(*stream, 4096);
        // The entry's size bounds a looping chain: "fat-loop" may give at most 5000 bytes however
        // often its sectors repeat. In "fat-past-end" at most the first 512-byte sector is left,
        // because the link after it leads out of the file.
        EXPECT_LE(bytes.size(), static_cast<std::size_t>(c.max_bytes));
    }
    // The sibling cycle is named as a damaged directory.
    Opened cycle(make_case(folder, "sibling-cycle"));
    std::unique_ptr<CompoundDocument::StreamIO> stream;
    EXPECT_EQ(1090, cycle.document.open_stream(utf8("Nothing"), stream).code());
    // Directory names are UTF-16 with their length in bytes, so a length of 3 cannot be right and
    // is reported as damage, not as a missing name.
    Opened odd(make_case(folder, "name-length-3"));
    EXPECT_EQ(1090, odd.document.open_stream(utf8("WordDocument"), stream).code());
}
} // namespace

namespace
{
// Word 97 files made by LibreOffice (the corpus): every stream and the root listing as
// olefile sees them.
TEST(OLECompoundDocument, LibreOfficeDocumentsMatchOlefile)
{
    const std::filesystem::path corpus = std::filesystem::path(EXTRACTOR_CORPUS_DIR) / "doc";
    ASSERT_TRUE(std::filesystem::is_directory(corpus)) << corpus;
    ScratchFolder folder;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus))
    {
        expect_same_as_olefile(folder, entry.path().string());
        ++files;
    }
    // Guards against a nearly empty corpus folder, for which the loop above would pass after
    // checking little.
    EXPECT_GE(files, 8);

    // Such a file holds the streams the Word parser asks for.
    Opened opened((corpus / "plain-odf.doc").string());
    ASSERT_EQ(0, opened.result.code());
    // The literal is split because a hex escape takes every hex digit that follows: written in one
    // piece, the C of "CompObj" would become part of the escape.
    for (const char* path : {"WordDocument", "1Table", "\x01" "CompObj"})
    {
        std::unique_ptr<CompoundDocument::StreamIO> stream;
        EXPECT_EQ(0, opened.document.open_stream(utf8(path), stream).code()) << path;
    }
}
} // namespace
