// The document base: counts, watched URLs, completeness, unsupported operations, the
// single-source document and its identification, memory streams.
#include "pallwick/vindle/src/document/ZPBaseDocument.h"

#include "pallwick/common/src/vfs/ZPSpecialFsPlugin.h"
#include "pallwick/vindle/src/document/ZPVDDocumentEvents.h"
#include "tests/pallwick/vindle/src/document/ZPVDDocumentTestSupport.h"
#include "tests/pallwick/vindle/src/document/ZPVDTestDocument.h"

#include <gtest/gtest.h>

using namespace vindle_test;

namespace
{
// A memory file system that watches: one token per watch_item call, failing for paths
// listed in `refused`.
class WatchingFileSystem : public MemoryFileSystem
{
public:
    // The token is the watch: it lives as long as someone holds it, and its destructor is what
    // records the end. A test can so read from `ended` which watches were given up, and in what
    // order.
    class Token : public KeepAlive
    {
    public:
        // `ended` is borrowed, not owned: it points into the file system that made the token, so
        // that file system must outlive its tokens.
        explicit Token(std::vector<std::string>* ended, std::string path)
            : m_ended(ended), m_path(std::move(path))
        {
        }
        ~Token() override { m_ended->push_back(m_path); }
        void detach() override {}

    private:
        std::vector<std::string>* m_ended;
        std::string m_path;
    };

    std::vector<std::string> watched;
    std::vector<std::string> ended;
    std::vector<std::string> refused;

    // The path is recorded before the answer is decided, so `watched` counts refused requests too.
    // A refusal, also given for a null queue, leaves `keep_alive` as it was and returns 1091.
    int watch_item(const ZPUrlPtr& url, const ZubSmartPtr<MetadataEventQueue>& queue,
                   ERecursivity, ZubSmartPtr<KeepAlive>& keep_alive, void*) override
    {
        const std::string path = str8(url->get_path());
        watched.push_back(path);
        if (!queue || std::find(refused.begin(), refused.end(), path) != refused.end())
            return 1091;
        keep_alive = new Token(&ended, path);
        return 0;
    }
};

// Counts the notifications of destruction, so that a test can tell a deleted object from one that
// merely lost a reference.
class Destroyed : public IZubWatcher
{
public:
    int count = 0;
    void vw_destroyed(ZubWatcherBase*) override { ++count; }
};

// The single-source document's operations that the base leaves open.
class TestBaseDocument : public ZPCountedDocument<ZPBaseDocument>
{
public:
    // Called from the most derived destructor, while the object is still a TestBaseDocument:
    // virtual calls made from here still reach the overrides below, which they would no longer do
    // from a base's destructor.
    ~TestBaseDocument() override { kill_before_destruction(); }
    ZubError get_content_stream(NQUserInterface*, ZubSmartPtr<IZPDCFileStream>&) override
    {
        return ZubError(1091);
    }
    ZubError reload(NQUserInterface*) override { return ZubError(); }
    bool is_loaded() const override { return true; }
    bool is_loaded_without_error() const override { return true; }
    void mark_as_saved() override {}
    const ZPVindleDocumentType* get_document_type() const override { return nullptr; }
    // Hands out the address of the document's own cache rather than a copy, so the caller can
    // compare addresses. The null type says that nothing was resolved.
    const ZPVindleDocumentType* resolve_document_type(const IZPConfigurationObject*,
                                                      NQUserInterface*,
                                                      CZUBList<SSourceCachedInformation*>& caches)
        override
    {
        caches.AddTail(&get_source_cache());
        return nullptr;
    }
    ZubError serialize_output(ZubByteStreamIter&, std::int32_t, const STargetDescription&,
                              std::int32_t, NQUserInterface*, ZPVindleDocumentExportOptions*,
                              SNQUserSettings*, int) override
    {
        return ZubError();
    }
    // Overwrites whatever the caller's error held, so a stale error cannot survive an answer of
    // true.
    bool get_completeness_error(ZubDescriptiveError& error, CompletenessFilter) override
    {
        error = ZubDescriptiveError();
        return true;
    }
    ZubError load(NQUserInterface*) override { return ZubError(); }
    bool must_be_saved() const override { return false; }
    void set_modified_state(bool, int) override {}
    ZubError get_output_targets(bool, std::int32_t, CZUBList<STargetDescription>&,
                                ZPVindleDocumentExportOptions*) override
    {
        return ZubError();
    }
    ZubError prepare_load_or_save(bool, int, std::int32_t, SNQUserSettings*, NQUserInterface*,
                                  std::int32_t&, ZPVindleDocumentExportOptions*, bool&) override
    {
        return ZubError();
    }
    // The result is emptied, not left alone: a caller passing a filled pointer gets null back
    // together with success.
    ZubError find_document_for_format(bool, std::int32_t, SNQUserSettings*, NQUserInterface*,
                                      ZPVindleDocumentExportOptions*,
                                      ZubSmartPtr<ZPVDDocument>& document) override
    {
        document.empty();
        return ZubError();
    }
    ZubDescStr get_output_display_name(bool, std::int32_t) const override { return {}; }
};
} // namespace

TEST(ZPVDDocumentBase, LastReleaseDeletes)
{
    Destroyed destroyed;
    ZubWatcher<ZPVDDocument> watcher(&destroyed);
    // On the heap and held by a plain pointer, because the last release deletes the object. A
    // document on the stack could not be used here.
    auto* document = new ZPVDTestDocument();
    watcher.set_watched_object(document);
    document->add_ref();
    document->add_ref();
    EXPECT_EQ(2, document->get_ref_count());
    // The answer of release tells whether this call deleted the object: from 2 to 1 it is false,
    // from 1 to 0 it is true.
    EXPECT_FALSE(document->release());
    EXPECT_EQ(0, destroyed.count);
    // From here on `document` dangles, so the remaining checks look at the watcher and its counter
    // instead.
    EXPECT_TRUE(document->release());
    EXPECT_EQ(1, destroyed.count);
    EXPECT_FALSE(watcher.is_chained());
}

TEST(ZPVDDocumentBase, WatchedUrlsKeepTheirTokens)
{
    // Declared before the document and so destroyed after it: tokens still held by the document
    // write their end into this object's `ended` list.
    ZubSmartPtr<WatchingFileSystem> fs(new WatchingFileSystem());
    // Each call makes a new MemoryUrl, so two URLs for "/a" are different objects and can match
    // only by value, never by address.
    auto url = [&](const char* path) { return ZPUrlPtr(new MemoryUrl(fs.pointer(), path)); };
    ZPVDTestDocument document;
    EXPECT_FALSE(document.get_watch_queue());
    document.watched.AddTail(url("/a"));
    document.watched.AddTail(url("/b"));
    document.watched.AddTail(url("/refused"));
    fs->refused.push_back("/refused");
    document.update_watched_urls();
    EXPECT_TRUE(document.get_watch_queue());
    EXPECT_EQ((std::vector<std::string>{"/a", "/b", "/refused"}), fs->watched);
    // Three were asked and one was refused without a token, which leaves 3 - 1 = 2 watched URLs.
    EXPECT_EQ(2, document.get_watched_url_count());

    // Equal URLs (new objects) keep their tokens; only the refused one is asked again.
    document.watched.Empty();
    document.watched.AddTail(url("/a"));
    document.watched.AddTail(url("/b"));
    // The new list no longer holds "/refused", and "/a" and "/b" still have tokens, so this update
    // has nothing to ask: `watched` stays at its three entries.
    document.update_watched_urls();
    EXPECT_EQ((std::vector<std::string>{"/a", "/b", "/refused", }), fs->watched);
    EXPECT_TRUE(fs->ended.empty());

    // A dropped URL loses its token, which ends its watch.
    document.watched.Empty();
    document.watched.AddTail(url("/b"));
    document.watched.AddTail(url("/c"));
    // Against the tokens for "/a" and "/b", the list "/b", "/c" means one of each case: "/a" is
    // dropped, "/b" is kept without a new request, and "/c" is asked for.
    document.update_watched_urls();
    EXPECT_EQ((std::vector<std::string>{"/a", "/b", "/refused", "/c"}), fs->watched);
    EXPECT_EQ(std::vector<std::string>{"/a"}, fs->ended);
    EXPECT_EQ(2, document.get_watched_url_count());

    document.stop_watching_urls();
    // The three are "/a", which ended in the step before, and now "/b" and "/c". The order of the
    // last two is left unchecked.
    EXPECT_EQ(3u, fs->ended.size());
    EXPECT_FALSE(document.get_watch_queue());
    EXPECT_EQ(0, document.get_watched_url_count());
}

TEST(ZPVDDocumentBase, CompleteEnough)
{
    struct Row
    {
        bool all_loaded;
        int load_error;
        bool complete;
        int error;
    };
    // Incomplete loading takes precedence over the load error: the last row has 1064 but answers
    // 1007. When all is loaded, 5 passes as a warning and comes back as 0, while 1064 is passed
    // on.
    const Row rows[] = {
        {true, 0, true, 0},
        {true, 5, true, 0}, // a warning is not kept
        {true, 1064, false, 1064},
        {false, 0, false, 1007},
        {false, 1064, false, 1007},
    };
    for (const Row& row : rows)
    {
        ZPVDTestDocument document;
        document.all_loaded = row.all_loaded;
        document.load_error = ZubDescriptiveError(row.load_error, nullptr);
        ZubDescriptiveError error;
        EXPECT_EQ(row.complete, document.is_complete_enough(nullptr, nullptr, error))
            << row.load_error;
        EXPECT_EQ(row.error, error.code()) << row.load_error;
        if (row.error == 1007)
        {
            EXPECT_EQ("Document not yet loaded completely", str8(error.get_full_text()));
        }
    }
}

TEST(ZPVDDocumentBase, UnsupportedOperationsClearTheDescription)
{
    ZPVDTestDocument document;
    ZubSmartPtr<ZPVindleDocumentExportOptions> options;
    // The calls qualified with ZPVDDocument:: bypass virtual dispatch, so the base's own version
    // runs even where the test document overrides it.
    const std::function<ZubError()> operations[] = {
        [&] { return document.detach_from_container(nullptr); },
        [&] { return document.ZPVDDocument::import_data(3, nullptr, nullptr, nullptr, nullptr,
                                                         nullptr); },
        [&] { return document.unload(nullptr); },
        [&] { return document.refresh(true, nullptr); },
        [&] { return document.ZPVDDocument::find_or_create_inout_options(true, 3, options, true); },
        [&] { return document.ZPVDDocument::find_inout_options(true, 3, options); },
        [&] { return document.save_as_template(u8s("/x.crvt")); },
    };
    for (const auto& operation : operations)
    {
        // The temporary is built for its side effect: it leaves "stale" as the pending message.
        // Each operation must replace that with an empty text, or the message of an older failure
        // would be shown along with 1091.
        ZubError(1064, "stale");
        EXPECT_EQ(1091, operation().code());
        EXPECT_EQ("", pending_message());
    }
    // The other defaults.
    EXPECT_EQ(0, document.set_read_only_mode(true, nullptr).code());
    EXPECT_EQ(0, document.ensure_serializable(0, nullptr).code());
    EXPECT_TRUE(document.ZPVDDocument::is_in_fully_solved_state(nullptr, nullptr));
    ZPUrlPtr url;
    EXPECT_FALSE(document.on_disk_document(url, 0));
    EXPECT_FALSE(document.is_sub_document());
    ZPVDTestDocument container;
    document.container = &container;
    EXPECT_TRUE(document.is_sub_document());
    document.must_save = true;
    EXPECT_TRUE(document.ZPVDDocument::content_must_be_saved());
    // One update must arrive as exactly one change of state, recorded as the pair true and 2.
    // Comparing the whole list also catches a second notification.
    document.document_was_updated(true);
    EXPECT_EQ((std::vector<std::pair<bool, int>>{{true, 2}}), document.modified_states);
}

TEST(ZPVDDocumentBase, SingleSourceDocument)
{
    ZubSmartPtr<TestBaseDocument> document(new TestBaseDocument());
    EXPECT_TRUE(document->is_mono_file());
    EXPECT_FALSE(document->is_read_only());
    EXPECT_EQ(0, document->get_format_to_save_on_close());
    EXPECT_NE(nullptr, document->get_command_processor());
    // The cache points to the description inside the same document. This is checked again after
    // initialising, where a cache from outside is copied in.
    EXPECT_EQ(&document->get_source_description(), document->get_source_cache().description);

    SSourceDescription described;
    described.url = ZPUrlPtr(new MemoryUrl(nullptr, "/a.bin"));
    described.title = u8s("A");
    SSourceCachedInformation cache;
    cache.mime_type = u8s("application/octet-stream");
    // The local cache keeps its own reference to this stream, which lets the test count below
    // whether the document has let go of it.
    cache.stream = new IZPDCFileStream;
    const ZPBaseDocument::SIdentification id(nullptr, described);
    document->initialise_base_document(nullptr, described, id, true, &cache);
    EXPECT_TRUE(document->get_application_flag());
    EXPECT_EQ("A", str8(document->get_source_description().title));
    EXPECT_EQ(described.url.pointer(), document->get_source_description().url.pointer());
    EXPECT_TRUE(ZPBaseDocument::SIdentification::Equality()(id, document->get_identification()));
    EXPECT_EQ("application/octet-stream", str8(document->get_source_cache().mime_type));
    // The passed cache's mime type is taken over, but its description pointer must not be: it has
    // to lead to the document's own description, not to that of the caller.
    EXPECT_EQ(&document->get_source_description(), document->get_source_cache().description);

    document->release_cached_streams();
    EXPECT_FALSE(document->get_source_cache().stream);
    // One reference is left, that of the local `cache`. A count of 2 would mean that the document
    // still held the stream after emptying its cache.
    EXPECT_EQ(1, cache.stream->get_ref_count());

    CZUBList<SSourceCachedInformation*> caches;
    document->resolve_document_type(nullptr, nullptr, caches);
    ASSERT_EQ(1, caches.Count());
    EXPECT_EQ(&document->get_source_cache(), *caches.Begin());

    // set_application forgets the description.
    document->set_application(nullptr, false);
    EXPECT_FALSE(document->get_source_description().url);
    EXPECT_TRUE(document->get_source_description().title.is_empty());
}

TEST(ZPVDDocumentBase, IdentificationsDrawTheirOwnIdentifiers)
{
    SSourceDescription described;
    described.url = ZPUrlPtr(new MemoryUrl(nullptr, "/a.bin"));
    // Not the address of a real object, just a value whose upper and lower 32 bits are both
    // non-zero, so the hash check below notices if either half is ignored. It needs pointers of 64
    // bits.
    const auto* type = reinterpret_cast<const ZPVindleDocumentType*>(std::uintptr_t(0x123456789ab0));
    // Built from the same type and description, so the identifier drawn by each constructor is
    // what makes `a` and `b` unequal. Copying keeps the identifier, and copies are therefore
    // equal.
    const ZPBaseDocument::SIdentification a(type, described), b(type, described);
    const ZPBaseDocument::SIdentification::Equality equal;
    const ZPBaseDocument::SIdentification::Hashing hash;
    EXPECT_FALSE(equal(a, b));
    EXPECT_FALSE(a.id == ZubGuid(ZubGuid::EZero));
    const ZPBaseDocument::SIdentification copy = a;
    EXPECT_TRUE(equal(a, copy));
    EXPECT_EQ(hash(a), hash(copy));
    // The pointer 0x123456789ab0 splits into 0x56789ab0 and 0x1234, and their XOR is 0x56788884.
    // The hash then mixes in the hashes of the URL and of the identifier.
    const std::uint32_t folded = 0x56789ab0u ^ 0x1234u; // low 32 bits XOR high 32 bits
    EXPECT_EQ(folded ^ described.url->hash() ^ a.id.hash(), hash(a));
    // Another loading encoding makes another identification.
    ZPBaseDocument::SIdentification other = a;
    other.loading_encoding.use_signature = !other.loading_encoding.use_signature;
    EXPECT_FALSE(equal(a, other));
    // A null identification is built without an identifier.
    EXPECT_TRUE(ZPBaseDocument::SIdentification().id == ZubGuid(ZubGuid::EZero));
}

TEST(ZPVDDocumentBase, NewMemoryStream)
{
    IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                           &fnDestroyLocalFileSystemPlugin);
    IZPDCFileSystemPlugin::register_plugin(&fnSpecialFsPluginFactory, &fnDestroySpecialFsPlugin);
    {
        // The inner scope releases both streams before the count of memory files is checked for
        // zero; with the streams still alive that check would fail.
        ZubSmartPtr<IZPDCFileStream> stream = fnNewMemoryStream();
        ASSERT_TRUE(stream);
        EXPECT_EQ(0u, stream->Length());
        EXPECT_EQ(1u, fnGetSpecialFsPlugin().memory_file_count());
        ASSERT_EQ(0, stream->Write("header", 6, nullptr).code());
        // Reading goes on from the position that writing left, which is the end, so without this
        // step the read would find nothing.
        ASSERT_EQ(0, stream->Seek(0, CFileSeekFromStart, nullptr).code());
        char buffer[8] = {};
        std::uint64_t read = 0;
        // Eight bytes are asked for and six exist: a short read is a success, and `read` gives the
        // length, 6, from which the string is built.
        ASSERT_EQ(0, stream->Read(buffer, sizeof buffer, &read).code());
        EXPECT_EQ("header", std::string(buffer, read));
        ZubSmartPtr<IZPDCFileStream> second = fnNewMemoryStream();
        EXPECT_NE(stream.pointer(), second.pointer());
        // The six bytes written to the first stream must not show here: each call gives a file of
        // its own, not a shared one.
        EXPECT_EQ(0u, second->Length());
    }
    EXPECT_EQ(0u, fnGetSpecialFsPlugin().memory_file_count());
    IZPDCFileSystemPlugin::uninstall_all();
}
