// The document type moved to the document framework; this name stays for older includes.
#pragma once

#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"
