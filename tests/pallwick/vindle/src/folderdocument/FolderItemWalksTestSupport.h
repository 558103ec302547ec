// A loaded folder comparison over a real tree of depth three on both sides, with walks read
// back as item paths, a python3 model of the pre-order, mirror and breadth-first orders over
// the union of both sides, and a user interface that counts its yields, refuses on demand,
// records its log and answers questions from a script.
#pragma once

#include "pallwick/vindle/src/folderdocument/ZPVDFolderItemIterators.h"
#include "tests/pallwick/vindle/src/folderdocument/FoldersDocumentTestSupport.h"

#include <string>
#include <vector>

namespace folders_test
{
using ItemIterator = ZPVindleFoldersDocument::ItemIterator;
using Cursor = ZPVindleFoldersDocument::ItemCursor;
using CursorPtr = ZubSmartPtr<ZPVindleFoldersDocument::ItemCursor>;

class WalkUi : public NQNoUserInterface
{
public:
    bool vrb_yield() override
    {
        ++yields;
        return refuse_after < 0 || yields <= refuse_after;
    }
    void log_with_date(int level, const wxString& message, const wxString& origin,
                       const wxDateTime&) override
    {
        entries.push_back(std::to_string(level) + " " + origin.utf8_string() + ": " +
                          message.utf8_string());
    }
    ZubError ask_question(const ZubDescStr& text, const STriStateQuestionAnswers&, ZubTriState,
                          bool* do_not_ask, ZubTriState& answer, std::int32_t) override
    {
        questions.push_back(str8(text));
        if (do_not_ask)
            *do_not_ask = false;
        answer = answer_given;
        return ZubError(question_code);
    }
    void enter_progress_zone(int type) override
    {
        events.push_back("enter " + std::to_string(type));
    }
    void leave_progress_zone() override { events.push_back("leave"); }
    void set_work_type_title(const ZubDescStr& title) override
    {
        events.push_back("title " + str8(title));
    }
    void no_progress_zone(bool enter) override
    {
        events.push_back(enter ? "no-progress on" : "no-progress off");
    }

    int yields = 0;
    // Refuses every yield after this many (-1: never).
    int refuse_after = -1;
    std::vector<std::string> entries;
    std::vector<std::string> questions;
    std::vector<std::string> events;
    ZubTriState answer_given = 1;
    int question_code = 0;
};

class ItemWalks : public FoldersDocument
{
public:
    // L and R, depth three; folders are named d*, files f*, so that the presented order
    // (by name) and "folders first" agree.
    void make_tree()
    {
        python("for d in ['L/d1/d11', 'R/d1/d11', 'L/d1/d12', 'R/d2/d21', 'L/d3', 'R/d3']:\n"
               "    os.makedirs(d)\n"
               "for f in ['L/d1/d11/f111', 'L/d1/d11/f112', 'R/d1/d11/f112', 'L/d1/d12/f121',\n"
               "          'L/d1/f11', 'R/d1/f11', 'R/d2/d21/f211', 'R/d2/f21', 'L/f1', 'R/f1',\n"
               "          'L/f2', 'R/d3/f31']:\n"
               "    open(f, 'w').write(f)\n");
    }
    // A comparison of the fixture's L and R.
    DocumentPtr load_pair(SDocumentSpec spec = SDocumentSpec())
    {
        spec.urls[0] = local("L");
        spec.urls[1] = local("R");
        return load(spec);
    }
    DocumentPtr load_tree(const SDocumentSpec& spec = SDocumentSpec())
    {
        make_tree();
        return load_pair(spec);
    }

    // The walk orders of the python3 model over the union of L and R: "pre", "mirror"
    // (a node, then its children last to first) or "breadth"; the root is "".
    std::vector<std::string> model(const std::string& order)
    {
        const std::string out = run(
            "cd " + shell_quoted(root) + " && python3 -c " +
            shell_quoted("import os, sys\n"
                         "def kids(rel):\n"
                         "    names = {}\n"
                         "    for side in ('L', 'R'):\n"
                         "        p = os.path.join(side, rel)\n"
                         "        if os.path.isdir(p):\n"
                         "            for n in os.listdir(p):\n"
                         "                names[n] = names.get(n, False) or os.path.isdir(os.path.join(p, n))\n"
                         "    ordered = sorted(names, key=lambda n: (not names[n], n.encode()))\n"
                         "    return [(rel + '/' + n if rel else n) for n in ordered]\n"
                         "order = sys.argv[1]\n"
                         "out = []\n"
                         "def pre(rel, mirror):\n"
                         "    out.append(rel)\n"
                         "    k = kids(rel)\n"
                         "    for c in (reversed(k) if mirror else k):\n"
                         "        pre(c, mirror)\n"
                         "if order == 'breadth':\n"
                         "    level = ['']\n"
                         "    while level:\n"
                         "        out.extend(level)\n"
                         "        level = [c for rel in level for c in kids(rel)]\n"
                         "else:\n"
                         "    pre('', order == 'mirror')\n"
                         "for p in out:\n"
                         "    print('<' + p + '>')\n") +
            " " + order);
        std::vector<std::string> paths;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            if (line.size() >= 2)
                paths.push_back(line.substr(1, line.size() - 2));
        return paths;
    }

    static std::string path_of(const ItemIterator& position)
    {
        const ZubSmartPtr<ZPFolderDiffTreeObject> object =
            ZPVindleFoldersDocument::get_tree_object(position);
        return object ? str8(object->get_path()) : "<none>";
    }
    // The paths a walk yields until its end (at most `limit` items); a failure is added as
    // "!<code>".
    std::vector<std::string> walk(Cursor& items, NQUserInterface* user_interface,
                                  std::size_t limit = 1000)
    {
        std::vector<std::string> paths;
        for (std::size_t n = 0; n < limit; ++n)
        {
            ItemIterator position;
            const ZubError code = items.next_item(user_interface, position);
            if (code.code() >= 1000)
            {
                paths.push_back("!" + std::to_string(code.code()));
                break;
            }
            if (position.IsEnd())
                break;
            paths.push_back(path_of(position));
        }
        return paths;
    }
    ItemIterator node(Document& document, const std::string& path)
    {
        ItemIterator out;
        if (path.empty())
            return document.object_management().root();
        EXPECT_EQ(0, document.find_item_by_path(u8s(path), &ui, kRoleUndefined, out).code()) << path;
        return out;
    }
    SFolderItemDiffStatus& record(Document& document, const std::string& path)
    {
        ZPFolderDiffTreeObject* object =
            fnAsFolderDiffTreeObject(node(document, path)->object.pointer());
        return *document.get_item_status(*object, false);
    }
    CursorPtr whole(Document& document, bool forward, ZPVindleFoldersDocument::SVisitLimiter limiter,
                    const ItemIterator& end = ItemIterator(), bool include_start = true)
    {
        return CursorPtr(new ZPVindleFoldersDocument::DocIterator(
            document, forward, include_start, ItemIterator(), ItemIterator(), limiter, nullptr,
            nullptr, kRoleUndefined, end));
    }

    WalkUi walk_ui;
};
} // namespace folders_test
