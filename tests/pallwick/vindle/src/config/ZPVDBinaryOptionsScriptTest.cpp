// The binary options seen from scripts: the comparison members with the ignored roles as an
// Array, the three display members scripts reach, the file type's signature, fields and
// script, a field's members, and a signature written in place being compiled again.
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "pallwick/vindle/src/config/ZPVDBinaryOptions.h"
#include "pallwick/vindle/src/document/SSourceCachedInformation.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"
#include "tests/pallwick/common/src/config/ConfigScriptHost.h"
#include "tests/support/TempFile.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using vindle_test::str;
using vindle_test::u8;

namespace
{
// Copies the list front to back into a vector, so a test can compare all of it with one EXPECT_EQ.
// Order and count are checked together, and gtest prints both sides on a mismatch.
std::vector<std::string> texts_of(const CZUBList<ZubDescStr>& list)
{
    std::vector<std::string> texts;
    for (auto it = list.Begin(); it != list.End(); ++it)
        texts.push_back(str(*it));
    return texts;
}
} // namespace

// Script and C++ work on the same object here: values set in C++ are read by script, then values
// set by script are read back from the C++ members.
TEST(VindleConfigurationScriptBinaryOptions, ComparisonAndDisplayMembers)
{
    vindle_test::ConfigScriptHost host;
    ZubSmartPtr<ZPVDBinaryDiffOptions> options(new ZPVDBinaryDiffOptions());
    // One role is put in from C++ before the script runs, which is why the first script reads
    // "stamp" at index 0 and a length of 1.
    options->comparison.fields_to_ignore.AddTail(u8("stamp"));
    host.set("o", options.pointer());
    // Each out call gives one line of the expected text, in call order. The last two lines are
    // "undefined" because those display members exist on the C++ object but have no script name.
    EXPECT_EQ("true\n16384\n4\nstamp\n1\n16\ntrue\ntrue\nundefined\nundefined\n",
              host.lines("out(o['comparison.resync_after_change']);\n"
                         "out(o['comparison.max_resync_distance']);\n"
                         "out(o['comparison.minimal_match']);\n"
                         "out(o['comparison.fields_to_ignore'][0]);\n"
                         "out(o['comparison.fields_to_ignore'].length);\n"
                         "out(o['display.offsets_base']); out(o['display.show_offsets']);\n"
                         "out(o['display.show_right_column']);\n"
                         // Display members scripts do not reach.
                         "out(o['display.bytes_per_line']); out(o['display.columns_fit_algo']);\n"));

    // Assigning an Array replaces the whole list, so the "stamp" held before is not kept in front
    // of the new roles. The number 3 is stored as the text "3", which the C++ check below shows as
    // the third entry.
    EXPECT_EQ("header,stamp,3\n",
              host.lines("o['comparison.resync_after_change'] = false;\n"
                         "o['comparison.max_resync_distance'] = 1024;\n"
                         "o['comparison.minimal_match'] = 8;\n"
                         "o['comparison.fields_to_ignore'] = ['header', 'stamp', 3];\n"
                         "o['display.offsets_base'] = 10; o['display.show_offsets'] = false;\n"
                         "out(o['comparison.fields_to_ignore'].join(','));\n"));
    EXPECT_FALSE(options->comparison.resync_after_change);
    EXPECT_EQ(1024u, options->comparison.max_resync_distance);
    EXPECT_EQ(8u, options->comparison.minimal_match);
    EXPECT_EQ((std::vector<std::string>{"header", "stamp", "3"}),
              texts_of(options->comparison.fields_to_ignore));
    EXPECT_EQ(10u, options->display.offsets_base);
    EXPECT_FALSE(options->display.show_offsets);

    // Not an Array: TypeError, the roles unchanged; the Array read is a copy.
    EXPECT_EQ("TypeError\n3\n",
              host.lines("out(tryname(function(){ o['comparison.fields_to_ignore'] = 7; }));\n"
                         "o['comparison.fields_to_ignore'].push('more');\n"
                         "out(o['comparison.fields_to_ignore'].length);\n"));
    // Still three: the refused assignment of 7 did not empty the list, and push only grew the
    // Array handed to the script. A script that wants to add a role has to assign a whole Array
    // back.
    EXPECT_EQ(3u, options->comparison.fields_to_ignore.Count());
    EXPECT_EQ("", host.lines("o['comparison.fields_to_ignore'] = [];\n"));
    EXPECT_EQ(0u, options->comparison.fields_to_ignore.Count());
}

TEST(VindleConfigurationScriptBinaryOptions, FileTypeAndFieldMembers)
{
    vindle_test::ConfigScriptHost host;
    ZubSmartPtr<ZPVDBinaryFileTypeOptions> type(new ZPVDBinaryFileTypeOptions());
    ZubSmartPtr<ZPVDBinaryFileTypeOptions::SField> field(new ZPVDBinaryFileTypeOptions::SField());
    host.set("t", type.pointer());
    host.set("f", field.pointer());
    // The new mask and signature are empty texts, so each prints as an empty line between the 1
    // and "object".
    EXPECT_EQ("0\n1\n\n\nobject\n0\n",
              host.lines("out(t['signature.start']); out(t['signature.end']);\n"
                         "out(t['signature.mask']); out(t['signature.signature']);\n"
                         "out(typeof t.fields); out(t.fields.length);\n"));
    // The script only assigns and calls out nowhere, so an empty result also shows that none of
    // the assignments reported anything.
    EXPECT_EQ("", host.lines("t['signature.start'] = 2; t['signature.end'] = 3;\n"
                             "t['signature.mask'] = 'FFFF'; t['signature.signature'] = '4D5A';\n"
                             "t.dynamic_fields_script = 'return;';\n"
                             "f.name = 'Magic'; f.role = 'magic'; f.start = 2; f.length = 2;\n"
                             "f.dynamic = true;\n"));
    EXPECT_EQ(2u, type->signature.start);
    EXPECT_EQ(3u, type->signature.end);
    EXPECT_EQ("FFFF", str(type->signature.mask));
    EXPECT_EQ("4D5A", str(type->signature.signature));
    EXPECT_EQ("return;", str(type->dynamic_fields_script));
    EXPECT_EQ("Magic", str(field->name));
    EXPECT_EQ("magic", str(field->role));
    EXPECT_EQ(2u, field->start);
    EXPECT_EQ(2u, field->length);
    EXPECT_TRUE(field->dynamic);
    // The field f was never put into t.fields, so the 5 does not come from it. It equals the
    // signature's end, 3, plus the two bytes of the pattern 4D5A.
    EXPECT_EQ(5u, type->get_binary_header_maximal_length());

    // Fields reached through the file type are its own configuration.
    type->fields.set_member(u8("0"), new ZPVDBinaryFileTypeOptions::SField());
    // The member set as "0" is what the script reaches as t.fields[0]. The first length is the
    // number of fields, 1; the second is the new field's own length member, 0.
    EXPECT_EQ("1\n0\n", host.lines("out(t.fields.length); t.fields[0].start = 9;\n"
                                   "out(t.fields[0].length);\n"));
    // get_member yields the general configuration type, so the cast is needed to read start. It is
    // correct only because the member stored above is an SField.
    EXPECT_EQ(9u, static_cast<ZPVDBinaryFileTypeOptions::SField*>(
                      type->fields.get_member(u8("0"), false).pointer())
                      ->start);
}

// A signature a script writes in place after a test has compiled it: the next test uses it.
TEST(VindleConfigurationScriptBinaryOptions, SignatureWrittenInPlaceIsCompiledAgain)
{
    // The description is declared before the source that points at it, so it is destroyed after
    // it. Keep that order when adding locals.
    vindle_test::TempDir dir;
    const std::string path = dir.path + "/f.bin";
    // In hexadecimal the three bytes are 4D 5A 90. The test turns on the first two.
    vindle_test::write_file(path, "MZ\x90");
    SSourceDescription description;
    description.url = ZPUrlPtr(new IZPFileSystemDCUrl(u8(path.c_str())));
    SSourceCachedInformation source;
    source.description = &description;
    ZubSmartPtr<IZPDCFileStream> stream;
    // ASSERT rather than EXPECT: the checks below read the file through this source and mean
    // nothing if it could not be opened.
    ASSERT_EQ(0, source.open_url_stream(source.get_effective_url(), stream, nullptr, nullptr,
                                        nullptr, 545)
                     .code());

    vindle_test::ConfigScriptHost host;
    ZubSmartPtr<ZPVDBinaryFileTypeOptions> type(new ZPVDBinaryFileTypeOptions());
    type->signature.signature = u8("7F45");
    type->signature.mask = u8("FFFF");
    // This call has to come before the script's write. It makes the type work with 7F45 once, so
    // there is an earlier compiled pattern that the later calls must not go on using.
    EXPECT_FALSE(type->matches_constraints(source));
    host.set("t", type.pointer());
    EXPECT_EQ("", host.lines("t['signature.signature'] = '4D5A';\n"));
    EXPECT_TRUE(type->matches_constraints(source));
    // Only the mask changes this time, so a write to it must count as well as a write to the
    // signature. Three mask bytes now stand against the two pattern bytes of 4D5A.
    EXPECT_EQ("", host.lines("t['signature.mask'] = 'FFFFFF';\n"));
    EXPECT_FALSE(type->matches_constraints(source)); // a mask longer than the pattern
}
