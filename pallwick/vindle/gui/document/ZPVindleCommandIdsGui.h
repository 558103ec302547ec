// Joins the documents' command identifiers (ZPVindleCommandIds) to the toolkit's resource
// identifier table, so that menus and toolbars loaded from resources carry the identifiers the
// headless documents use.
#pragma once

// Registers every name of ZPVindleCommandIds with its identifier in the toolkit's table. Call
// once on the main thread before any resource is loaded and before any XRCID lookup of these
// names. Returns the number of names the toolkit already knew under another identifier (0 when
// everything agrees; such a name keeps the toolkit's identifier and its commands will not
// reach the documents).
int fnRegisterDocumentCommandIds();
