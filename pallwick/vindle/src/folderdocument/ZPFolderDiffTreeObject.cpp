// Folder diff tree objects: path derivation, the events of their role objects, the mask
// verdict and the departure of an item from its document.
#include "pallwick/vindle/src/folderdocument/ZPFolderDiffTreeObject.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubRunnable.h"
#include "Zub/zublib/core/ZubRunnableHandler.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "pallwick/common/src/trees/IZPObjectEvents.h"
#include "pallwick/common/src/trees/ZPIntermediateDiffRequest.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"

// Keeps one compared item in step with its document as listings attach its sides. The first usable
// side gives the path, an attachment refreshes the status record obtained from the document, and
// the resulting change is posted to run later, with one delivery pending per object at a time.
// Writing guards hold back the reset and notice that follow an attachment and post a change when
// they end. The document is reached through the shared context and may be gone, so its pointer is
// tested before use.
wxIMPLEMENT_ABSTRACT_CLASS(ZPFolderDiffTreeObject, ZPDiffTreeObject);

namespace
{
// Tree objects are made on the main thread only.
std::uint64_t next_creation_sequence()
{
    static std::uint64_t next = 0;
    return ++next;
}
} // namespace

ZPFolderDiffTreeObject::ZPFolderDiffTreeObject(ZPDiffTreeFeeder* feeder,
                                               ZPIntermediateDiffRequest* request,
                                               ZPVindleFoldersDocument* document)
    : ZPDiffTreeObject(feeder, request), creation_sequence(next_creation_sequence())
{
    // Without a document the context stays null, and the mask test then answers false without
    // caching a verdict.
    if (document)
        m_context = document->get_folder_diff_context();
}

ZPFolderDiffTreeObject::~ZPFolderDiffTreeObject()
{
    // The document removes the item while its status record is still linked; the link is detached
    // afterwards.
    ZPVindleFoldersDocument* document = get_document();
    if (document && get_item_status())
        document->remove_item_of(*this);
    m_status_link.detach();
}

bool ZPFolderDiffTreeObject::get_information(const ZPGuiObjectManagement::SUsageContext& usage,
                                             EInformation information, ZubDescStr& out) const
{
    if (information != ei_name)
        return false;
    // A usage that names an existing side gets that side's own answer. A role out of range or an
    // absent side falls back to the name in the item's path.
    if (usage.role >= 0 && usage.role < kDiffSideCount && sides[usage.role])
        return sides[usage.role]->get_information(usage, information, out);
    out = m_path.GetName(true);
    return true;
}

void ZPFolderDiffTreeObject::set_side_object(int role, const ZPTreeObjectPtr& object)
{
    ZPDiffTreeObject::set_side_object(role, object);
    // The path is taken once, from the first file system object attached that is not a root; later
    // sides leave it alone. A root item keeps an empty path, and the block below then touches a
    // record only if one already exists.
    if (m_path.is_empty())
        if (const ZPFspTreeObject* fsp = fnAsFspTreeObject(object.pointer()); fsp && !fsp->root)
            derive_path(*fsp, role);
    ZPVindleFoldersDocument* document = get_document();
    SFolderItemDiffStatus* status = get_item_status();
    if (status && document)
        status->invalidate_differences_summary(*document);
    // Every listed item has its record, with the presence its role objects give.
    bool restored = false;
    if (document && (status || !m_path.is_empty()))
    {
        // The record is fetched twice because the saved metadata must be copied out before the
        // second call, with true, brings the record in line with the role objects.
        status = &*document->get_item_status(*this, false);
        using SMeta = IZPDCFileSystemItem::SFileMetaData;
        SMeta saved[kRoleCount];
        if (status->restored_written_state)
        {
            // A record read from a status file keeps its written state while the listing
            // attaches the very sides it was saved with, one role after the other.
            for (int r = 0; r < kRoleCount; ++r)
                saved[r] = status->metadata[r];
            const ZPFspTreeObject* fsp = fnAsFspTreeObject(object.pointer());
            const SMeta read = fsp ? fsp->metadata : SMeta();
            // Flags, path and values must all equal what was saved for this role. A null object is
            // compared as default metadata. One mismatch clears the mark, so sides that arrive
            // later take the ordinary way with a reset.
            restored = read.flags == saved[role].flags && read.path == saved[role].path &&
                       read.same_values(saved[role]);
            status->restored_written_state = restored;
        }
        status = &*document->get_item_status(*this, true);
        // Roles still without an object get their saved metadata back. After role 0 matches, role
        // 1 keeps its saved values here and is checked against them when its own object arrives.
        if (restored)
            for (int r = 0; r < kRoleCount; ++r)
                if (!get_fsp_role_item(r))
                    status->metadata[r] = saved[r];
    }
    // Inside a Writing the record is already refreshed, but the reset is skipped and the notice is
    // left to the guard's destructor.
    if (writings_in_progress != 0)
        return;
    // A restored record keeps its result action and serial. The status test also matters because
    // reset throws when there is no record.
    if (status && !restored)
        reset();
    notify_async();
}

void ZPFolderDiffTreeObject::derive_path(const ZPFspTreeObject& object, int role)
{
    ZPVindleFoldersDocument* document = get_document();
    const ZPUrlPtr url = object.get_listing_url();
    const ZPUrlPtr base = document ? document->get_role_base_url(role) : ZPUrlPtr();
    if (url && base && base->contains(*url, false))
    {
        // With base "/data/left" the components are the empty one, "data" and "left", so 3 are
        // skipped and "/data/left/sub/a.txt" gives "sub/a.txt". With base "/" one is skipped, and
        // "/sub/a.txt" gives the same.
        const CZUBFileName base_path = CZUBFileName(base->get_path()).WithoutTrailingSeparator();
        // A base that is the file system's root keeps only its empty first component.
        const std::uint64_t components = base_path.get_length() <= 1 ? 1 : base_path.GetComponentCount();
        m_path = CZUBFileName(url->get_path()).GetComponents(components, 0);
        return;
    }
    // A listed name that leads outside the base (".." from a remote site) keeps its name
    // under the parent's path: the item's URL is then refused as outside its base.
    CZUBFileName path;
    // The cast holds because get_parent_item_object returns what fnAsFolderDiffTreeObject
    // accepted, or null. Under parent path "sub", a listed "../x" becomes "sub/x"; without a
    // parent item it becomes "x".
    if (const auto* parent = static_cast<const ZPFolderDiffTreeObject*>(get_parent_item_object()))
        path = parent->m_path;
    path.Append(CZUBFileName(object.metadata.path).GetName(true));
    m_path = path;
}

// The posted property change of one object: delivered once on the main thread, to the
// watchers chained then, if the object still lives. The object may post again from the
// moment it runs, or when it is dropped unrun.
class ZPFolderPropertyChangeDelivery final
    : public ZubWatchableForwarder<ZubCountedRunnable<ZubRunnable>>
{
public:
    explicit ZPFolderPropertyChangeDelivery(ZPFolderDiffTreeObject* object) : m_object(object)
    {
        m_position.set_watched_object(object);
        // Set as soon as the delivery exists, so that further notify_async calls before it runs
        // add no second one.
        object->m_change_posted = true;
    }
    ~ZPFolderPropertyChangeDelivery() override
    {
        // After a delivery the flag may already belong to a newer one, posted by a watcher during
        // run, so it is cleared here only for a runnable that did not deliver.
        if (ZPFolderDiffTreeObject* object = live_object(); object && !m_delivered)
            object->m_change_posted = false;
        m_position.detach();
        m_watched.kill_watchable();
    }

    void run(bool threaded, bool& again, ZubRunnableBreaker* breaker) override
    {
        (void)threaded;
        (void)breaker;
        again = false;
        if (is_task_finished())
            return;
        set_started();
        m_delivered = true;
        if (ZPFolderDiffTreeObject* object = live_object())
        {
            // Cleared before the watchers are called, so that a change made by one of them can
            // post again; cleared afterwards, that change would go unreported.
            object->m_change_posted = false;
            object->notify_watchers(ZPObjectPropertyChangedEvent(fopc_object_changed));
        }
        set_task_finished();
    }

private:
    ZPFolderDiffTreeObject* live_object() const
    {
        return m_position.get_watchable() ? m_object : nullptr;
    }

    // Not owned, and dangling once the object dies: go through live_object, which checks the
    // watcher first.
    ZPFolderDiffTreeObject* m_object;
    // Follows the object: unchained when it dies.
    ZubWatcherBase m_position;
    bool m_delivered = false;
};

void ZPFolderDiffTreeObject::notify_async()
{
    // A pending delivery covers further changes, since watchers are called when it runs. Without
    // an application or a handler nothing is posted and the flag stays false, so a later call
    // tries again.
    if (m_change_posted)
        return;
    ZPVindleFoldersDocument* document = get_document();
    if (!document || !document->get_application())
        return;
    if (ZubRunnableHandler* handler = document->get_runnable_handler())
        handler->add_runnable(ZubSmartPtr<ZubRunnable>(new ZPFolderPropertyChangeDelivery(this)));
}

ZPFolderDiffTreeObject::Writing::Writing(ZPFolderDiffTreeObject* object)
{
    // The guard watches the object without keeping it alive. If the object dies first, the
    // destructor finds null and stops.
    m_object.set_watched_object(object);
    if (object)
        ++object->writings_in_progress;
}

ZPFolderDiffTreeObject::Writing::~Writing()
{
    // Fetched before the watch is dropped, because get_object reads the object through it.
    ZPFolderDiffTreeObject* object = get_object();
    m_object.set_watched_object(nullptr);
    if (!object)
        return;
    if (object->writings_in_progress > 0)
        --object->writings_in_progress;
    // Each guard posts as it ends, also an inner one while others are open; notify_async folds
    // these into the pending delivery.
    object->notify_async();
}

ZPFolderDiffTreeObject* ZPFolderDiffTreeObject::Writing::get_object() const
{
    return dynamic_cast<ZPFolderDiffTreeObject*>(m_object.get_watchable());
}

void ZPFolderDiffTreeObject::object_property_changed(ZubWatcherBase* watcher,
                                                     EFOPropertyClass property_class)
{
    ZPVindleFoldersDocument* document = get_document();
    // The summary is stale even when the change comes during a Writing, so this must stay ahead of
    // the early return.
    if (SFolderItemDiffStatus* status = get_item_status(); status && document)
        status->invalidate_differences_summary(*document);
    if (writings_in_progress != 0)
        return;
    ZPDiffTreeObject::object_property_changed(watcher, property_class);
    if (property_class == fopc_object_changed)
        return;
    // A change of another class is also reported as an object change, at once and not posted,
    // provided the record has identity flags set.
    if (SFolderItemDiffStatus* status = get_item_status(); status && status->identities.flags != 0)
        notify_watchers(ZPObjectPropertyChangedEvent(fopc_object_changed));
}

ZPFspTreeObject* ZPFolderDiffTreeObject::get_fsp_role_item(int role) const
{
    if (role < 0 || role >= kDiffSideCount)
        return nullptr;
    return fnAsFspTreeObject(sides[role].pointer());
}

bool ZPFolderDiffTreeObject::is_folder() const
{
    // One present folder side is enough: a folder facing a file counts as a folder and is tested
    // against the folder masks.
    for (int role = 0; role < kDiffSideCount; ++role)
        if (const ZPFspTreeObject* fsp = get_fsp_role_item(role);
            fsp && fsp->is_present() && fsp->is_folder() == 1)
            return true;
    return false;
}

bool ZPFolderDiffTreeObject::is_excluded_by_masks()
{
    if (m_path.is_empty())
        return false;
    // The verdict is kept until mask_exclusion returns to mask_unknown, so new masks have no
    // effect on an item before that.
    if (mask_exclusion == mask_unknown)
    {
        if (!m_context)
            return false;
        const auto group = is_folder() ? CZUBFileMasks::EFolders : CZUBFileMasks::EFiles;
        mask_exclusion = m_context->masks.Accepts(group, m_path) ? mask_kept : mask_excluded;
    }
    return mask_exclusion == mask_excluded;
}

bool ZPFolderDiffTreeObject::is_request_complete() const
{
    if (!parent_request)
        return true;
    ZubDescriptiveError error;
    // Completion alone is not enough: a request that ended with an error code of 1000 or more
    // still counts as incomplete.
    return parent_request->is_completion_reached(&error, nullptr) && error.code() < 1000;
}

void ZPFolderDiffTreeObject::reset()
{
    SFolderItemDiffStatus* status = get_item_status();
    if (!status)
        throw ZubError(1003, "ZPFolderDiffTreeObject::reset");
    // Read before the action is cleared, so that resetting an item without an action posts
    // nothing. The serial goes back to 0 either way.
    const bool had_action = !(status->result_action == SZPVindleRulesSet::SRule());
    status->result_action = SZPVindleRulesSet::SRule();
    status->serial = 0;
    if (had_action)
        notify_async();
}

void ZPFolderDiffTreeObject::reset(std::uint64_t serial, bool keep_user_action,
                                   bool keep_result_action, bool allow_on_ignored)
{
    SFolderItemDiffStatus* status = get_item_status();
    if (!status)
        throw ZubError(1003, "ZPFolderDiffTreeObject::reset");
    // A refused offer leaves the whole record untouched, including its serial.
    if (!status->is_rules_offer_applicable(serial, keep_user_action, keep_result_action,
                                           allow_on_ignored, false))
        return;
    ZPVindleFoldersDocument* document = get_document();
    status->identities = SFolderItemComparisonState();
    status->resolution_action = SZPVindleRulesSet::SRule();
    status->result_action = SZPVindleRulesSet::SRule();
    status->reset_error_state();
    status->rules = SZPVindleRulesSet();
    status->ignored_by_user = false;
    status->serial = serial;
    if (!document)
        return;
    status->invalidate_differences_summary(*document);
    // Asked after the fields above are cleared, so that the answer cannot rest on the old state.
    // Pending work is added only when it differs from displayed_when_counted.
    status->displayed = document->is_item_displayed(*this, nullptr);
    if (status->displayed != status->displayed_when_counted)
        document->add_pending_work(*status, true, false);
    notify_async();
    // Comes last, so that the comparison is requested for a record that is already reset.
    document->request_item_comparison(*this);
}

IZPVDFolderItemObject* ZPFolderDiffTreeObject::get_parent_item_object() const
{
    // The parent is reached through the request that listed this item. The result is null without
    // a request, or when the parent is no folder diff tree object.
    ZPDiffTreeObject* parent = parent_request ? parent_request->parent_object() : nullptr;
    return fnAsFolderDiffTreeObject(parent);
}

ZPFolderDiffTreeObject* fnAsFolderDiffTreeObject(ZPObject* object)
{
    // The wx class information registered above serves as the type test, so null and foreign
    // objects give null while derived classes pass.
    wxObject* wx_object = object ? object->as_wx_object() : nullptr;
    if (!wx_object || !wx_object->IsKindOf(wxCLASSINFO(ZPFolderDiffTreeObject)))
        return nullptr;
    return static_cast<ZPFolderDiffTreeObject*>(wx_object);
}
