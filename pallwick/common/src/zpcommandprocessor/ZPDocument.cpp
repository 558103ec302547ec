// Class records of the document roots (none can be created by name).
#include "pallwick/common/src/zpcommandprocessor/ZPDocument.h"

wxIMPLEMENT_ABSTRACT_CLASS(ZPDocument, ZubInterpretObject);
wxIMPLEMENT_ABSTRACT_CLASS(ZPDocumentOptions, wxObject);
wxIMPLEMENT_ABSTRACT_CLASS(ZPDocumentImportExportData, wxObject);
wxIMPLEMENT_ABSTRACT_CLASS(ZPDocumentImportExportState, wxObject);
