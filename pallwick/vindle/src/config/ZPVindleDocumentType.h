// ZPVindleDocumentType: a kind of comparison document (texts, binaries, folders ...) as the
// configuration sees it: its name, labels, options classes, and the registry of the types
// the application handles, in registration order.
//
// Until the document framework lands, this holds what the configuration uses; the
// framework's types register themselves here (tests register their own).
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescStr.h"

#include <wx/object.h>

class ZPVindleDocumentType
{
public:
    // labels[flag]: 0 the document label ("Text comparison"), others as the type defines.
    ZPVindleDocumentType(const ZubDescStr& name, CZUBList<ZubDescStr> labels,
                         const wxClassInfo* options_class,
                         const wxClassInfo* default_file_type_options_class, bool collection)
        : m_name(name), m_labels(std::move(labels)), m_options_class(options_class),
          m_default_file_type_options_class(default_file_type_options_class),
          m_collection(collection)
    {
    }

    const ZubDescStr& get_name() const { return m_name; }
    // The label of `flag`; empty when the type has none.
    ZubDescStr get_label(int flag) const;
    const wxClassInfo* get_options_class() const { return m_options_class; }
    // Null for a type without file-type options.
    const wxClassInfo* get_default_file_type_options_class() const
    {
        return m_default_file_type_options_class;
    }
    // A collection type (folders) compares collections of documents.
    bool is_collection() const { return m_collection; }

    // The handled types, in registration order (not owned: each lives as long as the
    // program, or until unregistered).
    static const CZUBList<const ZPVindleDocumentType*>& get_handled_list();
    static void register_type(const ZPVindleDocumentType* type);
    static void unregister_type(const ZPVindleDocumentType* type);
    // The handled type of that name (exact comparison); null when none.
    static const ZPVindleDocumentType* find_by_name(const ZubDescStr& name);

private:
    ZubDescStr m_name;
    CZUBList<ZubDescStr> m_labels;
    const wxClassInfo* m_options_class;
    const wxClassInfo* m_default_file_type_options_class;
    bool m_collection;
};
