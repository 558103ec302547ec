// Unpacking zip archives: layout, unsafe entries, formats and destinations, repeats,
// damaged inputs and limits. Archives come from Info-ZIP zip and python's zipfile; each
// case checks the whole tree under the run's folder, so that nothing appears beside the
// destination.
#include "extractor/WxArchiveFormatExtractor.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "tests/extractor/ExtractorTestSupport.h"
#include "tests/support/ZubTestText.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace extractor_test;
using vindle_test::shell_quoted;
using vindle_test::utf8;

namespace
{
// The build passes the program's path in as a macro. Limits is the one case that does not run this
// program: it constructs the extractor in process, because limits are a constructor argument.
const std::string k_program = CLISORBANE_PATH;

// Every path below `folder` (relative, sorted), folders marked with a trailing "/", and
// "name -> target" for links.
std::vector<std::string> tree(const std::filesystem::path& folder)
{
    // The iterator does not descend into links to folders, so a link that got unpacked would show
    // as one line and its target's content would not be listed.
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    {
        std::string name = entry.path().lexically_relative(folder).string();
        // The link test has to come first: is_directory follows links, so a link to a folder would
        // otherwise be listed as a real folder.
        if (entry.is_symlink())
            name += " -> " + std::filesystem::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            name += "/";
        out.push_back(name);
    }
    // Directory iteration has no defined order. Sorting is by bytes, with the trailing "/" already
    // added, so expected lists must be written that way: "out/", then "out/d/", then
    // "out/d/first.txt".
    std::sort(out.begin(), out.end());
    return out;
}

// Writes an archive with python's zipfile: `entries` is a Python expression of a list of
// (name, bytes) pairs; a name ending with "/" is a folder entry.
void python_zip(const std::string& path, const std::string& entries)
{
    // `entries` is pasted into the Python source, while the archive path travels as argv[1] and
    // needs no Python quoting. A backslash meant for Python must be doubled in the C++ literal.
    // The list "[]" gives a valid archive without entries.
    vindle_test::run("/usr/bin/python3 -c " +
                     shell_quoted("import sys, zipfile\n"
                                  "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
                                  "for name, data in " + entries + ":\n"
                                  "    z.writestr(name, data)\n"
                                  "z.close()\n") +
                     " " + shell_quoted(path));
}

// Runs the program in `work` (holding nothing but what the run makes) on `archive`.
SRun unpack(const ScratchFolder& work, const std::string& archive, const std::string& options,
            const std::string& destination = "out")
{
    // `work` is the working folder, so the relative destination lands inside it. The archives live
    // in a different ScratchFolder; that is why tree(work.path) can be compared as a whole, and
    // why an entry written to "../evil.txt" would show up beside "out/".
    return run_program(shell_quoted(k_program) + " " + shell_quoted(archive) + " -o " +
                           shell_quoted(destination) + " " + options,
                       work.path.string());
}

// Builds the archives first, then unpacks each into a fresh folder and compares the full listing
// and the file contents. An unexpected extra file fails the case just as a missing one does.
TEST(WxArchiveFormatExtractor, Layout)
{
    ScratchFolder archives;
    // a/b/c.txt without folder entries (zip -D).
    std::filesystem::create_directories(archives.path / "src/a/b");
    write_file(archives / "src/a/b/c.txt", "c bytes");
    // Running zip inside src makes the names start at "a/". With no folder entries stored, the
    // extractor has to create a/ and a/b/ from the file's path alone.
    vindle_test::run("cd " + shell_quoted(archives / "src") + " && zip -qrD ../nested.zip a");
    // A stored link (zip -y): unpacked as a file holding the target.
    std::filesystem::create_symlink("../../etc/passwd", archives.path / "src/link");
    // -y stores the link itself, with its target text as data. The expected tree has "out/link"
    // without " -> ", so creating a real link would fail the comparison.
    vindle_test::run("cd " + shell_quoted(archives / "src") + " && zip -qy ../link.zip link");
    python_zip(archives / "empty.zip", "[]");
    // An explicit folder entry, an empty file and a file with one byte: the empty one must still
    // be created, and must not be taken for a folder.
    python_zip(archives / "kinds.zip", "[('d/', b''), ('e.txt', b''), ('f.txt', b'f')]");
    // Two levels of escaping: four backslashes here are two in the Python source and one in the
    // stored name, x\y.txt. The expected tree keeps that backslash as an ordinary character and
    // drops the leading "/" of /abs.txt, so the file lands under out/.
    python_zip(archives / "names.zip",
               "[('/abs.txt', b'abs'), ('x\\\\y.txt', b'bs'), ('p\\\\q/r.txt', b'r')]");
    // Python turns the escape into one accented letter and zipfile stores the name as UTF-8, hence
    // the bytes C3 A9 in the expected file name.
    python_zip(archives / "utf8.zip", "[('\\u00e9.txt', b'e')]");

    const struct
    {
        const char* archive;
        std::vector<std::string> tree;
        std::vector<std::pair<std::string, std::string>> files;
    } cases[] = {
        {"nested.zip", {"out/", "out/a/", "out/a/b/", "out/a/b/c.txt"}, {{"out/a/b/c.txt", "c bytes"}}},
        {"empty.zip", {"out/"}, {}},
        {"kinds.zip", {"out/", "out/d/", "out/e.txt", "out/f.txt"}, {{"out/e.txt", ""}, {"out/f.txt", "f"}}},
        {"names.zip", {"out/", "out/abs.txt", "out/p\\q/", "out/p\\q/r.txt", "out/x\\y.txt"},
         {{"out/abs.txt", "abs"}, {"out/x\\y.txt", "bs"}, {"out/p\\q/r.txt", "r"}}},
        {"link.zip", {"out/", "out/link"}, {{"out/link", "../../etc/passwd"}}},
        {"utf8.zip", {"out/", "out/\xC3\xA9.txt"}, {{"out/\xC3\xA9.txt", "e"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.archive);
        ScratchFolder work;
        const SRun run = unpack(work, archives / c.archive, "-f folder");
        EXPECT_EQ(0, run.status);
        // Success must be silent, also for the absolute name and the stored link.
        EXPECT_EQ("", run.err);
        EXPECT_EQ(c.tree, tree(work.path));
        for (const auto& [path, bytes] : c.files)
            EXPECT_EQ(bytes, read_file(work / path)) << path;
    }
}

// Entries that leave the destination are reported and passed over without failing the run, while
// names that merely contain "." or ".." but stay inside are unpacked under their resolved path.
TEST(WxArchiveFormatExtractor, UnsafeEntriesAreSkipped)
{
    ScratchFolder archives;
    // "in/../fine.txt" resolves to fine.txt, and no folder "in" may be made for it. "a/../.."
    // resolves to the parent of the destination. last/z.txt comes after several skipped entries
    // and proves that unpacking went on.
    python_zip(archives / "unsafe.zip",
               "[('first.txt', b'1'), ('../evil.txt', b'e'), ('../../up2.txt', b'u'),"
               " ('../outside/x.txt', b'x'), ('a/../..', b'r'), ('.', b'd'), ('last/z.txt', b'z'),"
               " ('in/../fine.txt', b'f'), ('./dot.txt', b'd')]");
    ScratchFolder work;
    const SRun run = unpack(work, archives / "unsafe.zip", "-f folder");
    EXPECT_EQ(0, run.status);
    // The whole error output is compared letter for letter, so this text has to match what the
    // program prints.
    const std::string suffix = " skipped, tryng to reach outside target directory\n";
    // Messages follow the archive's order. The entry "." is reported with an empty name, which
    // leaves two spaces between "Entry" and "skipped".
    EXPECT_EQ("Entry ../evil.txt" + suffix + "Entry ../../up2.txt" + suffix +
                  "Entry ../outside/x.txt" + suffix + "Entry a/../.." + suffix + "Entry " + suffix,
              run.err);
    EXPECT_EQ((std::vector<std::string>{"out/", "out/dot.txt", "out/fine.txt", "out/first.txt",
                                        "out/last/", "out/last/z.txt"}),
              tree(work.path));
    // -q does not hide these messages.
    ScratchFolder quiet;
    // This run needs its own folder, since files left by the first run would make it fail, as
    // Repeats shows. The messages hold entry names and no destination path, so the two outputs can
    // be equal.
    EXPECT_EQ(run.err, unpack(quiet, archives / "unsafe.zip", "-f folder -q").err);
}

// Only the folder format unpacks an archive. Other formats, or none, must fail before anything is
// created, not even the destination folder.
TEST(WxArchiveFormatExtractor, FormatAndDestination)
{
    ScratchFolder archives;
    python_zip(archives / "one.zip", "[('a.txt', b'a')]");
    {
        ScratchFolder work;
        // Without -f there is no fallback to the folder format.
        const SRun run = unpack(work, archives / "one.zip", "");
        EXPECT_EQ(1, run.status);
        EXPECT_EQ("The functionality is not supported\n", run.err);
        EXPECT_TRUE(tree(work.path).empty());
    }
    for (const char* format : {"text", "xml", "binary", "html"})
    {
        ScratchFolder work;
        EXPECT_EQ(1, unpack(work, archives / "one.zip", std::string("-f ") + format).status);
        EXPECT_TRUE(tree(work.path).empty());
    }
    {
        ScratchFolder work;
        // A plain file occupies the destination's name. The run must fail with some message and
        // leave that file's content alone.
        write_file(work / "out", "a file in the way");
        const SRun run = unpack(work, archives / "one.zip", "-f folder");
        EXPECT_EQ(1, run.status);
        EXPECT_NE("", run.err);
        EXPECT_EQ("a file in the way", read_file(work / "out"));
    }
    // treat-as ".zip" sends any name here.
    {
        ScratchFolder work;
        // The copy has a name without .zip, so -A is what marks it as an archive. It lies inside
        // `work` itself, which is why the case reads the unpacked file instead of comparing the
        // whole tree.
        std::filesystem::copy_file(archives / "one.zip", work / "archive.bin");
        const SRun run = run_program(shell_quoted(k_program) + " archive.bin -A .zip -o out -f folder",
                                     work.path.string());
        EXPECT_EQ(0, run.status);
        EXPECT_EQ("a", read_file(work / "out/a.txt"));
    }
}

// Three runs on one folder: a first unpacking, a second that must refuse to overwrite, and a third
// with -F that must replace the contents.
TEST(WxArchiveFormatExtractor, Repeats)
{
    ScratchFolder archives;
    python_zip(archives / "two.zip",
               "[('d/', b''), ('d/first.txt', b'new 1'), ('second.txt', b'new 2')]");
    ScratchFolder work;
    ASSERT_EQ(0, unpack(work, archives / "two.zip", "-f folder").status);
    // The files get contents that differ from the archive's, so that any overwrite by the next run
    // becomes visible.
    write_file(work / "out/d/first.txt", "old 1");
    write_file(work / "out/second.txt", "old 2");
    ::chmod((work / "out/second.txt").c_str(), 0640);

    // A refused run must change neither file; second.txt is checked too, in case the run went on
    // after the first clash.
    const SRun again = unpack(work, archives / "two.zip", "-f folder");
    EXPECT_EQ(1, again.status);
    EXPECT_NE(std::string::npos, again.err.find("File or folder already exists")) << again.err;
    EXPECT_EQ("old 1", read_file(work / "out/d/first.txt"));
    EXPECT_EQ("old 2", read_file(work / "out/second.txt"));

    const SRun forced = unpack(work, archives / "two.zip", "-f folder -F");
    EXPECT_EQ(0, forced.status) << forced.err;
    EXPECT_EQ("new 1", read_file(work / "out/d/first.txt"));
    EXPECT_EQ("new 2", read_file(work / "out/second.txt"));
    struct stat status;
    ASSERT_EQ(0, ::stat((work / "out/second.txt").c_str(), &status));
    // The mask drops the file type bits of st_mode. Mode 0640 was set before the forced run, so
    // replacing the content must keep the existing file's permissions.
    EXPECT_EQ(0640u, status.st_mode & 07777);
    // The listing also proves that replacing left no temporary files behind.
    EXPECT_EQ((std::vector<std::string>{"out/", "out/d/", "out/d/first.txt", "out/second.txt"}),
              tree(work.path));
}

// Damaged archives must fail with a message, keep the entries finished before the damage and leave
// no partial file of the broken one.
TEST(WxArchiveFormatExtractor, DamagedInputs)
{
    ScratchFolder archives;
    // broken.txt is 256 * 64 = 16384 bytes with all byte values in it, so its compressed data is
    // long enough to be altered in the middle.
    python_zip(archives / "good.zip",
               "[('before.txt', b'kept'), ('broken.txt', bytes(range(256)) * 64),"
               " ('after.txt', b'never')]");
    const std::string good = read_file(archives / "good.zip");
    // Zip keeps its central directory at the end, so this cut loses it. Whatever is still unpacked
    // has to come from reading the entries from the start.
    write_file(archives / "half.zip", good.substr(0, good.size() / 2));
    write_file(archives / "notzip.zip", "this is plain text, not an archive\n");
    // Corrupt the deflate data of broken.txt (its local header follows before.txt's).
    std::string corrupted = good;
    // The first match is the local header's name, because the central directory repeats the names
    // only after all data.
    const std::size_t at = corrupted.find("broken.txt");
    ASSERT_NE(std::string::npos, at);
    // at + 10 skips the ten letters of the name and reaches the data. The first 4 bytes stay
    // intact and the next 36 change, since XOR with a nonzero value alters each of them.
    for (std::size_t i = at + 10 + 4; i < at + 10 + 40; ++i)
        corrupted[i] = static_cast<char>(corrupted[i] ^ 0x5A);
    write_file(archives / "corrupt.zip", corrupted);

    // Info-ZIP agrees that these are damaged.
    for (const char* name : {"half.zip", "notzip.zip", "corrupt.zip"})
    {
        int status = 0;
        // -t tests the data and checksums without unpacking. The output is dropped and the exit
        // status alone decides.
        vindle_test::run_command("unzip -tq " + shell_quoted(archives / name) + " >/dev/null 2>&1",
                                 &status);
        EXPECT_NE(0, status) << name;
    }

    // missing.zip is not created anywhere. Its row still expects "out/", as the destination folder
    // exists even when the archive cannot be opened. The corrupt.zip row rules out both a partial
    // broken.txt and after.txt.
    const struct
    {
        const char* archive;
        const char* message;
        std::vector<std::string> tree;
    } cases[] = {
        {"missing.zip", "File system item not found", {"out/"}},
        {"notzip.zip", "The data format was not recognized", {"out/"}},
        {"half.zip", "The data format was not recognized", {"out/", "out/before.txt"}},
        {"corrupt.zip", "The data format was not recognized", {"out/", "out/before.txt"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.archive);
        ScratchFolder work;
        const SRun run = unpack(work, archives / c.archive, "-f folder");
        EXPECT_EQ(1, run.status);
        EXPECT_NE(std::string::npos, run.err.find(c.message)) << run.err;
        const std::vector<std::string> made = tree(work.path);
        // A cut archive may end before or inside the second entry's data.
        if (std::string(c.archive) == "half.zip")
        {
            // One or two paths are accepted here: "out/" alone, or with before.txt.
            EXPECT_LE(made.size(), 2u);
            EXPECT_EQ("out/", made.front());
        }
        else
        {
            EXPECT_EQ(c.tree, made);
        }
        // Where before.txt was unpacked, it must be complete. The rows that leave just "out/" have
        // nothing to read.
        if (made.size() > 1)
        {
            EXPECT_EQ("kept", read_file(work / "out/before.txt"));
        }
    }
}

// The extractor built with lower limits: each stops with 1003 at the entry named, removes
// that entry's partial file and keeps the earlier ones.
TEST(WxArchiveFormatExtractor, Limits)
{
    ScratchFolder archives;
    python_zip(archives / "three.zip",
               "[('one.txt', b'1' * 100), ('two.txt', b'2' * 100), ('three.txt', b'3' * 100)]");
    // A declared size rewritten smaller than what the entry inflates to.
    python_zip(archives / "liar.zip", "[('first.txt', b'f'), ('liar.txt', b'L' * 5000)]");
    // A local header is 30 bytes long and a central one 46, with the name right behind, so
    // stepping back from each match finds the header. The signature check confirms it, and the
    // uncompressed size (offset 22 or 24) becomes 10 in both places, while the data still inflates
    // to 5000 bytes.
    vindle_test::run("/usr/bin/python3 -c " +
                     shell_quoted("import struct, sys\n"
                                  "data = bytearray(open(sys.argv[1], 'rb').read())\n"
                                  "at = 0\n"
                                  "while True:\n"
                                  "    at = data.find(b'liar.txt', at + 1)\n"
                                  "    if at < 0: break\n"
                                  "    if data[at - 30:at - 26] == b'PK\\x03\\x04':\n"
                                  "        struct.pack_into('<I', data, at - 30 + 22, 10)\n"
                                  "    if data[at - 46:at - 42] == b'PK\\x01\\x02':\n"
                                  "        struct.pack_into('<I', data, at - 46 + 24, 10)\n"
                                  "open(sys.argv[1], 'wb').write(data)\n") +
                     " " + shell_quoted(archives / "liar.zip"));

    // With at most 2 entries the third one stops. With 250 bytes in total, one.txt and two.txt use
    // 200 and three.txt would reach 300. The last row keeps the default limits, so nothing but the
    // false declared size can stop it.
    const struct
    {
        const char* what;
        const char* archive;
        SZipUnpackLimits limits;
        const char* entry;
        std::vector<std::string> tree;
    } cases[] = {
        {"entries", "three.zip", {2, 1 << 20}, "three.txt", {"out/", "out/one.txt", "out/two.txt"}},
        {"total bytes", "three.zip", {100, 250}, "three.txt", {"out/", "out/one.txt", "out/two.txt"}},
        {"declared size", "liar.zip", {}, "liar.txt", {"out/", "out/first.txt"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScratchFolder work;
        WxArchiveFormatExtractor extractor(c.limits);
        const ZubDescriptiveError error(extractor.extract(utf8(archives / c.archive),
                                                          utf8(work / "out"), false,
                                                          EExtractorFormatFolder));
        EXPECT_EQ(1003, error.code());
        // The text is compared whole, so the error has to name the entry that went over the limit.
        EXPECT_EQ(std::string("unpacking limits exceeded at entry ") + c.entry,
                  vindle_test::bytes_of(error.get_full_text()));
        EXPECT_EQ(c.tree, tree(work.path));
    }
    const SZipUnpackLimits defaults;
    EXPECT_EQ(100000u, defaults.max_entries);
    // 4 GiB does not fit in 32 bits, so the shift is done on a 64-bit value.
    EXPECT_EQ(std::uint64_t(4) << 30, defaults.max_total_bytes);
}

// The same tree unpacked by us and by Info-ZIP's unzip is identical (diff -r).
TEST(WxArchiveFormatExtractor, AgreesWithInfoZip)
{
    ScratchFolder work;
    const std::filesystem::path src = work.path / "src";
    std::filesystem::create_directories(src / "nested/deeper");
    std::filesystem::create_directories(src / "empty folder");
    write_file((src / "nested/deeper/a file.txt").string(), "spaced name");
    write_file((src / "\xC3\xA9t\xC3\xA9.txt").string(), "accented name");
    write_file((src / "empty.txt").string(), "");
    // 10 MiB from a fixed formula: the same bytes on each run, yet not one repeated value. Index 1
    // gives 7919 >> 5 = 247, index 2 gives 494, which is 238 as a byte.
    std::string big(10 << 20, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>((i * 7919) >> 5);
    write_file((src / "nested/big.bin").string(), big);
    // The archive is written beside src, not in it, so it cannot contain itself.
    vindle_test::run("cd " + shell_quoted(src.string()) + " && zip -qr ../tree.zip .");
    const std::string listing = vindle_test::run("zipinfo -1 " + shell_quoted(work / "tree.zip"));
    // Makes sure the archive really holds the empty folder's entry; if it were left out, both
    // tools would skip it and the comparison would prove nothing.
    EXPECT_NE(std::string::npos, listing.find("empty folder/"));
    EXPECT_NE(std::string::npos, listing.find("nested/big.bin"));

    const SRun run = run_program(shell_quoted(k_program) + " tree.zip -o ours -f folder",
                                 work.path.string());
    ASSERT_EQ(0, run.status) << run.err;
    vindle_test::run("cd " + shell_quoted(work.path.string()) + " && unzip -q tree.zip -d theirs");
    // Starts at a failing value, so that a status that was not filled in does not pass for "no
    // differences".
    int status = -1;
    const std::string diff = vindle_test::run_command(
        "cd " + shell_quoted(work.path.string()) + " && diff -r ours theirs", &status);
    EXPECT_EQ(0, status) << diff;
    // diff follows links by default, while tree() marks them, so this also catches a link where
    // the other tool made a file.
    EXPECT_EQ(tree(work.path / "theirs"), tree(work.path / "ours"));
}
} // namespace
