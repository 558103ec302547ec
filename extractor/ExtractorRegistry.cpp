/*
 * Static ExtractorRegistration objects fill one table of class infos and ranks;
 * fnRegisterExtractors sorts a copy of it and creates the instances, and fnDispatchExtraction
 * offers them the name that fnExtractionChoiceName picks. The instances have to be created after
 * static initialisation, or classes registered later are missing from the list.
 */
#include "extractor/ExtractorRegistry.h"

#include "Zub/zublib/text/ZubMimeVersionControl.h"

#include <algorithm>
#include <vector>

namespace
{
struct SRegisteredExtractor
{
    wxClassInfo* class_info;
    int rank;
};

// Built on first use by whichever registration runs first.
std::vector<SRegisteredExtractor>& registered_extractors()
{
    // The first registration constructs this table inside its own constructor, so the table is
    // destroyed after the static registrations and their destructors can still use it.
    static std::vector<SRegisteredExtractor> table;
    return table;
}
} // namespace

ExtractorRegistration::ExtractorRegistration(wxClassInfo* class_info, int rank)
    : m_class_info(class_info)
{
    auto& table = registered_extractors();
    // For a class registered twice the first rank stays and the second is ignored.
    for (const SRegisteredExtractor& entry : table)
        if (entry.class_info == class_info)
            return;
    table.push_back({class_info, rank});
}

ExtractorRegistration::~ExtractorRegistration()
{
    auto& table = registered_extractors();
    std::erase_if(table, [this](const SRegisteredExtractor& entry)
                  { return entry.class_info == m_class_info; });
}

void fnRegisterExtractors(CZUBList<Extractor*>& extractors)
{
    // Sorting a copy leaves the table itself in registration order.
    std::vector<SRegisteredExtractor> ordered = registered_extractors();
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const SRegisteredExtractor& a, const SRegisteredExtractor& b)
                     {
                         if (a.rank != b.rank)
                             return a.rank < b.rank;
                         // Registration order across source files is not fixed by the language, so
                         // equal ranks are settled by class name to give the same order in every
                         // build.
                         return wxStrcmp(a.class_info->GetClassName(),
                                         b.class_info->GetClassName()) < 0;
                     });
    wxClassInfo* const base = wxCLASSINFO(Extractor);
    for (const SRegisteredExtractor& entry : ordered)
    {
        // Checked before CreateObject, so that only classes able to make an instance and deriving
        // from Extractor are tried.
        if (entry.class_info == base || !entry.class_info->IsKindOf(base) ||
            !entry.class_info->IsDynamic())
            continue;
        wxObject* object = entry.class_info->CreateObject();
        auto* extractor = wxDynamicCast(object, Extractor);
        if (extractor == nullptr)
        {
            // Also reached with a null object, for which delete does nothing.
            delete object;
            continue;
        }
        extractors.AddTail(extractor);
    }
}

CZUBFileName fnExtractionChoiceName(const SExtractionRequest& request)
{
    // Used exactly as given: version-control suffixes are stripped from the input name only.
    if (!request.treat_as.is_empty())
        return CZUBFileName(request.treat_as);
    return ZubMime::strip_version_control_suffixes(CZUBFileName(request.input));
}

ZubError fnDispatchExtraction(const CZUBList<Extractor*>& extractors,
                              const SExtractionRequest& request)
{
    const CZUBFileName name = fnExtractionChoiceName(request);
    // The choice name only selects the extractor; extract receives the real input path, so
    // treat_as never changes which file is read.
    for (auto it = extractors.Begin(); it != extractors.End(); ++it)
        if ((*it)->accepts(name))
            return (*it)->extract(CZUBFileName(request.input), CZUBFileName(request.destination),
                                  request.force, request.format);

    // The message is translated before the path fills it, so that a path holding "$0"
    // or "%s" stays as it is.
    return ZubError(1091, Extractor::fill_message("%s not in a recognized format", request.input));
}
