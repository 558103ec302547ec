// A document type definition for tests that need a few registered types: name, document label,
// options classes and the no-file-types flag; nothing else. A constructed type registers itself
// and leaves the registry when destroyed.
#pragma once

#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"

namespace vindle_test
{
inline ZPVindleDocumentType::SDefinition
document_type_definition(const char* name, const char* label, const wxClassInfo* options_class,
                         const wxClassInfo* file_type_options_class, bool no_file_types)
{
    ZPVindleDocumentType::SDefinition definition;
    definition.name = ZubDescStr(name, ZUB_STR_END, ZubEnc::utf8);
    definition.document_label = ZubDescStr(label, ZUB_STR_END, ZubEnc::utf8);
    definition.comparison_options_class = options_class;
    definition.file_type_options_class = file_type_options_class;
    definition.no_file_types = no_file_types;
    return definition;
}
} // namespace vindle_test
