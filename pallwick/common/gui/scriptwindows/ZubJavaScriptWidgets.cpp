// Widget objects: `get_value` and `set_value` by kind of control, list-control and tree
// selections, and the item lists of choices, combo boxes and list boxes with their items.
#include "Zub/zublib/script/SZubSOITable.h"
#include "Zub/zublib/script/ZubInterpretHeap.h"
#include "Zub/zublib/script/ZubJavaScriptArray.h"
#include "Zub/zublib/script/ZubJavaScriptDate.h"
#include "Zub/zublib/script/ZubNativeBinding.h"
#include "pallwick/common/gui/scriptwindows/ZubJavaScriptWindows.h"
#include "pallwick/common/gui/scriptwindows/ZubJavaScriptWindowsSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/treectrl.h>
#include <wx/wupdlock.h>

// Lets scripts read and write native controls through one pair of calls, and edit the rows of
// choices, combo boxes and list boxes like an array. Each call fetches the live window, lets
// `control_kind` classify it and converts between the script value and the toolkit's type. The
// `items` member builds an `Items` list on first read; its `Item` elements address a row by list
// and index and go to the native control on each access. Script data therefore sits in the
// control, where the collector reaches it through `Items`. Once the window is gone, `set_window`
// detaches the list and row access raises the destroyed-window error.
wxIMPLEMENT_DYNAMIC_CLASS(ZubJavaScriptWidget, ZubJavaScriptWindow);
wxIMPLEMENT_ABSTRACT_CLASS(ZubJavaScriptWidget::Items, ZubInterpreter::NativeArrayScripter);
wxIMPLEMENT_ABSTRACT_CLASS(ZubJavaScriptWidget::Item, ZubPrototypedScriptableObject);

using ZubInterpreter::SClassDesc;
using ZubInterpreter::SObjectDesc;
using ZubScriptWindows::is_absent;
using ZubScriptWindows::live_window;
using ZubScriptWindows::method;
using ZubScriptWindows::text_of;

namespace
{
// The id in each row is what `find_uid` answers for that name, and a negative answer means the
// name belongs to the base class. `get_local_state` compares the answer with `member_items`.
const SZubSOITable::SEntry widget_entries[] = {
    {zub_static_str("items"), ZubJavaScriptWidget::member_items, false, false},
};
SZubSOIClassTable widget_table(widget_entries, std::uint32_t(std::size(widget_entries)),
                               "ZubJavaScriptWidget");

// `Item::set_state` and `Item::get_local_state` each test for one of these two ids and treat the
// other as the remaining case, so a third row here needs a branch of its own in both.
const SZubSOITable::SEntry item_entries[] = {
    {zub_static_str("label"), ZubJavaScriptWidget::Item::member_label, false, true},
    {zub_static_str("data"), ZubJavaScriptWidget::Item::member_data, false, true},
};
SZubSOIClassTable item_table(item_entries, std::uint32_t(std::size(item_entries)),
                             "ZubJavaScriptWidget::Item");

// The rows of the value tables, in their order: the first class that matches decides (on
// wxGTK a combo box is also a choice, so it comes first).
enum EControlKind
{
    kind_text,
    kind_combo,
    kind_check,
    kind_toggle,
    kind_choice, // a choice or a list box
    kind_radio,
    kind_spin,
    kind_list,
    kind_tree,
    kind_gauge,
    kind_slider,
    kind_date,
    kind_other
};

// The casts also accept derived classes, so a wxCheckListBox is handled as a list box.
// `widget_get_value` and `widget_set_value` static_cast according to this answer, so a kind may be
// returned only for the classes their cases cast to.
EControlKind control_kind(wxWindow* window)
{
    if (wxDynamicCast(window, wxTextCtrl) != nullptr)
        return kind_text;
    if (wxDynamicCast(window, wxComboBox) != nullptr)
        return kind_combo;
    if (wxDynamicCast(window, wxCheckBox) != nullptr)
        return kind_check;
    if (wxDynamicCast(window, wxToggleButton) != nullptr)
        return kind_toggle;
    if (wxDynamicCast(window, wxChoice) != nullptr || wxDynamicCast(window, wxListBox) != nullptr)
        return kind_choice;
    if (wxDynamicCast(window, wxRadioButton) != nullptr)
        return kind_radio;
    if (wxDynamicCast(window, wxSpinCtrl) != nullptr)
        return kind_spin;
    if (wxDynamicCast(window, wxListCtrl) != nullptr)
        return kind_list;
    if (wxDynamicCast(window, wxTreeCtrl) != nullptr)
        return kind_tree;
    if (wxDynamicCast(window, wxGauge) != nullptr)
        return kind_gauge;
    if (wxDynamicCast(window, wxSlider) != nullptr)
        return kind_slider;
    if (wxDynamicCast(window, wxDatePickerCtrl) != nullptr)
        return kind_date;
    return kind_other;
}

// The item container of a control that has an item list, or null.
wxItemContainer* item_container(wxWindow* window)
{
    // wxItemContainer is a mix-in that does not derive from wxObject, so wxDynamicCast cannot
    // reach it from a window and the language's own cast is needed.
    const EControlKind kind = control_kind(window);
    return kind == kind_combo || kind == kind_choice ? dynamic_cast<wxItemContainer*>(window)
                                                     : nullptr;
}

// The message carries the run-time class name of the window, so a script sees which control was
// refused. The window must not be null here.
RuntimeError raise_unhandled(ZubInterpretStack& stack, wxWindow* window)
{
    return stack.throw_parameterized_error(
        sec_type_error, text_of("widget type not yet handled $0"),
        ZubDescStr(wxString(window->GetClassInfo()->GetClassName())));
}

// An index in upper-case hexadecimal, "-" before a negative one.
ZubDescStr hexadecimal(std::int32_t index)
{
    // Widening to 64 bits comes before the negation because -2147483648 has no positive
    // counterpart in 32 bits; it prints as "-80000000". Likewise 255 gives "FF" and -5 gives "-5".
    const std::int64_t wide = index;
    return ZubDescStr(wxString::Format("%s%llX", wide < 0 ? "-" : "",
                                       static_cast<unsigned long long>(wide < 0 ? -wide : wide)));
}

// The index appears in the message in hexadecimal, so a rejected 31 reads '1F'.
RuntimeError raise_invalid_index(ZubInterpretStack& stack, std::int32_t index)
{
    return stack.throw_parameterized_error(
        sec_range_error, text_of("cannot select item: invalid index '$0'"), hexadecimal(index));
}

// Raised where script data would meet a control that holds untyped pointers, or where a row is
// copied between two lists of which just one holds client objects.
RuntimeError raise_data_kinds(ZubInterpretStack& stack)
{
    return stack.throw_error(sec_error, text_of("items data types are not in accordance"));
}

// Whether `value` is an instance of the `Array` the environment's scope chain finds.
RuntimeError is_script_array(ZubInterpretStack& stack, const ZubVariant& value, bool& array)
{
    // The flag is cleared first, so each early return with 0 means "not an array" and not a
    // failure. A value that is no object, or a stack without a script environment, ends here.
    array = false;
    auto* environment = dynamic_cast<SZubJavaScriptEnvironment*>(stack.get_environment_link());
    if (value.get_type() != zvt_object || environment == nullptr)
        return 0;
    const SZubSOI name = SZubSOI::named("Array");
    ZubIGCVariant constructor(&stack);
    if (const RuntimeError error = environment->scope_chain.resolve_value(name, constructor.value))
        return error;
    if (constructor.value.get_type() == zvt_reference)
    {
        // The scope chain can answer with a reference, a base object plus a name, instead of the
        // value itself. The constructor is then read from that base; a reference without a base
        // means there is nothing to compare with.
        ZubScriptableObject* base = constructor.value.get_reference().base;
        if (base == nullptr)
            return 0;
        if (const RuntimeError error =
                ZubScriptableObject::get_member(base, name, stack, constructor.value))
            return error;
    }
    ZubScriptableObject* function = nullptr;
    if (!constructor.value.as_object(function))
        return 0;
    // The test is the constructor's own `has_instance`, the one `instanceof` is built on, so a
    // script that puts another `Array` in scope changes what counts as an array. An answer that is
    // not a boolean counts as no.
    ZubIGCVariant answer(&stack);
    if (const RuntimeError error = function->has_instance(stack, value, answer.value))
        return error;
    array = answer.value.get_type() == zvt_boolean && answer.value.get_boolean();
    return 0;
}

// `visit` (element) for each element 0 to length - 1 of an array, or for the value itself;
// the first failure ends the walk.
template <class Visit>
RuntimeError for_each_element(ZubInterpretStack& stack, const ZubVariant& value, Visit visit)
{
    bool array = false;
    if (const RuntimeError error = is_script_array(stack, value, array))
        return error;
    // A lone value is visited as if it were a list of one, so a script may pass 3 as well as [3].
    if (!array)
        return visit(value);
    // The length is read once before the walk, so elements that a visit appends are not visited.
    ZubScriptableObject* object = value.get_object();
    std::uint32_t length = 0;
    if (const RuntimeError error = ZubInterpretStack::get_length_property(stack, object, length))
        return error;
    ZubIGCVariant element(&stack);
    for (std::uint32_t index = 0; index < length; ++index)
    {
        // The walk can be ended from here by an error, with the elements before `index` already
        // visited and their effects kept.
        if (const RuntimeError error = ZubJavaScript::yield_every_4096(stack, index))
            return error;
        if (const RuntimeError error =
                ZubScriptableObject::get_member(object, SZubSOI(index), stack, element.value))
            return error;
        if (const RuntimeError error = visit(element.value))
            return error;
    }
    return 0;
}

RuntimeError optional_separator(ZubInterpretStack& stack, const ZubVariant& value,
                                wxString& separator)
{
    // The default is set before the test, so a missing argument leaves "/". An empty text given on
    // purpose stays empty, and `toggle_tree_item` then takes a whole path as one label.
    separator = "/";
    if (is_absent(value))
        return 0;
    ZubDescStr text;
    if (const RuntimeError error = ZubInterpreter::value_text(stack, value, text))
        return error;
    separator = text.to_wx();
    return 0;
}

// ---- Values of the kinds of control ------------------------------------------------------

RuntimeError selected_list_items(ZubInterpretStack& stack, wxListCtrl& list, ZubVariant& result)
{
    // The array is filled in `holder` and reaches `result` only when complete, so a failure
    // halfway hands no partial array to the script.
    ZubIGCVariant holder(&stack);
    ZubJavaScriptArray* array = nullptr;
    if (const RuntimeError error = ZubJavaScriptArray::create_value(stack, holder.value, array))
        return error;
    std::uint32_t next = 0;
    ZubVariant index;
    // The search starts before row 0 with -1, goes on after the row found last and ends when -1
    // comes back. With rows 2 and 5 selected the array is [2, 5]; with none it is empty.
    for (long item = -1;
         (item = list.GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1;)
    {
        index.set_number(double(item));
        if (const RuntimeError error =
                ZubScriptableObject::put_member(array, SZubSOI(next++), stack, index))
            return error;
    }
    result = holder.value;
    return 0;
}

// The labels from the first level under the root down to `item`, joined.
wxString tree_path(const wxTreeCtrl& tree, wxTreeItemId item, const wxString& separator)
{
    // The walk goes upwards and puts each label in front: for c under b under a, the path grows
    // from "c" to "b/c" to "a/b/c". The root gives "", which `toggle_tree_item` reads as the root
    // again. A path can be followed back only if no label contains the separator.
    const wxTreeItemId root = tree.GetRootItem();
    wxString path;
    // `first` is a flag of its own because testing for an empty path would fail on an empty label:
    // an unnamed item under "a" must give "a/", not "a".
    for (bool first = true; item.IsOk() && item != root;
         item = tree.GetItemParent(item), first = false)
        path = first ? tree.GetItemText(item) : tree.GetItemText(item) + separator + path;
    return path;
}

RuntimeError selected_tree_paths(ZubInterpretStack& stack, const wxTreeCtrl& tree,
                                 const wxString& separator, ZubVariant& result)
{
    // As in `selected_list_items`, the result is assigned after the last path is stored. Element i
    // is the path of selection i in the order the tree reports them.
    ZubIGCVariant holder(&stack);
    ZubJavaScriptArray* array = nullptr;
    if (const RuntimeError error = ZubJavaScriptArray::create_value(stack, holder.value, array))
        return error;
    wxArrayTreeItemIds selections;
    tree.GetSelections(selections);
    ZubVariant path;
    for (std::size_t i = 0; i < selections.size(); ++i)
    {
        path.set_string(ZubDescStr(tree_path(tree, selections[i], separator)));
        if (const RuntimeError error =
                ZubScriptableObject::put_member(array, SZubSOI(std::uint32_t(i)), stack, path))
            return error;
    }
    result = holder.value;
    return 0;
}

// Choices and list boxes share the wxItemContainerImmutable base, so one call serves both. With
// nothing selected the answer is -1, the same number that `select_choice` accepts to select
// nothing.
int single_selection(wxWindow* window)
{
    auto* list = wxDynamicCast(window, wxListBox);
    if (list == nullptr || !list->HasMultipleSelection())
        return dynamic_cast<wxItemContainerImmutable*>(window)->GetSelection();
    // A list box of several selections has no single selection: its first one.
    wxArrayInt selections;
    return list->GetSelections(selections) > 0 ? selections[0] : wxNOT_FOUND;
}

// `result` is undefined until a case succeeds, and a window that is gone ends the call before any
// cast. The only argument read is the tree's path separator.
RuntimeError widget_get_value(ZubScriptableObject* self, std::uint32_t argc,
                              ZubInterpretStack& stack, ZubVariant& result, std::uint32_t, bool)
{
    result.set_undefined();
    wxWindow* window = nullptr;
    if (const RuntimeError error = live_window(self, stack, window))
        return error;
    switch (control_kind(window))
    {
    case kind_text:
        result.set_string(ZubDescStr(static_cast<wxTextCtrl*>(window)->GetValue()));
        return 0;
    case kind_combo:
        result.set_string(ZubDescStr(static_cast<wxComboBox*>(window)->GetValue()));
        return 0;
    case kind_check:
    {
        // A box in the third state reads as undefined, which `widget_set_value` turns back into
        // the third state. A two-state box gives just true or false.
        auto* box = static_cast<wxCheckBox*>(window);
        const wxCheckBoxState state = box->Get3StateValue();
        if (box->Is3State() && state == wxCHK_UNDETERMINED)
            result.set_undefined();
        else
            result.set_boolean(state == wxCHK_CHECKED);
        return 0;
    }
    case kind_toggle:
        result.set_boolean(static_cast<wxToggleButton*>(window)->GetValue());
        return 0;
    case kind_choice:
        // Choices and list boxes report a position, not a label; a combo box reports its text
        // instead because that text need not be one of its items.
        result.set_number(single_selection(window));
        return 0;
    case kind_radio:
        result.set_boolean(static_cast<wxRadioButton*>(window)->GetValue());
        return 0;
    case kind_spin:
        result.set_number(static_cast<wxSpinCtrl*>(window)->GetValue());
        return 0;
    case kind_list:
        // List controls and trees answer with an array even when a single item or none is
        // selected, so scripts need no special case for one selection.
        return selected_list_items(stack, *static_cast<wxListCtrl*>(window), result);
    case kind_tree:
    {
        wxString separator;
        if (const RuntimeError error =
                optional_separator(stack, stack.get_parameter(0, argc), separator))
            return error;
        return selected_tree_paths(stack, *static_cast<wxTreeCtrl*>(window), separator, result);
    }
    case kind_gauge:
        result.set_number(static_cast<wxGauge*>(window)->GetValue());
        return 0;
    case kind_slider:
        result.set_number(static_cast<wxSlider*>(window)->GetValue());
        return 0;
    case kind_date:
    {
        // The milliseconds of an invalid wxDateTime may not be asked for, as the toolkit asserts,
        // so validity is tested first. A picker without a date gives a Date that holds NaN, and
        // `set_date` takes such a Date back.
        const wxDateTime date = static_cast<wxDatePickerCtrl*>(window)->GetValue();
        return ZubJavaScriptDate::make(stack,
                                       date.IsValid() ? date.GetValue().ToDouble()
                                                      : std::numeric_limits<double>::quiet_NaN(),
                                       result);
    }
    default:
        return raise_unhandled(stack, window);
    }
}

// Selects by index (any non-text; -1 selects none) or by label regardless of case; a combo
// box whose items have no label equal to the text takes the text itself.
RuntimeError select_choice(ZubInterpretStack& stack, wxWindow* window, bool combo,
                           const ZubVariant& value)
{
    // The cast cannot give null as long as callers pass only windows of kind combo or choice, as
    // `widget_set_value` does.
    auto* items = dynamic_cast<wxItemContainer*>(window);
    // The value is reduced to a primitive before text and number are told apart, so an object that
    // converts to text selects by label and not by index.
    ZubIGCVariant primitive(&stack);
    if (const RuntimeError error = stack.get_heap()->to_primitive(
            stack, value, primitive.value, ZubScriptableObject::hint_none, false))
        return error;
    if (primitive.value.get_type() == zvt_string)
    {
        const wxString text = primitive.value.get_string().to_wx();
        // Two searches are made, first ignoring case and then exact. With an item "Apple", the
        // text "apple" selects that item, and a combo box then also takes "apple" as its text,
        // since no label equals it exactly. In a choice or list box, a text without a match
        // changes nothing and raises no error.
        const int found = items->FindString(text, false);
        if (found != wxNOT_FOUND)
            items->SetSelection(found);
        if (combo && items->FindString(text, true) == wxNOT_FOUND)
            static_cast<wxComboBox*>(window)->SetValue(text);
        return 0;
    }
    // With 3 items the accepted range is -1 to 2; an index of 3 raises the range error. The count
    // is widened to 64 bits so that comparing it with a negative index stays signed.
    std::int32_t index = 0;
    if (const RuntimeError error = stack.get_heap()->to_int32(stack, primitive.value, index))
        return error;
    // The toolkit asserts on an index outside its items.
    if (index < wxNOT_FOUND || index >= std::int64_t(items->GetCount()))
        return raise_invalid_index(stack, index);
    // An index of -1 goes through to the toolkit, which takes wxNOT_FOUND as "select nothing".
    items->SetSelection(index);
    return 0;
}

// Selects one more row and leaves the others alone; clearing the old selection is up to
// `set_list_selection`. Only a value that already is a string is searched as a label, while
// objects go through the number conversion, unlike in `select_choice`.
RuntimeError select_list_item(ZubInterpretStack& stack, wxListCtrl& list, const ZubVariant& value)
{
    long item = -1;
    if (value.get_type() == zvt_string)
    {
        // Starting from -1 searches from the first row, and without the partial flag the label has
        // to match as a whole. No match is an error here, whereas a choice ignores it.
        item = list.FindItem(-1, value.get_string().to_wx());
        if (item == -1)
            return stack.throw_parameterized_error(
                sec_error, text_of("cannot select item: item '$0' not found"), value.get_string());
    }
    else
    {
        std::int32_t index = 0;
        if (const RuntimeError error = stack.get_heap()->to_int32(stack, value, index))
            return error;
        // -1 is refused, since a list control is cleared by passing an empty array: the old
        // selection is removed and no element follows.
        if (index < 0 || index >= list.GetItemCount())
            return raise_invalid_index(stack, index);
        item = index;
    }
    // The third argument is a mask: only the selected bit changes, and the focus of the row stays
    // as it was.
    list.SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    return 0;
}

// The old selection is removed before the first element is looked at. If a later element fails,
// the rows selected before it stay selected and the former selection does not come back.
RuntimeError set_list_selection(ZubInterpretStack& stack, wxListCtrl& list, const ZubVariant& value)
{
    // Painting is held until this object goes out of scope, which covers the error returns as
    // well.
    const wxWindowUpdateLocker frozen(&list);
    for (long item = -1;
         (item = list.GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1;)
        list.SetItemState(item, 0, wxLIST_STATE_SELECTED);
    return for_each_element(stack, value,
                            [&](const ZubVariant& element)
                            { return select_list_item(stack, list, element); });
}

// Toggles the selection of the item at `path` (steps split at the separator; "" the root).
RuntimeError toggle_tree_item(ZubInterpretStack& stack, wxTreeCtrl& tree, const wxString& separator,
                              const ZubVariant& value)
{
    // The text is kept in its original form beside the wxString, because the error messages quote
    // the whole path.
    ZubDescStr path_text;
    if (const RuntimeError error = ZubInterpreter::value_text(stack, value, path_text))
        return error;
    const wxString path = path_text.to_wx();
    wxTreeItemId item = tree.GetRootItem();
    std::size_t start = 0;
    // For "a/b" the first step takes "a" and moves `start` to 2; the second finds no separator,
    // takes "b" and ends the loop. `start` may equal the length, so "a/" has a second step with an
    // empty label and reaches an unnamed child, as `tree_path` writes it. An empty path skips the
    // loop and leaves the root.
    for (int step = 0; !path.empty() && start <= path.length(); ++step)
    {
        // An empty separator cannot split: the rest is one step.
        const std::size_t end = separator.empty() ? wxString::npos : path.find(separator, start);
        const wxString label =
            path.substr(start, end == wxString::npos ? wxString::npos : end - start);
        // `child` starts out invalid, so a tree without a root falls into the error below at step
        // 0 without asking for children.
        wxTreeItemId child;
        if (item.IsOk())
        {
            wxTreeItemIdValue cookie;
            // Labels are compared with case, and among siblings of the same label the first one
            // wins. The cookie carries the position from one call to the next and must be the same
            // variable in both.
            for (child = tree.GetFirstChild(item, cookie);
                 child.IsOk() && tree.GetItemText(child) != label;
                 child = tree.GetNextChild(item, cookie))
            {
            }
        }
        // Steps count from 0: if "a" exists but has no child "x", the path "a/x" reports step 1
        // with label 'x'.
        if (!child.IsOk())
            return stack.throw_parameterized_error(
                sec_error,
                text_of("cannot select item: in '$0', step $1 with label '$2' was not found"),
                path_text, ZubDescStr(wxString::Format("%d", step)), ZubDescStr(label));
        item = child;
        if (end == wxString::npos)
            break;
        start = end + separator.length();
    }
    // The loop returns by itself when a step fails, so an invalid item gets here only with an
    // empty path on a tree that has no root.
    if (!item.IsOk())
        return stack.throw_parameterized_error(
            sec_error,
            text_of("cannot select item: in '$0', step $1 with label '$2' was not found"),
            path_text, text_of("0"), path_text);
    // The new state is the opposite of the current one, so a path that occurs twice in one array
    // ends up unselected again.
    tree.SelectItem(item, !tree.IsSelected(item));
    return 0;
}

// The separator is converted first, so a value that cannot become text fails while the old
// selection is still in place. After that the selection is cleared, which makes the toggling in
// `toggle_tree_item` select each path at its first occurrence.
RuntimeError set_tree_selection(ZubInterpretStack& stack, wxTreeCtrl& tree, const ZubVariant& value,
                                const ZubVariant& separator_value)
{
    wxString separator;
    if (const RuntimeError error = optional_separator(stack, separator_value, separator))
        return error;
    const wxWindowUpdateLocker frozen(&tree);
    tree.UnselectAll();
    return for_each_element(stack, value,
                            [&](const ZubVariant& element)
                            { return toggle_tree_item(stack, tree, separator, element); });
}

RuntimeError value_boolean(ZubInterpretStack& stack, const ZubVariant& value, bool& flag)
{
    return stack.get_heap()->to_boolean(stack, value, flag);
}

// Only a Date object is accepted; numbers and texts are not converted and raise the type error. A
// Date that holds NaN stands for "no date".
RuntimeError set_date(ZubInterpretStack& stack, wxDatePickerCtrl& picker, const ZubVariant& value)
{
    ZubJavaScriptDate* date = nullptr;
    if (!value.as_object(date))
        return stack.throw_error(sec_type_error, text_of("parameter 0 should be a Date object"));
    const double time = date->get_time();
    if (std::isnan(time))
    {
        // Only a picker that allows no date takes the invalid one (the toolkit asserts).
        if (!picker.HasFlag(wxDP_ALLOWNONE))
            return stack.throw_error(sec_range_error, text_of("invalid date"));
        picker.SetValue(wxInvalidDateTime);
        return 0;
    }
    // The script's milliseconds go over unscaled, just as `widget_get_value` reads them, and the
    // cast drops any fraction. NaN has to be dealt with before this point because converting it to
    // an integer is undefined.
    picker.SetValue(wxDateTime(wxLongLong(static_cast<wxLongLong_t>(time))));
    return 0;
}

// The second argument counts only for trees, as the path separator. Each case converts the script
// value before it touches the control, except lists and trees, which clear their selection first
// and convert element by element.
RuntimeError widget_set_value(ZubScriptableObject* self, std::uint32_t argc,
                              ZubInterpretStack& stack, ZubVariant& result, std::uint32_t, bool)
{
    result.set_undefined();
    wxWindow* window = nullptr;
    if (const RuntimeError error = live_window(self, stack, window))
        return error;
    const ZubVariant& value = stack.get_parameter(0, argc);
    // These two are declared ahead of the switch because C++ forbids a jump to a case label past
    // an initialisation; cases with variables of their own use braces for the same reason.
    bool flag = false;
    std::int32_t number = 0;
    const EControlKind kind = control_kind(window);
    switch (kind)
    {
    case kind_text:
    {
        ZubDescStr text;
        if (const RuntimeError error = ZubInterpreter::value_text(stack, value, text))
            return error;
        // SetValue, unlike ChangeValue, also sends the text event, so handlers of the control run
        // as if the user had typed.
        static_cast<wxTextCtrl*>(window)->SetValue(text.to_wx());
        return 0;
    }
    case kind_check:
    {
        auto* box = static_cast<wxCheckBox*>(window);
        // An absent value means the third state, the counterpart of the undefined that
        // `widget_get_value` returns. A two-state box must not be given that state, as the toolkit
        // asserts, and is unchecked instead.
        if (is_absent(value))
        {
            box->Set3StateValue(box->Is3State() ? wxCHK_UNDETERMINED : wxCHK_UNCHECKED);
            return 0;
        }
        if (const RuntimeError error = value_boolean(stack, value, flag))
            return error;
        box->Set3StateValue(flag ? wxCHK_CHECKED : wxCHK_UNCHECKED);
        return 0;
    }
    case kind_toggle:
        if (const RuntimeError error = value_boolean(stack, value, flag))
            return error;
        static_cast<wxToggleButton*>(window)->SetValue(flag);
        return 0;
    case kind_combo:
    // Both kinds share the selection code; the flag lets only a combo box take a text that none of
    // its labels equals.
    case kind_choice:
        return select_choice(stack, window, kind == kind_combo, value);
    case kind_radio:
        if (const RuntimeError error = value_boolean(stack, value, flag))
            return error;
        static_cast<wxRadioButton*>(window)->SetValue(flag);
        return 0;
    case kind_list:
        return set_list_selection(stack, *static_cast<wxListCtrl*>(window), value);
    case kind_tree:
        return set_tree_selection(stack, *static_cast<wxTreeCtrl*>(window), value,
                                  stack.get_parameter(1, argc));
    case kind_date:
        return set_date(stack, *static_cast<wxDatePickerCtrl*>(window), value);
    case kind_spin:
    case kind_gauge:
    case kind_slider:
        // The three numeric kinds share one conversion, so a value that cannot become a number
        // leaves the control as it was.
        if (const RuntimeError error = stack.get_heap()->to_int32(stack, value, number))
            return error;
        if (kind == kind_spin)
            static_cast<wxSpinCtrl*>(window)->SetValue(number);
        else if (kind == kind_slider)
            static_cast<wxSlider*>(window)->SetValue(number);
        else
        {
            // Clamped into the range, as spin controls and sliders do themselves (the
            // toolkit asserts on a gauge value past its range).
            auto* gauge = static_cast<wxGauge*>(window);
            // With a range of 100, a value of 150 sets 100 and -3 sets 0.
            gauge->SetValue(std::clamp(number, 0, gauge->GetRange()));
        }
        return 0;
    default:
        return raise_unhandled(stack, window);
    }
}

// ---- Item lists ----------------------------------------------------------------------------

ZubJavaScriptWidgetItemsClientData* script_data(wxItemContainer& items, unsigned int index)
{
    // The toolkit allows GetClientObject only on a container that holds client objects, hence the
    // test first. Null also comes back for an item without data and for client objects of another
    // class, so callers must handle null in each case.
    return items.HasClientObjectData()
               ? dynamic_cast<ZubJavaScriptWidgetItemsClientData*>(items.GetClientObject(index))
               : nullptr;
}

// Gives item `index` the script data `value`. A control that holds untyped data cannot
// take objects: the toolkit would delete its pointers as client objects.
RuntimeError set_script_data(ZubInterpretStack& stack, wxItemContainer& items, unsigned int index,
                             const ZubVariant& value)
{
    if (items.HasClientUntypedData())
        return raise_data_kinds(stack);
    // The container takes ownership: it deletes the object when the item is deleted or its data is
    // replaced. The first such call also settles that this container holds objects from then on.
    items.SetClientObject(index, new ZubJavaScriptWidgetItemsClientData(value));
    return 0;
}

// Inserts an item at `index` (the count appends), with script data unless `data` is absent.
RuntimeError insert_item(ZubInterpretStack& stack, wxItemContainer& items, unsigned int index,
                         const wxString& label, const ZubVariant& data)
{
    // The data kind is tested before the item is created; `set_script_data` would refuse as well,
    // but only after a row without its data had been added.
    if (!is_absent(data) && items.HasClientUntypedData())
        return raise_data_kinds(stack);
    // A sorted control chooses the place itself, so the position returned by the toolkit is used
    // for the data and not `index`: appending "a" to "b" and "c" gives 0, not 2. A sorted control
    // also accepts Append but not Insert.
    const int at = index == items.GetCount() ? items.Append(label) : items.Insert(label, index);
    return is_absent(data) || at < 0 ? 0 : set_script_data(stack, items, unsigned(at), data);
}

// The live native container of the item list `this`; the destroyed-window error otherwise.
RuntimeError live_items(ZubScriptableObject* self, ZubInterpretStack& stack,
                        wxItemContainer*& items)
{
    // A receiver that is not an item list and a list whose window is gone end in the same
    // destroyed-window error.
    auto* list = wxDynamicCast(self, ZubJavaScriptWidget::Items);
    items = list != nullptr ? list->get_container() : nullptr;
    return items != nullptr ? 0 : ZubJavaScriptWindow::raise_destroyed(stack);
}

RuntimeError text_argument(ZubInterpretStack& stack, std::uint32_t i, std::uint32_t argc,
                           wxString& text)
{
    ZubDescStr value;
    if (const RuntimeError error =
            ZubInterpreter::value_text(stack, stack.get_parameter(i, argc), value))
        return error;
    text = value.to_wx();
    return 0;
}

// The result is unsigned, so callers need to test only the upper bound.
RuntimeError index_argument(ZubInterpretStack& stack, std::uint32_t i, std::uint32_t argc,
                            std::uint32_t& index)
{
    return stack.get_heap()->to_uint32(stack, stack.get_parameter(i, argc), index);
}

// These values are stored in `items_methods` and come back as `selector` in `items_method`.
// `items_remove` has no case label and is served by `default`, so a new value needs its own case
// there.
enum EItemsMethod : std::uint32_t
{
    items_find,
    items_append,
    items_insert,
    items_clear,
    items_remove
};

// One function serves all five list methods, so the check for a live container is made in one
// place before any argument is converted.
RuntimeError items_method(ZubScriptableObject* self, std::uint32_t argc, ZubInterpretStack& stack,
                          ZubVariant& result, std::uint32_t selector, bool)
{
    result.set_undefined();
    wxItemContainer* items = nullptr;
    if (const RuntimeError error = live_items(self, stack, items))
        return error;
    wxString label;
    std::uint32_t index = 0;
    switch (selector)
    {
    case items_find:
        if (const RuntimeError error = text_argument(stack, 0, argc, label))
            return error;
        // The search ignores case, and a label that is not found gives -1 rather than an error.
        result.set_number(items->FindString(label, false));
        return 0;
    case items_append:
        if (const RuntimeError error = text_argument(stack, 0, argc, label))
            return error;
        // Passing the count as the position makes `insert_item` append. Without a second argument
        // the item gets no script data.
        return insert_item(stack, *items, items->GetCount(), label, stack.get_parameter(1, argc));
    case items_insert:
        // Both arguments are converted before the position is tested, so a label that cannot
        // become text raises an error even when the position is out of range. With 3 items,
        // position 3 appends and position 4 is ignored without an error.
        if (const RuntimeError error = index_argument(stack, 0, argc, index))
            return error;
        if (const RuntimeError error = text_argument(stack, 1, argc, label))
            return error;
        return index > items->GetCount()
                   ? 0
                   : insert_item(stack, *items, index, label, stack.get_parameter(2, argc));
    case items_clear:
        // The container deletes its client objects along with the rows. `Item` objects that
        // scripts still hold then read as undefined, as their index lies past the count.
        items->Clear();
        return 0;
    default:
        if (const RuntimeError error = index_argument(stack, 0, argc, index))
            return error;
        // Rows after the removed one move down by one, while an `Item` addresses its row by index:
        // after removing row 0, the element for index 1 shows what was row 2. An index past the
        // end is ignored.
        if (index < items->GetCount())
            items->Delete(index);
        return 0;
    }
}

// Both functions ignore the selector, hence the 0.
const SObjectDesc widget_methods[] = {
    method(zub_static_str("get_value"), 1, widget_get_value, 0, wxCLASSINFO(ZubJavaScriptWidget)),
    method(zub_static_str("set_value"), 2, widget_set_value, 0, wxCLASSINFO(ZubJavaScriptWidget)),
};
// The five rows share one function and differ in the selector, which has to match the method name
// in the same row.
const SObjectDesc items_methods[] = {
    method(zub_static_str("find"), 1, items_method, items_find,
           wxCLASSINFO(ZubJavaScriptWidget::Items)),
    method(zub_static_str("append"), 2, items_method, items_append,
           wxCLASSINFO(ZubJavaScriptWidget::Items)),
    method(zub_static_str("insert"), 3, items_method, items_insert,
           wxCLASSINFO(ZubJavaScriptWidget::Items)),
    method(zub_static_str("clear"), 0, items_method, items_clear,
           wxCLASSINFO(ZubJavaScriptWidget::Items)),
    method(zub_static_str("remove"), 1, items_method, items_remove,
           wxCLASSINFO(ZubJavaScriptWidget::Items)),
};
// `get_local_state` looks up the global "System.Windows.Widget.Items" to give a list its
// prototype, so the name here and the text there must stay the same.
const SClassDesc widget_classes[] = {
    {zub_static_str("System.Windows.Widget"), zub_static_str("System.Windows.Window"),
     wxCLASSINFO(ZubInterpretObject), widget_methods, std::uint32_t(std::size(widget_methods))},
    {zub_static_str("System.Windows.Widget.Items"), zub_static_str("Object"),
     wxCLASSINFO(ZubInterpretObject), items_methods, std::uint32_t(std::size(items_methods))},
};

// `set_value_at` and `get_element_key` static_cast the objects they receive to `Item`, so the
// class named here has to be the one that `make_element_scripter` creates.
ZubInterpreter::NativeArrayScripter::SSettings items_settings()
{
    ZubInterpreter::NativeArrayScripter::SSettings settings;
    settings.items_writable = true;
    settings.length_writable = true;
    settings.item_class = wxCLASSINFO(ZubJavaScriptWidget::Item);
    return settings;
}

// Tells the names that need the native control from the rest, so a detached list still answers for
// its methods. Without a heap the common id of "length" cannot be fetched, and only indexes are
// recognised.
bool is_length_or_index(ZubInterpretStack& stack, const SZubSOI& id)
{
    return id.is_index() ||
           (stack.get_heap() != nullptr && id == stack.get_heap()->common_id(cmi_length));
}
} // namespace

// ---- Widget --------------------------------------------------------------------------------

const SClassDesc* ZubJavaScriptWidget::class_descriptions(std::uint32_t& count)
{
    count = std::uint32_t(std::size(widget_classes));
    return widget_classes;
}

// A script can hold on to the list after the window is destroyed. Detaching it here keeps it from
// using its plain pointer into the dead control.
void ZubJavaScriptWidget::set_window(wxWindow* window)
{
    ZubJavaScriptWindow::set_window(window);
    if (window == nullptr && m_items != nullptr)
        m_items->detach();
}

ZubDescStr ZubJavaScriptWidget::get_class() const
{
    return text_of("System.Windows.Widget");
}

RuntimeError ZubJavaScriptWidget::set_state(const SZubSOI& id, ZubInterpretStack& stack,
                                            const ZubVariant& value)
{
    // Names outside the table are passed to the window class. A write to `items` has no effect and
    // gives no error while the window lives.
    if (widget_table.get().find_uid(id) < 0)
        return ZubJavaScriptWindow::set_state(id, stack, value);
    // `items` is read-only.
    return get_window() != nullptr ? 0 : raise_destroyed(stack);
}

RuntimeError ZubJavaScriptWidget::fill_local_members_map(ZubInterpretStack& stack,
                                                         CombStorage<SZubSOI>& list, bool all)
{
    if (const RuntimeError error = widget_table.get().fill_members_map(list, all))
        return error;
    return ZubJavaScriptWindow::fill_local_members_map(stack, list, all);
}

RuntimeError ZubJavaScriptWidget::get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                                  ZubVariant& value)
{
    // The list is made on the first read and kept, so repeated reads of `items` give the script
    // the same object.
    if (widget_table.get().find_uid(id) != member_items)
        return ZubJavaScriptWindow::get_local_state(id, stack, value);
    wxWindow* window = get_window();
    if (window == nullptr)
        return raise_destroyed(stack);
    if (m_items == nullptr)
    {
        wxItemContainer* container = item_container(window);
        // A control without rows, such as a check box, gives null instead of an error, so a script
        // can test for it.
        if (container == nullptr)
        {
            value.set_null();
            return 0;
        }
        // The new object is registered with the heap, and `gc_mark_used` marks it through the
        // widget, so the list stays alive as long as the widget is reachable.
        m_items = new Items(container);
        if (ZubInterpretHeap* heap = stack.get_heap())
            heap->add_object(m_items);
        // The prototype brings `find`, `append` and the other list methods; indexes and `length`
        // come from the native array class and do not depend on it.
        if (auto* environment =
                dynamic_cast<SZubJavaScriptEnvironment*>(stack.get_environment_link()))
            (void)m_items->set_prototype(
                stack, environment->get_global(text_of("System.Windows.Widget.Items")));
    }
    value.set_object(m_items);
    return 0;
}

bool ZubJavaScriptWidget::has_local_property(const SZubSOI& id, ZubInterpretStack& stack,
                                             bool& enumerable, bool& writable)
{
    return widget_table.get().has_local_property(id, enumerable, writable) ||
           ZubJavaScriptWindow::has_local_property(id, stack, enumerable, writable);
}

// `m_items` has to be marked here because the widget's pointer to it is a plain member that the
// base class does not know.
void ZubJavaScriptWidget::gc_mark_used(ZubInterpretHeap& heap) const
{
    ZubJavaScriptWindow::gc_mark_used(heap);
    heap.mark_used(m_items);
}

// ---- Items ---------------------------------------------------------------------------------

ZubJavaScriptWidget::Items::Items(wxItemContainer* container)
    : NativeArrayScripter(items_settings(), 1000, false), m_container(container)
{
}

ZubDescStr ZubJavaScriptWidget::Items::get_class() const
{
    return text_of("System.Windows.Widget.Items");
}

RuntimeError ZubJavaScriptWidget::Items::set_state(const SZubSOI& id, ZubInterpretStack& stack,
                                                   const ZubVariant& value)
{
    // Only `length` and the indexes need the control, so just these raise the error after a
    // detach; other names go on to the base class.
    if (m_container == nullptr && is_length_or_index(stack, id))
        return raise_destroyed(stack);
    return NativeArrayScripter::set_state(id, stack, value);
}

RuntimeError ZubJavaScriptWidget::Items::get_local_state(const SZubSOI& id,
                                                         ZubInterpretStack& stack,
                                                         ZubVariant& value)
{
    // Without this test a detached list would look empty, since `get_count` then gives 0, and a
    // script could not tell a destroyed window from a list without rows.
    if (m_container == nullptr && is_length_or_index(stack, id))
        return raise_destroyed(stack);
    return NativeArrayScripter::get_local_state(id, stack, value);
}

bool ZubJavaScriptWidget::Items::has_local_property(const SZubSOI& id, ZubInterpretStack& stack,
                                                    bool& enumerable, bool& writable)
{
    if (!NativeArrayScripter::has_local_property(id, stack, enumerable, writable))
        return false;
    // Whatever the base class says about writing is replaced, so each property it finds is
    // reported as writable.
    writable = true;
    return true;
}

void ZubJavaScriptWidget::Items::gc_mark_used(ZubInterpretHeap& heap) const
{
    // The values live in the native control as client data, where the collector does not look by
    // itself. A value referred to only by an item would be collected if this walk were left out.
    // Its cost grows with the number of rows in each marking.
    NativeArrayScripter::gc_mark_used(heap);
    if (m_container == nullptr || !m_container->HasClientObjectData())
        return;
    for (unsigned int i = 0, count = m_container->GetCount(); i < count; ++i)
        if (const auto* data = script_data(*m_container, i))
            heap.mark_used(data->get_value().get_held_object());
}

// The new element has only its index; its list is set through `set_container`, and until then the
// element behaves as if its window were destroyed.
ZubScriptableObject* ZubJavaScriptWidget::Items::make_element_scripter(std::uint32_t index)
{
    return new Item(index);
}

std::uint32_t ZubJavaScriptWidget::Items::get_element_key(ZubScriptableObject* item)
{
    return static_cast<Item*>(item)->get_index();
}

// A detached list reports 0 rows, so code that loops over the count never gets to the missing
// control.
std::uint32_t ZubJavaScriptWidget::Items::get_count()
{
    return m_container != nullptr ? m_container->GetCount() : 0;
}

RuntimeError ZubJavaScriptWidget::Items::set_value_at(ZubInterpretStack& stack, std::uint32_t index,
                                                      ZubScriptableObject* object)
{
    // The assignment copies label and data; it does not tie the row to the source object. The
    // source may belong to another control, so both containers have to be live, and the source row
    // may have been removed since the object was obtained.
    auto* source = static_cast<Item*>(object);
    wxItemContainer* from =
        source->get_list() != nullptr ? source->get_list()->get_container() : nullptr;
    if (m_container == nullptr || from == nullptr)
        return raise_destroyed(stack);
    if (source->get_index() >= from->GetCount())
        return stack.throw_error(sec_range_error, text_of("item index out of range"));
    // Both lists must agree on holding client objects. A list whose items never got data does not
    // count as holding any, so copying between it and a list with script data is refused in either
    // direction.
    if (m_container->HasClientObjectData() != from->HasClientObjectData())
        return raise_data_kinds(stack);
    // Writing past the end first appends empty items up to the index, as arrays grow.
    if (index >= m_container->GetCount())
        if (const RuntimeError error = set_length(stack, index + 1))
            return error;
    const unsigned int source_index = source->get_index();
    m_container->SetString(index, from->GetString(source_index));
    // Each container deletes its own client objects, so the value is wrapped in a new object;
    // sharing one would delete it twice. A source without script data passes null, which clears
    // what the target row had. Untyped pointers are not owned by the container and are copied as
    // they are.
    if (m_container->HasClientObjectData())
    {
        const ZubJavaScriptWidgetItemsClientData* data = script_data(*from, source_index);
        m_container->SetClientObject(
            index,
            data != nullptr ? new ZubJavaScriptWidgetItemsClientData(data->get_value()) : nullptr);
    }
    else if (m_container->HasClientUntypedData() && from->HasClientUntypedData())
        m_container->SetClientData(index, from->GetClientData(source_index));
    return 0;
}

RuntimeError ZubJavaScriptWidget::Items::set_length(ZubInterpretStack& stack, std::uint32_t length)
{
    if (m_container == nullptr)
        return raise_destroyed(stack);
    // Emptying the list takes a single toolkit call, without the row-by-row loop below.
    if (length == 0)
    {
        m_container->Clear();
        return 0;
    }
    std::uint64_t step = 0;
    // Rows are taken from the end, so the remaining ones keep their indexes and their data.
    while (m_container->GetCount() > length)
    {
        if (const RuntimeError error = ZubJavaScript::yield_every_4096(stack, step++))
            return error;
        m_container->Delete(m_container->GetCount() - 1);
    }
    // Appended in blocks, the user interface asked to go on before each.
    for (std::uint64_t appended = 0; m_container->GetCount() < length; appended += 4096)
    {
        if (const RuntimeError error = ZubJavaScript::yield_every_4096(stack, appended))
            return error;
        // The last block is cut to what is missing: growing from 0 to 10000 rows appends 4096,
        // 4096 and 1808 empty labels.
        const unsigned int block = std::min<unsigned int>(length - m_container->GetCount(), 4096);
        m_container->Append(wxArrayString(block, wxString()));
    }
    return 0;
}

// ---- Item ----------------------------------------------------------------------------------

ZubJavaScriptWidget::Item::~Item()
{
    // The list is told that this element is going away. The pointer is still good here only
    // because `gc_mark_used` keeps the list alive as long as the element is reachable.
    if (m_list != nullptr)
        m_list->dereference_contained(this);
}

ZubDescStr ZubJavaScriptWidget::Item::get_class() const
{
    return text_of("System.Windows.Widget.Item");
}

void ZubJavaScriptWidget::Item::set_container(ZubScriptableObject* container)
{
    // A container of another class, or null, leaves no list, and the members of the element then
    // raise the destroyed-window error.
    m_list = wxDynamicCast(container, Items);
}

RuntimeError ZubJavaScriptWidget::Item::set_state(const SZubSOI& id, ZubInterpretStack& stack,
                                                  const ZubVariant& value)
{
    const std::int32_t uid = item_table.get().find_uid(id);
    if (uid < 0)
        return 0; // items have no other members
    wxItemContainer* items = m_list != nullptr ? m_list->get_container() : nullptr;
    if (items == nullptr)
        return ZubJavaScriptWindow::raise_destroyed(stack);
    // Writing to a row that is gone is an error, while reading it gives undefined.
    if (m_index >= items->GetCount())
        return stack.throw_error(sec_range_error, text_of("item index out of range"));
    // Unlike `insert_item`, this stores an undefined value too, as a data object that holds
    // undefined; both read back the same.
    if (uid == member_data)
        return set_script_data(stack, *items, m_index, value);
    ZubDescStr text;
    if (const RuntimeError error = ZubInterpreter::value_text(stack, value, text))
        return error;
    items->SetString(m_index, text.to_wx());
    return 0;
}

RuntimeError ZubJavaScriptWidget::Item::fill_local_members_map(ZubInterpretStack&,
                                                               CombStorage<SZubSOI>& list, bool all)
{
    return item_table.get().fill_members_map(list, all);
}

RuntimeError ZubJavaScriptWidget::Item::get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                                        ZubVariant& value)
{
    const std::int32_t uid = item_table.get().find_uid(id);
    // A name outside the table is answered with "no value", which differs from a member that
    // exists and is undefined.
    if (uid < 0)
        return sst_no_value;
    wxItemContainer* items = m_list != nullptr ? m_list->get_container() : nullptr;
    if (items == nullptr)
        return ZubJavaScriptWindow::raise_destroyed(stack);
    // An index the list no longer reaches reads like a missing element.
    if (m_index >= items->GetCount())
    {
        value.set_undefined();
        return 0;
    }
    if (uid == member_label)
    {
        value.set_string(ZubDescStr(items->GetString(m_index)));
        return 0;
    }
    // Rows without data and rows whose client data was not set by a script both read as undefined.
    const ZubJavaScriptWidgetItemsClientData* data = script_data(*items, m_index);
    if (data != nullptr)
        value = data->get_value();
    else
        value.set_undefined();
    return 0;
}

bool ZubJavaScriptWidget::Item::has_local_property(const SZubSOI& id, ZubInterpretStack&,
                                                   bool& enumerable, bool& writable)
{
    return item_table.get().has_local_property(id, enumerable, writable);
}

void ZubJavaScriptWidget::Item::gc_mark_used(ZubInterpretHeap& heap) const
{
    // Marking the list from its element lets a script keep just `items[0]` and still reach the
    // control through `m_list`.
    ZubPrototypedScriptableObject::gc_mark_used(heap);
    heap.mark_used(m_list);
}
