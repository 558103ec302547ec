// ZPTreeObject: an object that can stand in a managed tree; ZPTreeObjectPtr, the reference
// with a watcher link that items, feeders and requests hold.
#pragma once

#include "pallwick/common/src/trees/ZPAtomicCounted.h"
#include "pallwick/common/src/trees/ZPGuiObjectManagement.h"
#include "pallwick/common/src/trees/ZPObject.h"
#include "pallwick/common/src/trees/ZPWatchedPtr.h"

#include <cstdint>

class NQUserInterface;
class ZubDate;
class ZubDescStr;
class ZubGuid;

// The base of the objects of comparison trees, folder listings and the launcher's nodes.
// Counted atomically; the release of the last reference deletes it. Main thread otherwise.
class ZPTreeObject : public ZPAtomicCounted<ZPObject>
{
public:
    // What `get_information` is asked for (other values belong to the presenters).
    enum EInformation : std::int32_t
    {
        ei_title = 0,             // the node's title (where it differs from its name)
        ei_name = 1,              // the name shown for the object
        ei_size = 4,              // its size (number form)
        ei_modification_date = 5  // its modification date (date form)
    };

    // Information `information` for the asker `usage` (its role selects a side), into `out`:
    // true when the object has it. Each form answers false here; derived classes override
    // the forms they answer, and name the others with a using-declaration.
    virtual bool get_information(const ZPGuiObjectManagement::SUsageContext& usage,
                                 EInformation information, ZubDescStr& out) const;
    virtual bool get_information(const ZPGuiObjectManagement::SUsageContext& usage,
                                 EInformation information, double& out) const;
    virtual bool get_information(const ZPGuiObjectManagement::SUsageContext& usage,
                                 EInformation information, ZubGuid& out) const;
    virtual bool get_information(const ZPGuiObjectManagement::SUsageContext& usage,
                                 EInformation information, ZubDate& out) const;
    // The object's data must not be older than `date` (the comparison node forwards this to
    // the request that made it). `user_interface` and `context` may be null.
    virtual void set_freshness_date(const ZubDate& date, NQUserInterface* user_interface,
                                    ZPObject* context) = 0;
    // The object only structures the tree (it stands for no item of its own).
    virtual bool is_structure_node() const = 0;
};

// The reference to a tree object with a watcher link (ZPWatchedPtr).
using ZPTreeObjectPtr = ZPWatchedPtr<ZPTreeObject>;
