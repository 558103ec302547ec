// The frame of saved comparisons (status ".crvs", template ".crvt") and of XML and HTML
// exports: a root element naming the document class, the format version "3.0" and the date,
// then the comparison's options (GUI type and the four source descriptions with their cache
// attributes), then the content the document kind writes. Main thread, like the document.
#pragma once

#include "Zub/zublib/xml/XmlSerializer.h"

#include <cstdint>
#include <functional>

class ZPVindleDocument;

// The document kind's content after the options element, written under `root` in the mode
// of the frame (the caller binds the output description, user interface, export options and
// flag of its own content writer). Returns a ZubError code.
using ZPComparisonContentWriter =
    std::function<int(std::int32_t format, XmlSerializer& serializer, XmlSerializer::Element root)>;

// Writes the frame under `parent` (null: the document root): the root element `root_name`
// with "class" (the document's class name), "version" ("3.0") and "date" (now: in report mode,
// used for formats 4 and 5, the local time as "%Y-%m-%d %H:%M:%S.%l"; in storage mode the raw
// date value); the options element ("metadata" in report mode, "start-options" otherwise)
// with the document's options and source caches; then `content`'s code. Elements go out as
// they complete when the serializer streams; in report mode the root's start tag waits for
// the content, which may still set attributes on the root and marks it started. Stops at the first failure (1000 or more) and
// returns it; nothing already streamed is withdrawn.
int fnWriteComparisonHeader(const ZPVindleDocument& document, std::int32_t format,
                            XmlSerializer& serializer, const ZubDescStr& root_name,
                            XmlSerializer::Element parent,
                            const ZPComparisonContentWriter& content);

// The root element of a format: "comparison-status" (1), "comparison-template" (2),
// "comparison-export" (4 and 5); empty for the others (static UTF-8 texts).
ZubDescStr fnComparisonRootName(std::int32_t format);
