// The "Document" script module: the classes "Document", "View", "Coordinator",
// "DocumentFrame", "Document.Parameters", "Document.Selection" and "Statistics", the named
// object "Document" (a call or `new` opens a comparison; "load", "load_conflict",
// "Parameters" and "View" nested), and the per-role collections behind a document's
// "content" and "information" members. Kinds add their own modules (the text document's in
// ZPVindleTextDocumentScript.cpp) on top of the helpers declared here. Main thread.
#pragma once

#include "Zub/zublib/core/ZubWatcher.h"
#include "Zub/zublib/script/SZubSOITable.h"
#include "Zub/zublib/script/ZubScriptableObject.h"

#include <cstdint>

class NQUserInterface;
class ZPVindleDocument;
class ZubDataSet;
struct SNQUserSettings;
namespace ZubInterpreter
{
struct SModuleDesc;
}

namespace ZPVindleDocumentScript
{
// The module ZPVindleDocumentType::register_scripting installs first.
const ZubInterpreter::SModuleDesc& module_description();

// The user interface of the environment running on `stack` (null without one).
NQUserInterface* user_interface(ZubInterpretStack& stack);
// Runtime error 224 "document does not exist any more".
RuntimeError raise_document_gone(ZubInterpretStack& stack);
// A document's failure code as a script exception (0 passes).
RuntimeError raise_code(ZubInterpretStack& stack, int code);
// The document a script value stands for (null for anything else).
ZPVindleDocument* document_of(const ZubVariant& value);
// Hands a native object to the stack's heap and makes it the value (null: null).
void make_value(ZubInterpretStack& stack, ZubScriptableObject* object, ZubVariant& value);
// The object's prototype becomes the one registered for `class_name` (none without one).
void take_class_prototype(ZubPrototypedScriptableObject& object, ZubInterpretStack& stack,
                          const char* class_name);
// An answers parameter into `settings`: absent, undefined or null presets nothing; any other
// value is read as an answers string ("yes=kw1,kw2;no=kw3"), its refusal thrown as Error.
RuntimeError read_answers(ZubInterpretStack& stack, const ZubVariant& value,
                          SNQUserSettings& settings);
// A new "Statistics" object over `summary` as the value.
void make_statistics_value(ZubInterpretStack& stack, ZubDataSet&& summary, ZubVariant& value);
} // namespace ZPVindleDocumentScript

// The toolkit's class record of `name` (declared with wxDECLARE_ABSTRACT_CLASS), registered
// under the qualified name the document's script objects are known by.
#define VINDLE_SCRIPT_CLASS(name, base, registered)                                            \
    wxClassInfo name::ms_classInfo(wxT(registered), &base::ms_classInfo, nullptr,              \
                                   int(sizeof(name)), nullptr);                                \
    wxClassInfo* name::GetClassInfo() const { return &name::ms_classInfo; }

// The member queries of a script class whose own members are those of `table`.
template <SZubSOIClassTable& table, class Base = ZubPrototypedScriptableObject>
class ZPVindleTableMembers : public Base
{
public:
    using Base::Base;
    bool has_local_property(const SZubSOI& id, ZubInterpretStack&, bool& enumerable,
                            bool& writable) override
    {
        return table.get().has_local_property(id, enumerable, writable);
    }
    RuntimeError fill_local_members_map(ZubInterpretStack&, CombStorage<SZubSOI>& list,
                                        bool all) override
    {
        return table.get().fill_members_map(list, all);
    }
};

// A collection of a document's per-role objects: the members "left", "right", "ancestor" and
// "result", read through `read`; after the document's death every read raises "document
// does not exist any more". The document is watched, not owned.
class ZPVindleRoleCollectionScripter : public ZubPrototypedScriptableObject
{
public:
    using Reader = ZubScriptableObject* (*)(ZPVindleDocument& document, std::int32_t role);

    ZPVindleRoleCollectionScripter(ZPVindleDocument& document, Reader read,
                                   ZubInterpretStack& stack);

    ZubDescStr get_class() const override;
    bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                            bool& writable) override;
    RuntimeError fill_local_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                        bool all) override;
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override;

    ZPVindleDocument* document() const { return m_document.get_watched_object(); }

private:
    ZubWatcher<ZPVindleDocument> m_document;
    Reader m_read;
};

// The document's "information": its per-role runtime information objects. Kinds derive to
// add members of their own.
class ZPVindleRuntimeInfoScripter : public ZPVindleRoleCollectionScripter
{
    wxDECLARE_ABSTRACT_CLASS(ZPVindleRuntimeInfoScripter);

public:
    ZPVindleRuntimeInfoScripter(ZPVindleDocument& document, ZubInterpretStack& stack);

private:
    static ZubScriptableObject* read(ZPVindleDocument& document, std::int32_t role);
};

// The per-role information object of a document (reached as a role member of its
// "information" collection): "file_type" the file-type options of the role's file type
// (absent for a collection document); after the document's death every read raises 224
// "document does not exist any more". Kinds derive to add members. The document is
// watched, not owned.
class ZPVindleRuntimeSourceInfoScripter : public ZubPrototypedScriptableObject
{
    wxDECLARE_ABSTRACT_CLASS(ZPVindleRuntimeSourceInfoScripter);

public:
    ZPVindleRuntimeSourceInfoScripter(ZPVindleDocument& document, std::int32_t role,
                                      ZubInterpretStack& stack);

    ZubDescStr get_class() const override;
    bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                            bool& writable) override;
    RuntimeError fill_local_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                        bool all) override;
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override;

    ZPVindleDocument* document() const { return m_document.get_watched_object(); }
    std::int32_t role() const { return m_role; }

private:
    ZubWatcher<ZPVindleDocument> m_document;
    std::int32_t m_role;
};
