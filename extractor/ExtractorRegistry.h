// The extractor registry and the dispatch of one run: every concrete extractor class
// registers itself with a fixed rank, the program creates one instance of each in rank
// order and hands the input to the first that accepts its name.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "extractor/Extractor.h"

#include <wx/crt.h>
#include <wx/object.h>

// The order in which the extractors are asked (lower first).
enum EExtractorRank : int
{
    EExtractorRankZip = 0,
    EExtractorRankRtf = 1,
    EExtractorRankOpenDocument = 2,
    EExtractorRankOfficeXml = 3,
    EExtractorRankWord = 4,
};

// Registers `class_info` (a dynamic class deriving from Extractor, with a default
// constructor) under `rank`, at static initialisation; unregisters it at exit. The table
// it writes is built on first use, so the order in which translation units initialise
// does not matter. Registering the same class twice keeps one entry.
class ExtractorRegistration
{
public:
    ExtractorRegistration(wxClassInfo* class_info, int rank);
    ~ExtractorRegistration();
    ExtractorRegistration(const ExtractorRegistration&) = delete;
    ExtractorRegistration& operator=(const ExtractorRegistration&) = delete;

private:
    wxClassInfo* m_class_info;
};

// In the class's source file, after wxIMPLEMENT_DYNAMIC_CLASS (Class, Extractor).
#define NQ_REGISTER_EXTRACTOR(Class, rank)                                                      \
    static ExtractorRegistration s_extractor_registration_##Class(wxCLASSINFO(Class), rank)

// Appends to `extractors` one new instance (owned by the list's holder, who deletes them)
// of each registered class, in rank order (ties by class name); the abstract "Extractor"
// and classes that are not kinds of it or cannot be created are skipped.
void fnRegisterExtractors(CZUBList<Extractor*>& extractors);

// What one run asks for: UTF-8 paths from the command line.
struct SExtractionRequest
{
    ZubDescStr input;
    ZubDescStr destination;
    ZubDescStr treat_as;
    bool force = false;
    EExtractorFormat format = EExtractorFormatText;
};

// The name whose extension chooses the extractor: `treat_as` when not empty, else the
// input without its version-control decorations.
CZUBFileName fnExtractionChoiceName(const SExtractionRequest& request);

// Offers the choice name to the extractors in list order and runs `extract` of the first
// that accepts it (the others are not asked). None: 1091 described "%s not in a recognized
// format" (translated, then filled with the input path). Else the extractor's result.
ZubError fnDispatchExtraction(const CZUBList<Extractor*>& extractors,
                              const SExtractionRequest& request);
