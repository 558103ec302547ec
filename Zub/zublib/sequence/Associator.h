// Zub::Differentiation::Seq::Associator: what the aligner of several texts asks
// of the comparison that feeds it. For now the one interface a live comparison
// implements for it: the order in which couples of files are walked.
#pragma once

#include "Zub/zublib/core/FixedStorage.h"
#include "Zub/zublib/dynamic/SCouple.h"

namespace Zub::Differentiation::Seq
{

class Associator
{
public:
    // Answers, for a start file and the files to cover, the couples to walk
    // so that each covered file is reached from the start file through
    // couples already walked.
    class CouplesOrderer
    {
    public:
        virtual ~CouplesOrderer() = default;
        // files: nb_files file indices (borrowed). couples is resized to the
        // couples found, in walking order.
        virtual void get_couples_order(int start_file, const int* files, int nb_files,
                                       FixedStorage<SCouple>& couples) = 0;
    };
};

} // namespace Zub::Differentiation::Seq
