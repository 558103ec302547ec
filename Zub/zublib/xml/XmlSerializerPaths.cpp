// XmlSerializer: relative paths, path steps, queries, and moving attributes and contents
// between paths.
#include "Zub/zublib/xml/XmlSerializer.h"

#include <cstring>
#include <string>
#include <vector>

using XMLite::XNode;

namespace
{
// Passes the length along, so the text need not be null-terminated.
ZubDescStr text_of(const std::string& bytes)
{
    return XMLite::utf8_bytes(bytes.data(), bytes.size());
}

// A step split at "@", "[", "=", "'" and "]": the parts (empty ones kept) and the
// separators met.
struct SStepParts
{
    std::vector<std::string> parts;
    std::string separators;
};

// Returns one more part than separators. "item[@id='7']" gives the six separators [ @ = ' ' ] and
// the parts "item", "", "id", "", "7", "", "", so the name test is part 0, the predicate's
// attribute part 2 and its value part 4. "item[@id]" gives three separators and the same places
// for the first two.
SStepParts split_step(const std::string& step)
{
    SStepParts result;
    result.parts.emplace_back();
    for (char c : step)
    {
        // strchr also finds the terminator of its own search string, so a null byte in the step
        // has to be ruled out separately.
        if (std::strchr("@[=']", c) && c)
        {
            result.separators += c;
            result.parts.emplace_back();
        }
        else
            result.parts.back() += c;
    }
    return result;
}

// Returns at least one step, and keeps empty ones: "a//b" gives "a", "", "b", and a leading "/"
// gives an empty first step. Callers rely on this to turn such paths down. A "/" within a
// predicate value splits too.
std::vector<std::string> split_path(const std::string& path)
{
    std::vector<std::string> steps(1);
    for (char c : path)
    {
        if (c == '/')
            steps.emplace_back();
        else
            steps.back() += c;
    }
    return steps;
}

bool is_element_child(const XNode* n)
{
    return n->is_element();
}

// Where ResolvePath in create mode will end, found without creating anything: the
// existing element `reached` and `depth` levels of elements to be created below it (0:
// `reached` itself). False when that depends on what creating would set (a "." or ".."
// step with a predicate below a missing step) or when ResolvePath will fail anyway;
// `reached` is then the last existing element met.
bool predict_destination(XmlSerializer& xml, XmlSerializer::Element start, const ZubDescStr& path,
                         XmlSerializer::Element& reached, std::size_t& depth)
{
    reached = start;
    depth = 0;
    const std::string text = XMLite::utf8_string(path);
    if (text.empty())
        return true;
    for (const std::string& step : split_path(text))
    {
        // ResolvePath answers 1023 for an empty step, so there is no destination to predict.
        if (step.empty())
            return false;
        if (step[0] == '@')
            return true; // an attribute of the element reached (the last step)
        if (depth > 0)
        {
            // Below a missing step every element is new and empty.
            if (step == ".")
                continue;
            if (step == "..")
            {
                // Leaving a new element leads to its parent, which is again new, or `reached` once
                // depth is back at 0. For "x/../b" with x missing, depth goes 1, 0, and b is then
                // looked up among the existing children of `reached`.
                --depth;
                continue;
            }
            if (step.compare(0, 2, ".[") == 0 || step.compare(0, 3, "..[") == 0)
                return false;
            ++depth;
            continue;
        }
        XmlSerializer::Element next = nullptr;
        ZubDescStr attribute;
        // Probes with must_exist set, so that a missing step is reported instead of created. The
        // description such a failure leaves on the thread is dropped, because here it is an answer
        // and not an error.
        const int code = xml.ResolvePathStep(reached, text_of(step), true, nullptr, next, attribute);
        ZubError::clear_thread_description();
        // A plain ".." that finds nothing is at the document node, where create mode fails as
        // well, so it does not count as an element to be created.
        if (code == 1116 && step != "..")
            depth = 1; // created below `reached`
        else if (code >= 1000)
            return false;
        else
            reached = next;
    }
    return true;
}
} // namespace

// Resolves one step from `element`; a null handle stands for the document node. With a cursor,
// repeated calls walk through the matching children: null starts at the first child, a link is the
// next child to try, and cursor_end() means that nothing is left and gives 1116. Without
// must_exist, a child that is not found is created.
int XmlSerializer::ResolvePathStep(Element element, const ZubDescStr& step_text, bool must_exist,
                                   Cursor* cursor, Element& out, ZubDescStr& attribute)
{
    XNode* from = node(element);
    if (cursor && *cursor == cursor_end())
    {
        ZubError::clear_thread_description();
        return 1116;
    }
    const std::string step = XMLite::utf8_string(step_text);
    if (!step.empty() && step[0] == '@')
    {
        attribute = text_of(step.substr(1));
        if (must_exist && !from->find_attribute(attribute))
            return absent(item_attribute, attribute);
        // An attribute step stays on the same element and gives the attribute's name beside it.
        // Without must_exist the attribute may be missing; it is not created here.
        out = element;
        return 0;
    }
    // An empty attribute name tells the caller that the result is an element, so what an earlier
    // step left there must go.
    attribute = ZubDescStr(ZubEnc::utf8);
    if (step == ".")
    {
        out = element;
        return 0;
    }
    if (step == "..")
    {
        if (!from->parent)
            return absent(item_child_element, text_of(".."));
        // The document node is handed out as the null handle, as at the end of this method.
        out = from->parent == this ? nullptr : from->parent;
        return 0;
    }
    const SStepParts split = split_step(step);
    const std::size_t count = split.separators.size();
    if (!split.separators.empty() && split.separators[0] != '[')
        return ZubError(1023).code();
    // No separators is a bare name, three is "name[@attribute]" and six is
    // "name[@attribute='value']".
    if (count != 0 && count != 3 && count != 6)
        return ZubError(1023).code();
    const std::string& test = split.parts[0];
    const bool has_predicate = count >= 3;
    const ZubDescStr predicate_name = has_predicate ? text_of(split.parts[2]) : ZubDescStr();
    const bool has_value = count == 6;
    const ZubDescStr predicate_value =
        has_value ? text_of(split.parts[4]) : ZubDescStr(ZubEnc::utf8);
    auto accepts = [&](const XNode* candidate)
    {
        if (!has_predicate)
            return true;
        // Without a value it is enough that the attribute is there. [@id] accepts every candidate
        // with an id, while [@id=''] accepts just those whose id is empty.
        const ZubDescStr* value = candidate->attribute_value(predicate_name);
        return value && (!has_value || XMLite::same_bytes(*value, predicate_value));
    };

    XNode* result = nullptr;
    if (test == "." || test == "..")
    {
        // A predicate on "." or ".." tests this one candidate. The document node has no parent,
        // which is why the candidate may be null.
        XNode* candidate = test == "." ? from : from->parent;
        if (candidate && accepts(candidate))
            result = candidate;
        if (cursor)
            *cursor = cursor_end();
    }
    else
    {
        const bool any = test == "*";
        const ZubDescStr name = text_of(test);
        Cursor link = (cursor && *cursor) ? *cursor : from->children.Begin().node();
        for (; link; link = link->next)
        {
            XNode* candidate = link->value;
            // A text node keeps its text in `name` as well, so "*" must ask for the node's kind;
            // accepting every child would return texts.
            const bool named =
                any ? is_element_child(candidate) : XMLite::same_bytes(candidate->name, name);
            if (named && accepts(candidate))
            {
                result = candidate;
                break;
            }
        }
        // Points past the match, so the next call goes on from there. A match on the last child
        // sets the end at once, which spares the caller a further call that finds nothing.
        if (cursor)
            *cursor = result && link->next ? link->next : cursor_end();
    }
    if (!result)
    {
        if (must_exist)
            return absent(item_child_element, text_of(test));
        Element created = nullptr;
        const int code = AddElement(element, text_of(test), created);
        if (code >= 1000)
            return code;
        // The new element gets the predicate's attribute, empty when the step gave no value, so
        // that resolving the same step again finds this element instead of creating a second one.
        if (has_predicate)
            created->set_attribute(predicate_name, predicate_value);
        result = created;
    }
    out = result == this ? nullptr : result;
    return 0;
}

// Follows the steps from `start`, each from the element the one before it gave. "a/b/@id" ends
// with `out` at b and `attribute` "id"; "a/b" leaves `attribute` empty. Steps are checked as they
// are reached, so in create mode the elements made for earlier steps stay when a later one fails.
// `out` is set on success alone.
int XmlSerializer::ResolvePath(Element start, const ZubDescStr& path, bool must_exist, Element& out,
                               ZubDescStr& attribute)
{
    attribute = ZubDescStr(ZubEnc::utf8);
    const std::string text = XMLite::utf8_string(path);
    if (text.empty())
    {
        out = start;
        return 0;
    }
    Element current = start;
    const std::vector<std::string> steps = split_path(text);
    for (std::size_t i = 0; i < steps.size(); ++i)
    {
        // This also turns down a path with a leading "/": starting at the document node is a
        // feature of Query.
        if (steps[i].empty())
            return ZubError(1023).code();
        // An attribute has nothing below it, so it can only be the last step.
        if (i + 1 < steps.size() && steps[i][0] == '@')
            return ZubError(1035).code();
        Element next = nullptr;
        const int code =
            ResolvePathStep(current, text_of(steps[i]), must_exist, nullptr, next, attribute);
        if (code >= 1000)
            return code;
        current = next;
    }
    out = current;
    return 0;
}

// Finds both ends of a move. The source is resolved first and must exist, so a wrong source path
// fails before the destination path creates any element. With `attributes` set, both paths must
// end in an attribute step.
int XmlSerializer::resolve_move(Element start, const ZubDescStr& source_path,
                                const ZubDescStr& destination_path, Element destination_start,
                                bool attributes, SMoveEnds& ends)
{
    int code = ResolvePath(start, source_path, true, ends.source, ends.source_attribute);
    if (code >= 1000)
        return code;
    if (attributes && ends.source_attribute.is_empty())
        return ZubError(1003).code();
    // element_end() means that no separate start was given. Null cannot serve for that, as it is
    // the handle of the document node.
    code = ResolvePath(destination_start == element_end() ? start : destination_start,
                       destination_path, false, ends.destination, ends.destination_attribute);
    if (code >= 1000)
        return code;
    if (attributes && ends.destination_attribute.is_empty())
        return ZubError(1003).code();
    return 0;
}

// Works within one element too: moving "@a" to "@b" reads a, sets b and then removes a, which
// amounts to a rename. Elements missing on the destination path are created.
int XmlSerializer::MoveAttribute(Element start, const ZubDescStr& source_path,
                                 const ZubDescStr& destination_path, Element destination_start)
{
    SMoveEnds ends;
    int code = resolve_move(start, source_path, destination_path, destination_start, true, ends);
    if (code >= 1000)
        return code;
    ZubDescStr value;
    code = GetAttribute(ends.source, ends.source_attribute, value);
    if (code >= 1000)
        return code;
    SetAttribute(ends.destination, ends.destination_attribute, value);
    return RemoveAttribute(ends.source, ends.source_attribute);
}

int XmlSerializer::MoveContent(Element start, const ZubDescStr& source_path,
                               const ZubDescStr& destination_path, Element destination_start)
{
    Element source = nullptr;
    ZubDescStr source_attribute;
    int code = ResolvePath(start, source_path, true, source, source_attribute);
    if (code >= 1000)
        return code;
    XNode* from = node(source);
    // Strict: a node does not count as inside itself, so the tests below compare for equality
    // separately.
    const auto inside = [](const XNode* inner, const XNode* outer)
    {
        for (const XNode* up = inner->parent; up; up = up->parent)
            if (up == outer)
                return true;
        return false;
    };
    // One end inside the other: clearing the destination would free the source, or the
    // source would be moved into itself. Refused before a missing destination is created
    // (below the last existing element its path reaches).
    // (A path whose end cannot be told so is refused when it meets the source's line.)
    const Element base = destination_start == element_end() ? start : destination_start;
    Element end = nullptr;
    std::size_t depth = 0;
    const bool known = predict_destination(*this, base, destination_path, end, depth);
    const XNode* reached = node(end);
    const bool related = reached == from || inside(reached, from) || inside(from, reached);
    // With depth above 0 the end will be a new, empty element, so only a source at or above
    // `reached` is refused: "a" to "a/new" fails, "a/b" to "a/new" is fine. With depth 0 the end
    // exists, and "a/b" to "a" fails because clearing a would free b. "a" to "a" passes here and
    // ends below with nothing done.
    if (!known ? related
               : depth > 0 ? reached == from || inside(reached, from)
                           : reached != from && related)
        return ZubError(1003).code();
    Element destination = nullptr;
    ZubDescStr destination_attribute;
    code = ResolvePath(base, destination_path, false, destination, destination_attribute);
    if (code >= 1000)
        return code;
    XNode* to = node(destination);
    if (from == to)
        return 0;
    // The same rule again, now on the element really reached and before anything is cleared.
    if (inside(to, from) || inside(from, to))
        return ZubError(1003).code();
    to->clear();
    // Nodes are moved, not copied, so pointers to them stay valid. Each one is detached before it
    // gets its new parent, and taking the first until the list is empty avoids stepping an
    // iterator over a list that changes.
    while (!from->children.is_empty())
    {
        XNode* child = *from->children.Begin();
        from->detach_child(child);
        to->insert_child_before(child, nullptr);
    }
    while (!from->attributes.is_empty())
    {
        XMLite::XAttr* moved = *from->attributes.Begin();
        from->detach_attribute(moved);
        to->attach_attribute(moved);
    }
    // The source element is empty by now, and it goes too: its content lives on under the
    // destination's name.
    return RemoveElement(source, false);
}

// Handles the first step and calls itself with the rest for each element matched. "." as the rest
// marks the end of the path, so "a" and "a/" mean the same. In "a//b" the step is "a" and the rest
// "/b", whose empty first step then starts the walk over all levels. Matches are not merged:
// "//.." gives a parent once for each of its child elements.
int XmlSerializer::query_from(XNode* element, const ZubDescStr& path_text,
                              CZUBList<SQueryMatch>& out)
{
    const std::string path = XMLite::utf8_string(path_text);
    const std::size_t slash = path.find('/');
    const std::string step = path.substr(0, slash);
    const std::string rest_bytes = slash == std::string::npos ? "." : path.substr(slash + 1);
    const std::string rest = rest_bytes.empty() ? "." : rest_bytes;
    const ZubDescStr rest_text = text_of(rest);
    const Element handle = element == this ? nullptr : element;

    if (step.empty())
    {
        // "//": the rest at this element and at every element below it, in document order.
        // Further "/" right after it add nothing but another walk of every element below
        // each one (a run of them would take exponential time): one walk serves.
        const std::size_t kept = rest.find_first_not_of('/');
        const ZubDescStr below = text_of(kept == std::string::npos ? "." : rest.substr(kept));
        // A stack of its own instead of recursion over the levels. Children go on in reverse, so
        // the first child is popped first and its whole subtree comes before its next sibling.
        std::vector<XNode*> pending{element};
        while (!pending.empty())
        {
            XNode* current = pending.back();
            pending.pop_back();
            const int code = query_from(current, below, out);
            if (code >= 1000)
                return code;
            std::vector<XNode*> children;
            for (auto it = current->children.Begin(); it != current->children.End(); ++it)
                if ((*it)->is_element())
                    children.push_back(*it);
            pending.insert(pending.end(), children.rbegin(), children.rend());
        }
        return 0;
    }
    if (step == "*")
    {
        for (auto it = element->children.Begin(); it != element->children.End(); ++it)
        {
            if (!(*it)->is_element())
                continue;
            const int code = query_from(*it, rest_text, out);
            if (code >= 1000)
                return code;
        }
        return 0;
    }
    if (step == "@*")
    {
        if (rest != ".")
            return ZubError(1091).code();
        for (auto it = element->attributes.Begin(); it != element->attributes.End(); ++it)
            out.AddTail(SQueryMatch{handle, (*it)->name});
        return 0;
    }
    if (step == ".")
    {
        if (rest == ".")
        {
            out.AddTail(SQueryMatch{handle, ZubDescStr(ZubEnc::utf8)});
            return 0;
        }
        return query_from(element, rest_text, out);
    }
    if (step[0] == '@' && rest != ".")
        return ZubError(1035).code();
    // Steps that give the element itself, its parent or an attribute match once.
    const bool single =
        step[0] == '@' || step == ".." || step.rfind(".[", 0) == 0 || step.rfind("..[", 0) == 0;
    Cursor cursor = nullptr;
    const ZubDescStr step_text = text_of(step);
    for (;;)
    {
        Element match = nullptr;
        ZubDescStr attribute;
        const int code = ResolvePathStep(handle, step_text, true, &cursor, match, attribute);
        // Nothing found is the normal end of the loop, so a query without matches succeeds with an
        // empty list.
        if (code == 1116)
            return 0;
        if (code >= 1000)
            return code;
        if (rest == ".")
            out.AddTail(SQueryMatch{match, attribute});
        else
        {
            const int deeper = query_from(node(match), rest_text, out);
            if (deeper >= 1000)
                return deeper;
        }
        if (single || cursor == cursor_end())
            return 0;
    }
}

// A leading "/" moves the start to the document node and is cut off: "/a" looks for a at the top
// level, and "//a" becomes "/a", whose empty first step searches every level. On an error `out`
// keeps the matches found before it.
int XmlSerializer::Query(Element start, const ZubDescStr& path, CZUBList<SQueryMatch>& out)
{
    out.Empty();
    std::string text = XMLite::utf8_string(path);
    XNode* from = node(start);
    if (!text.empty() && text[0] == '/')
    {
        from = this;
        text.erase(0, 1);
    }
    return query_from(from, text_of(text), out);
}

int XmlSerializer::QueryFirst(Element start, const ZubDescStr& path, Element& out,
                              ZubDescStr* attribute)
{
    CZUBList<SQueryMatch> matches;
    const int code = Query(start, path, matches);
    if (code >= 1000)
        return code;
    if (matches.is_empty())
        return absent(item_element_path, path);
    const SQueryMatch& first = *matches.Begin();
    // A caller that passed no `attribute` could not tell an attribute match from its element, so
    // the match is refused and `out` stays as it was.
    if (!first.attribute.is_empty() && !attribute)
        return ZubError(1023).code();
    out = first.element;
    if (attribute)
        *attribute = first.attribute;
    return 0;
}

int XmlSerializer::QueryElements(Element start, const ZubDescStr& path, CZUBList<Element>& out)
{
    out.Empty();
    CZUBList<SQueryMatch> matches;
    const int code = Query(start, path, matches);
    if (code >= 1000)
        return code;
    for (auto it = matches.Begin(); it != matches.End(); ++it)
    {
        // A bare element handle cannot express an attribute, so a path that ends in one fails.
        if (!it->attribute.is_empty())
            return ZubError(1023).code();
        out.AddTail(it->element);
    }
    return 0;
}
