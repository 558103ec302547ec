// Document types for the document framework's tests: fake definitions with the values of the
// real types (names, MIME patterns, recogniser orders), the text type's statistics tables, and
// a fixture that starts and ends each test with an empty registry.
#pragma once

#include "Zub/zublib/text/ZubMimeAnyFileRecognizer.h"
#include "Zub/zublib/text/ZubMimeFolderRecognizer.h"
#include "Zub/zublib/text/ZubMimeSimpleTextRecognizer.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/SZPVindleFileTypesOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vindle_test
{
inline ZubDescStr ascii_text(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

inline ZubMime::Recognizer* make_any_file()
{
    return new ZubMime::AnyFileRecognizer();
}
inline ZubMime::Recognizer* make_text()
{
    return new ZubMime::SimpleTextRecognizer();
}
inline ZubMime::Recognizer* make_folder()
{
    return new ZubMime::FolderRecognizer();
}

// Recognises by name: "image/png" for a name ending in ".png", nothing otherwise.
struct FakeImageRecognizer : ZubMime::Recognizer
{
    // A refusal returns 1111 and leaves confidence and mime as the caller passed them; both are
    // written only on a match, just before the 0 is returned.
    int recognize_name(const CZUBFileName& name, const ZubMime::SHints&, EConfidence& confidence,
                       ZubDescStr& mime) const override
    {
        const auto* bytes = reinterpret_cast<const char*>(name.get_data());
        // A name without data becomes the empty path, which the length test below refuses.
        const std::string path(bytes ? bytes : "", bytes ? name.get_byte_length() : 0);
        // The length test has to come first, since size() - 4 would wrap around for a shorter
        // path. For "a.png" the size is 5, so the four characters from position 1 are compared.
        // The comparison is case-sensitive: "a.PNG" is refused.
        if (path.size() < 4 || path.compare(path.size() - 4, 4, ".png") != 0)
            return 1111;
        confidence = Certain;
        mime = ascii_text("image/png");
        return 0;
    }
    // The stream is never read: the answer comes from the name in the hints, so content and name
    // recognition agree for the same name.
    int recognize_content(ZubByteStream&, const ZubMime::SHints& hints, EConfidence& confidence,
                          ZubDescStr& mime) const override
    {
        return recognize_name(hints.name, hints, confidence, mime);
    }
};
inline ZubMime::Recognizer* make_image()
{
    return new FakeImageRecognizer();
}

// Fields not set here keep the defaults of SDefinition, so callers add commands, statistics or
// flags to the returned value before they construct a type from it. The factory may be null, for a
// type that takes no part in recognition.
inline ZPVindleDocumentType::SDefinition
fake_definition(const char* name, std::uint32_t order,
                ZPVindleDocumentType::RecognizerFactory factory,
                const char* mime = "application/octet-stream")
{
    ZPVindleDocumentType::SDefinition definition;
    definition.name = ascii_text(name);
    definition.mime_pattern = ascii_text(mime);
    definition.recognizer_factory = factory;
    definition.recognizer_order = order;
    return definition;
}

// The five types, registered in start-up order.
struct FiveTypes
{
    // Members are constructed in declaration order, which makes binaries index 0 and folders index
    // 4 in the registry. The recogniser orders are deliberately different: 0, 100, 1000, 1000000
    // and 1000001 give folders, images, texts, binaries, equality-test.
    ZPVindleDocumentType binaries{fake_definition("binaries", 1000000, &make_any_file)};
    // The lambda runs in the initialiser because the constructor takes a finished definition, so
    // the flag must be set before the type exists. This type has the same default MIME pattern as
    // binaries.
    ZPVindleDocumentType equality_test{[]
                                       {
                                           auto d = fake_definition("equality-test", 1000001,
                                                                    &make_any_file);
                                           d.shown = false;
                                           return d;
                                       }()};
    ZPVindleDocumentType images{fake_definition("images", 100, &make_image, "image/*")};
    ZPVindleDocumentType texts{fake_definition("texts", 1000, &make_text, "text/*")};
    ZPVindleDocumentType folders{[]
                                 {
                                     auto d = fake_definition("folders", 0, &make_folder, "folder");
                                     d.no_file_types = true;
                                     return d;
                                 }()};
};

// Refuses every activity for good and counts the questions.
struct RefusingType : ZPVindleDocumentType
{
    using ZPVindleDocumentType::ZPVindleDocumentType;
    // Mutable because accepts_activity is const but still has to count its calls.
    mutable int asked = 0;
    bool accepts_activity(bool, const SMergeDocumentActivity&, const SZPVindleAllDocumentsOptions*,
                          bool& refuse_for_good) const override
    {
        ++asked;
        // Set together with the false result, this lets try_accept tell a lasting refusal from a
        // refusal of one activity.
        refuse_for_good = true;
        return false;
    }
};

// sizeof(text) - 1 is the length without the terminating zero, so "" gives 0. That holds for
// string literals only; a pointer would give the size of the pointer.
#define ZPV_TEST_MEMBER(id, alias, text)                                                           \
    {                                                                                              \
        id, alias, text, sizeof(text) - 1, ZubEnc::us_ascii, ZubDataSetProfile::TYPE_INT32         \
    }
// The text type's extra per-pair statistics members.
inline ZubDataSetProfile::SMemberTable text_base_statistics()
{
    // Static because the returned table points at these rows, which must outlive the call.
    static const ZubDataSetProfile::SMemberTableEntry members[] = {
        ZPV_TEST_MEMBER(1000, -1, "granularity[@type='files-text']/@changed"),
        ZPV_TEST_MEMBER(1030, -1, "granularity[@type='blocks']/@changed"),
        ZPV_TEST_MEMBER(1031, -1, "granularity[@type='blocks']/@inserted"),
        ZPV_TEST_MEMBER(1032, -1, "granularity[@type='blocks']/@deleted"),
        ZPV_TEST_MEMBER(1033, -1, "granularity[@type='blocks']/@unchanged"),
        ZPV_TEST_MEMBER(1034, -1, "granularity[@type='blocks']/@ignored"),
        ZPV_TEST_MEMBER(1036, -1, "granularity[@type='lines']/@changed"),
        ZPV_TEST_MEMBER(1037, -1, "granularity[@type='lines']/@inserted"),
        ZPV_TEST_MEMBER(1038, -1, "granularity[@type='lines']/@deleted"),
        ZPV_TEST_MEMBER(1039, -1, "granularity[@type='lines']/@unchanged"),
        ZPV_TEST_MEMBER(1040, -1, "granularity[@type='lines']/@ignored"),
        ZPV_TEST_MEMBER(9900, -1, ""),
    };
    // The count is written by hand and has to follow the rows above.
    return {members, 12};
}
// The text type's extra whole-document statistics members.
inline ZubDataSetProfile::SMemberTable text_document_statistics()
{
    // The second row's alias is 1035, the id of the row before it; the rows of the other table
    // have -1 there.
    static const ZubDataSetProfile::SMemberTableEntry members[] = {
        ZPV_TEST_MEMBER(1035, -1, "granularity[@type='blocks']/@conflict"),
        ZPV_TEST_MEMBER(9901, 1035, ""),
    };
    return {members, 2};
}
#undef ZPV_TEST_MEMBER

// File types at positions 0, 1, ...: "patterns|document type", an empty text for no file type.
inline void fill_file_types(SZPVindleAllDocumentsOptions& options,
                            const std::vector<const char*>& rows)
{
    // A reference, so the rows go straight into the caller's options and replace whatever file
    // types were there.
    ZPConfig& file_types = options.shared_options_cache.file_types_options;
    file_types.clear();
    for (std::size_t n = 0; n < rows.size(); ++n)
    {
        const std::string row = rows[n];
        // A skipped row still uses up its number: "a|t", "", "b|t" fills the members "0" and "2"
        // and leaves position 1 empty.
        if (row.empty())
            continue;
        // A row that isn't empty needs its bar, as both texts are cut at this position:
        // "*.c|texts" gives the patterns "*.c" and the type name "texts".
        const std::size_t bar = row.find('|');
        auto* file_type = new SZPVindleFileTypesOptions;
        file_type->patterns = ascii_text(row.substr(0, bar).c_str());
        file_type->document_type_id = ascii_text(row.substr(bar + 1).c_str());
        // The member name is the position as decimal text, and the new object is handed over here;
        // nothing in this function deletes it.
        file_types.set_member(ascii_text(std::to_string(n).c_str()), file_type);
    }
}

// Each test starts and ends with an empty registry.
struct DocumentTypeRegistry : testing::Test
{
    // Drops types registered before this test, so that indexes start at 0 again and the recogniser
    // lists are built afresh.
    DocumentTypeRegistry() { ZPVindleDocumentType::release_registry(); }
    // Runs after the test body has returned, when the types declared there as local variables are
    // already destroyed.
    ~DocumentTypeRegistry() override { ZPVindleDocumentType::release_registry(); }
};
} // namespace vindle_test
