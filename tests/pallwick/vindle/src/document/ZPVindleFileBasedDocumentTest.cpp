// The file-based document base over a small concrete document: reloading changed sides (with
// real files changed by touch and removed), the save offer, applying options sets and their
// events, the options-change warning; its class record.
#include "pallwick/vindle/src/document/ZPVindleFileBasedDocument.h"

#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "tests/pallwick/vindle/src/document/ZPVindleDocumentKindStubs.h"
#include "tests/pallwick/vindle/src/document/ZPVindleDocumentTestSupport.h"
#include "tests/support/TempFile.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{
using doc_test::EventRecorder;
using doc_test::RecordingCoordinator;
using doc_test::u8;

// Records every call of the base; options sets "need a new comparison" when their preferred
// names differ.
class FileDocument : public ZPVindleDocumentKindStubs<ZPVindleFileBasedDocument>
{
public:
    // The cache entries point into this object's options, so it must not be replaced while the
    // caches are in use. Tests change its contents instead. Declared first, it is destroyed after
    // the caches.
    ZubSmartPtr<SFullDocOptions> full{new SFullDocOptions()};
    ZPSourcesCache caches;
    std::vector<std::string> calls;
    // Answers is_source_loaded by role: 0 and 1 count as loaded, 2 and 3 do not, without any file
    // being read.
    bool loaded[kRoleCount] = {true, true, false, false};
    // Roles whose file "changed"; null: the base's check on the real files.
    const std::vector<int>* changed_roles = nullptr;
    // Handed back by save_on_close as its error. 0 lets a refresh go on, while a nonzero code such
    // as 1004 makes it stop and return that code.
    int save_offer_code = 0;

    explicit FileDocument(std::int32_t gui = gui_type_merge2)
    {
        full->options.gui_type = gui;
        full->alldocs_options = new SZPVindleAllDocumentsOptions();
        caches.allocate(4);
        // Each cache entry gets the address of the source description inside the options, not a
        // copy, so a URL written into those options later is what the entry sees. The entries must
        // be allocated before they can be indexed.
        for (std::int32_t role = 0; role < 4; ++role)
            caches[role].description = &full->options.get_source_w(role);
    }
    // Called in this destructor because the members and overrides of this class still exist here.
    // Once the base's destructor runs, virtual calls no longer reach them.
    ~FileDocument() override { kill_before_destruction(); }

    // ---- The kind's operations ---------------------------------------------------------
    void unload_input_files() override { calls.push_back("unload_input_files"); }
    void full_reset_document_state() override { calls.push_back("reset"); }
    // The flag goes into the log, so a test can expect "compute true". Overriding this one
    // overload hides the base's others of the same name, hence the using line after it.
    ZubError compute_differences(NQUserInterface*, bool flag) override
    {
        calls.push_back(std::string("compute ") + (flag ? "true" : "false"));
        return 0;
    }
    using ZPVindleFileBasedDocument::compute_differences;
    // Gives the tests a single switch between the two paths: a changed preferred_name asks for a
    // new comparison, and a change of anything else, such as the legend, does not.
    bool involves_new_differentiation(const SZPVindleAllDocumentsOptions& a,
                                      const SZPVindleAllDocumentsOptions& b) const override
    {
        return a.preferred_name.compare(b.preferred_name) != 0;
    }
    bool is_source_loaded(std::int32_t role) const override { return loaded[role]; }
    void empty_content(std::int32_t role) override
    {
        calls.push_back("empty " + std::to_string(role));
    }
    // The question is logged before either path is taken, so "asked 1" appears for real files too.
    // With a list, only membership counts: for {0, 1} role 1 is modified and role 2 is not, and
    // the cache is left alone.
    ZubError is_side_modified_on_disk(std::int32_t role, SSourceCachedInformation& cache,
                                      bool side_loaded, bool result_role, NQUserInterface* ui,
                                      bool& modified) override
    {
        calls.push_back("asked " + std::to_string(role));
        if (!changed_roles)
            return ZPVindleFileBasedDocument::is_side_modified_on_disk(role, cache, side_loaded,
                                                                       result_role, ui, modified);
        modified = false;
        for (int r : *changed_roles)
            modified = modified || r == role;
        return 0;
    }
    ZubError save_on_close(SNQUserSettings*, NQUserInterface*, bool content_only) override
    {
        calls.push_back(std::string("save offer") + (content_only ? " keep open" : ""));
        return save_offer_code;
    }
    ZubError load(NQUserInterface*) override
    {
        calls.push_back("load");
        return 0;
    }
    bool is_loaded() const override { return true; }

    using ZPVindleFileBasedDocument::apply_alldocs_options;
    using ZPVindleFileBasedDocument::find_modified_sides;
    using ZPVindleFileBasedDocument::is_side_modified_on_disk;

    // ---- Options and caches --------------------------------------------------------------
    const ZubSmartPtr<SFullDocOptions>& get_full_document_options() const override { return full; }
    // The method is const but must hand out a writable cache, hence the cast. The document keeps
    // ownership, so callers must not delete the pointer.
    ZPSourcesCache* get_sources_cache() const override
    {
        return const_cast<ZPSourcesCache*>(&caches);
    }
};

std::string joined(const std::vector<std::string>& calls)
{
    std::string out;
    for (const std::string& call : calls)
        out += (out.empty() ? "" : ", ") + call;
    return out;
}

ZPUrlPtr url_of(const std::string& path)
{
    return ZPUrlPtr(new IZPFileSystemDCUrl(u8(path.c_str())));
}

// Decodes the wait status, so a command that exits with 1 gives 1 rather than the raw value. A
// command ended by a signal gives -1, which also fails a check for 0.
int run(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ZPVindleFileBasedDocument, RefreshOfEverySideReloadsChangedOrNot)
{
    FileDocument document;
    const std::vector<int> none;
    // The empty list says that no side changed. The log still shows every role emptied and no
    // "asked" entry, so with false as the first argument refresh does not consult the disk check.
    document.changed_roles = &none;
    // Set by hand so that the refresh has something to clear; otherwise the last expectation could
    // pass on an untouched cache.
    document.caches[0].converted = true;
    ASSERT_EQ(0, document.refresh(false, 5, nullptr).code());
    EXPECT_EQ("save offer keep open, empty 0, empty 1, empty 2, empty 3, reset, load",
              joined(document.calls));
    EXPECT_FALSE(document.caches[0].converted); // converters run again
}

TEST(ZPVindleFileBasedDocument, RefreshOfChangedSides)
{
    struct Row
    {
        const char* what;
        std::int32_t role;
        std::vector<int> changed;
        const char* calls;
    };
    // Role 5 asks about all four sides, and a single role asks about that side only. In the second
    // row both 0 and 1 changed, but only 1 is asked and so only 1 is emptied. With nothing changed
    // the log ends after the questions: no save offer, no reset and no load.
    const Row rows[] = {
        {"nothing changed", 5, {}, "asked 0, asked 1, asked 2, asked 3"},
        {"role 1 only asks role 1",
         1,
         {0, 1},
         "asked 1, save offer keep open, empty 1, reset, load"},
        {"one side of all",
         5,
         {2},
         "asked 0, asked 1, asked 2, asked 3, save offer keep open, empty 2, reset, load"},
    };
    for (const Row& row : rows)
    {
        FileDocument document;
        // The document keeps only a pointer to the row's list. That holds because rows outlives
        // the document, which is made anew for each row so that its log starts empty.
        document.changed_roles = &row.changed;
        EXPECT_EQ(0, document.refresh(true, row.role, nullptr).code()) << row.what;
        EXPECT_EQ(row.calls, joined(document.calls)) << row.what;
    }
}

TEST(ZPVindleFileBasedDocument, RefusedSaveOfferStopsBeforeUnloading)
{
    FileDocument document;
    // The code must come back from refresh unchanged, and the log must end at the offer. Emptying
    // a side before the answer would lose contents the user may still want to save.
    document.save_offer_code = 1004;
    EXPECT_EQ(1004, document.refresh(false, 5, nullptr).code());
    EXPECT_EQ("save offer keep open", joined(document.calls));
}

TEST(ZPVindleFileBasedDocument, ChangesOnDiskOfRealFiles)
{
    vindle_test::TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string left = dir.path + "/left.txt";
    const std::string right = dir.path + "/right.txt";
    vindle_test::write_file(left, "left\n");
    vindle_test::write_file(right, "right\n");
    // Both files get the same fixed time, so the later touch moves the right one by exactly 100
    // seconds. The result then does not depend on the clock or on how finely the file system
    // stores times.
    ASSERT_EQ(0, run("touch -d @1700000000 '" + left + "' '" + right + "'"));

    // changed_roles stays null here, so each question goes through to the base's check of the
    // files themselves.
    FileDocument document;
    document.get_document_options_w().get_source_w(0).url = url_of(left);
    document.get_document_options_w().get_source_w(1).url = url_of(right);
    bool modified[4];
    bool any = false;
    // The first look records what it sees.
    ASSERT_EQ(0, document.find_modified_sides(true, 5, nullptr, modified, any).code());
    ASSERT_EQ(0, document.find_modified_sides(true, 5, nullptr, modified, any).code());
    EXPECT_FALSE(any);

    ASSERT_EQ(0, run("touch -d @1700000100 '" + right + "'"));
    // Only the right file was touched, so one changed side is enough to set any, while the array
    // tells which side it was.
    ASSERT_EQ(0, document.find_modified_sides(true, 5, nullptr, modified, any).code());
    EXPECT_TRUE(any);
    EXPECT_FALSE(modified[0]);
    EXPECT_TRUE(modified[1]);

    ASSERT_EQ(0, run("rm '" + left + "'"));
    // Role 0 limits the look to the left side. The entry for role 1 was true after the previous
    // call and must read false now, so the call also resets the entries of sides it does not ask
    // about.
    ASSERT_EQ(0, document.find_modified_sides(true, 0, nullptr, modified, any).code());
    EXPECT_TRUE(modified[0]); // a vanished file counts as changed
    EXPECT_FALSE(modified[1]);
}

TEST(ZPVindleFileBasedDocument, ApplyingOptionsSets)
{
    FileDocument document;
    document.full->alldocs_options->preferred_name = u8("first");
    RecordingCoordinator coordinator;
    document.register_coordinator(&coordinator);
    EventRecorder events;
    document.chain_watcher(&events.watcher, &document);

    // Equal: nothing happens.
    SZPVindleAllDocumentsOptions same(*document.full->alldocs_options);
    EXPECT_EQ(0, document.apply_alldocs_options(same, nullptr, true, false, false).code());
    EXPECT_TRUE(document.calls.empty());
    EXPECT_TRUE(events.events.empty());

    // Display only: nothing computed, 2008 then 2006.
    SZPVindleAllDocumentsOptions display(same);
    // Only the legend is flipped. The sets are then unequal, but preferred_name is the same, so
    // involves_new_differentiation returns false and neither reset nor compute is logged.
    display.reports_options.legend = !display.reports_options.legend;
    EXPECT_EQ(0, document.apply_alldocs_options(display, nullptr, true, false, false).code());
    EXPECT_TRUE(document.calls.empty());
    EXPECT_EQ((std::vector<std::string>{"2008", "2006 010"}), events.events);
    EXPECT_EQ(display.reports_options.legend,
              document.full->alldocs_options->reports_options.legend);

    // A new comparison with the same loading filters: computed again.
    events.events.clear();
    // Copied from the set just applied, so the name is the only difference. The call log needs no
    // clearing, as the two earlier applications recorded nothing.
    SZPVindleAllDocumentsOptions renamed(display);
    renamed.preferred_name = u8("second");
    EXPECT_EQ(0, document.apply_alldocs_options(renamed, nullptr, true, false, false).code());
    EXPECT_EQ("reset, compute true", joined(document.calls));
    EXPECT_EQ((std::vector<std::string>{"2008", "2006 010"}), events.events);

    // Other loading filters: the inputs unloaded, loaded again, the coordinators told.
    document.calls.clear();
    coordinator.calls.clear();
    SZPVindleAllDocumentsOptions filtered(renamed);
    filtered.preferred_name = u8("third");
    filtered.shared_options_cache.filters.ensure_xml_filters();
    // Guards the setup: if the added XML filters did not count as a difference in loading, the
    // document would take the recompute path and the expectations below would test the wrong
    // thing.
    ASSERT_TRUE(filtered.shared_options_cache.filters.loading_filters_differ(
        renamed.shared_options_cache.filters));
    EXPECT_EQ(0, document.apply_alldocs_options(filtered, nullptr, true, false, false).code());
    EXPECT_EQ("reset, unload_input_files, load", joined(document.calls));
    EXPECT_EQ((std::vector<std::string>{"after_load"}), coordinator.calls);
    EXPECT_TRUE(document.full->alldocs_options->equals(filtered));

    // Without the reload flag the inputs stay unloaded.
    document.calls.clear();
    // Built from renamed, which lacks the XML filters the document now holds, so the loading
    // filters differ once more. The third argument is false this time, and the log ends after the
    // unloading with no "load".
    SZPVindleAllDocumentsOptions unfiltered(renamed);
    unfiltered.preferred_name = u8("fourth");
    EXPECT_EQ(0, document.apply_alldocs_options(unfiltered, nullptr, false, false, false).code());
    EXPECT_EQ("reset, unload_input_files", joined(document.calls));
    // The coordinator is declared after the document and so is destroyed before it. Without this
    // call the document would be left with a pointer to a dead object.
    document.unregister_coordinator(&coordinator);
}

TEST(ZPVindleFileBasedDocument, OptionsChangeLosses)
{
    SZPVindleAllDocumentsOptions other;
    other.preferred_name = u8("other");
    struct Row
    {
        const char* what;
        std::int32_t gui;
        bool modified;
        const char* name; // of the new set
        bool losses;
        const char* description;
    };
    // The "?" is a marker: where it survives, the description was not written. The last row
    // returns false yet fills in the description, so callers must go by the return value and not
    // by whether there is a text.
    const Row rows[] = {
        {"read-only", gui_type_diff2, true, "other", false, "?"},
        {"nothing to save", gui_type_merge2, false, "other", false, "?"},
        {"new comparison", gui_type_merge2, true, "other", true, "resolutions actions"},
        {"same comparison", gui_type_merge2, true, "", false, "resolutions actions"},
    };
    for (const Row& row : rows)
    {
        FileDocument document(row.gui);
        document.set_modified_state(row.modified, 2);
        SZPVindleAllDocumentsOptions next;
        next.preferred_name = u8(row.name);
        ZubDescStr description = u8("?");
        EXPECT_EQ(row.losses, document.get_options_change_losses(next, false, description))
            << row.what;
        EXPECT_EQ(row.description, doc_test::str(description)) << row.what;
    }
}

TEST(ZPVindleFileBasedDocument, ClassRecord)
{
    const wxClassInfo* info = wxClassInfo::FindClass("ZPVindleFileBasedDocument");
    ASSERT_NE(nullptr, info);
    // In wxWidgets a class is dynamic when its record can create objects by name. This one is only
    // a base for concrete documents, so its record is there for type queries and offers no
    // creation.
    EXPECT_FALSE(info->IsDynamic());
    EXPECT_STREQ(L"ZPVindleDocument", info->GetBaseClassName1());
}
} // namespace
