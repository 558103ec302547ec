// ZPFolderDiffTreeObject: one item (file or folder) of a folder comparison at one path
// relative to the compared base folders, gathering the file-system objects that the role
// listings found there and linked to the item's record in the document's item tree.
#pragma once

#include "Zub/zublib/core/CZUBFileName.h"
#include "Zub/zublib/core/ZubWatcher.h"
#include "pallwick/common/src/trees/ZPDiffTreeObject.h"
#include "pallwick/common/src/trees/ZPFspTreeObject.h"
#include "pallwick/vindle/src/folderdocument/ZPFolderDiffContext.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderItemTree.h"

#include <cstdint>

class ZPVindleFoldersDocument;

// Made only by the document's factory (never by class name); counted like every tree object.
// The object holds the document's context, whose document pointer the document clears when
// it dies: an object that outlives its document never touches the item tree. Main thread.
class ZPFolderDiffTreeObject : public ZPDiffTreeObject, public IZPVDFolderItemObject
{
public:
    enum EMaskVerdict : std::uint8_t
    {
        mask_kept = 0,
        mask_excluded = 1,
        mask_unknown = 2
    };

    ZPFolderDiffTreeObject(ZPDiffTreeFeeder* feeder, ZPIntermediateDiffRequest* request,
                           ZPVindleFoldersDocument* document);
    // With its document and record: the record leaves the index and the item tree (its
    // contribution withdrawn from its parent first); then the links go.
    ~ZPFolderDiffTreeObject() override;

    using ZPTreeObject::get_information;
    // Kind 1 only: the role object's name for a usage role 0-3 that holds one, else the last
    // component of the path (the root's label is empty).
    bool get_information(const ZPGuiObjectManagement::SUsageContext& usage,
                         EInformation information, ZubDescStr& out) const override;

    // The role's object; the path is derived once, from the first file-system object, as
    // the object's URL path after the base folder's components; then the record, when
    // linked, is no longer compared and (no write pending) reset, and the watchers hear
    // class 2 through the runnable handler.
    void set_side_object(int role, const ZPTreeObjectPtr& object) override;
    using ZPDiffTreeObject::object_property_changed;
    void object_property_changed(ZubWatcherBase* watcher, EFOPropertyClass property_class) override;

    // The role object when it is a file-system object, else null.
    ZPFspTreeObject* get_fsp_role_item(int role) const;
    // Some role's metadata says folder.
    bool is_folder() const;
    // The masks' verdict through the document's context, cached (the root never excluded).
    bool is_excluded_by_masks();
    // No request, or its completion reached below 1000.
    bool is_request_complete() const;
    // The record's result action back to none and its serial to 0; 1003
    // "ZPFolderDiffTreeObject::reset" without record.
    void reset();
    // When the record accepts a rules offer of `serial` with these switches: its identities,
    // actions, error, rules and ignored flag cleared and the serial taken; then the display
    // verdict again, the watchers told (class 2) and the comparison requested. 1003
    // "ZPFolderDiffTreeObject::reset" without record.
    void reset(std::uint64_t serial, bool keep_user_action, bool keep_result_action,
               bool allow_on_ignored);
    // Posts a property change (class 2) to the watchers through the runnable handler. While
    // one is posted and not yet delivered nothing more is posted: the watchers read the
    // item's state when it is delivered, so it carries every change made before.
    void notify_async();
    // Applies a rules offer to the record (SFolderItemDiffStatus::apply_rules); a change has
    // the item's summary and visibility recomputed and tells the watchers (class 2) at once.
    // True when something visible changed. 1003 "ZPFolderDiffTreeObject::resolve_conflict"
    // without record.
    bool resolve_conflict(const SZPVindleRulesSet& rules, bool ignored, std::uint64_t serial,
                          bool keep_user_action, bool keep_result_action, bool allow_on_ignored,
                          bool force);

    // An item a writing job holds for its working pass: the item's writes in progress are
    // raised while the record lives; its end lowers them once and posts one asynchronous
    // property change, since the changes met meanwhile were not passed on.
    class Writing
    {
    public:
        explicit Writing(ZPFolderDiffTreeObject* object);
        ~Writing();
        Writing(const Writing&) = delete;
        Writing& operator=(const Writing&) = delete;
        // Null once the object is gone.
        ZPFolderDiffTreeObject* get_object() const;

    private:
        ZubWatcherBase m_object;
    };

    // The linked record; null when none.
    SFolderItemDiffStatus* get_item_status() const
    {
        return static_cast<SFolderItemDiffStatus*>(m_status_link.get_watchable());
    }
    ZPVindleFoldersDocument* get_document() const { return m_context ? m_context->document : nullptr; }
    const CZUBFileName& get_path() const { return m_path; }

    // IZPVDFolderItemObject
    ZubWatchable* item_watchable() override { return this; }
    IZPVDFolderItemObject* get_parent_item_object() const override;
    CZUBFileName get_relative_path() const override { return m_path; }
    ZubWatcherBase& item_status_watcher() override { return m_status_link; }

    // Writes of the item in progress; while above 0 role changes only invalidate.
    std::uint8_t writings_in_progress = 0;
    std::uint8_t mask_exclusion = mask_unknown;
    // Taken from a process-wide count at creation: a sibling order that does not change
    // between runs, unlike addresses.
    const std::uint64_t creation_sequence;

private:
    friend class ZPFolderPropertyChangeDelivery;

    void derive_path(const ZPFspTreeObject& object, int role);

    // A property change is posted and not yet delivered (main thread).
    bool m_change_posted = false;

    CZUBFileName m_path;
    ZubSmartPtr<ZPFolderDiffContext> m_context;
    ZubWatcherBase m_status_link;

    wxDECLARE_ABSTRACT_CLASS(ZPFolderDiffTreeObject);
};

// The object as a folder diff tree object (class registry), null for any other (or null).
ZPFolderDiffTreeObject* fnAsFolderDiffTreeObject(ZPObject* object);
