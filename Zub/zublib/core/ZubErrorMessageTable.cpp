// The built-in message table, in code order.
#include "Zub/zublib/core/ZubErrorMessageTable.h"

#include <algorithm>
#include <iterator>

namespace
{
struct Row
{
    int code;
    const char* message;
};

constexpr Row k_messages[] = {
    {0, "Success"},
    {1002, "Function not implemented"},
    {1003, "Inconsistency found"},
    {1004, "Operation canceled by the user"},
    {1006, "Insufficient access rights"},
    {1007, "Current state of the object prevents user from doing that"},
    {1008, "User need to confirm (or force) this action, some non-obvious information will be "
           "lost"},
    {1009, "User need to confirm this action, because he wants to act on an object he does not "
           "own"},
    {1010, "User need to confirm this action, because the move operation has some non-obvious "
           "effects"},
    {1011, "User need to confirm this action, because the action needs to remove a checkout "
           "entry before proceeding"},
    {1012, "User acts on an object owned by another user"},
    {1013, "Operation did not work, but may if you retry"},
    {1014, "Source and destination of an operation are equal whereas it is not authorized"},
    {1023, "Invalid parameter"},
    {1024, "Insufficient memory"},
    {1025, "Access rights prevents this action"},
    {1037, "The network file system cannot be found"},
    {1040, "File system item has wrong or unexpected type for operation"},
    {1041, "Sharing violation"},
    {1042, "The composition of two paths gave an invalid result"},
    {1049, "File or folder already exists"},
    {1060, "The connection with the server was lost"},
    {1063, "Type of link differs on client and server"},
    {1064, "File system item not found"},
    {1068, "Incomplete path"},
    {1071, "Item is not checked-out for given user/context: cannot operate"},
    {1074, "Item needs to be merged"},
    {1079, "The data used as the base of current work changed unexpectedly"},
    {1083, "Could not commit"},
    {1085, "Same identifier already used for another object"},
    {1086, "A reference to another object prevents this action"},
    {1088, "Conflict detected"},
    {1090, "The data format was not recognized"},
    {1091, "The functionality is not supported"},
    {1095, "Authentication failed"},
    {1096, "String conversion failed because some character would be lost"},
    {1097, "String conversion failed because no known mapping exists between the two encodings"},
    {1098, "The character code encountered is invalid in given encoding"},
    {1099, "The conversion does not fit into target buffer"},
    {1100, "The code point is truncated, its end is not in current buffer"},
    {1102, "Not Connected"},
    {1109, "Error during Report generation"},
    {1111, "Could not determine item MIME type"},
    {1112, "Failed to compute comparison summary"},
    {1113, "Failed to compute detailed comparison"},
    {1114, "Failed to write output"},
    {1115, "Failed to list the content of a folder"},
    {1116, "XML node not found"},
    {1117, "XML document badly formatted"},
};

constexpr bool in_code_order()
{
    for (std::size_t i = 1; i < std::size(k_messages); ++i)
    {
        if (k_messages[i - 1].code >= k_messages[i].code)
            return false;
    }
    return true;
}
static_assert(in_code_order(), "the lookup searches the rows by halving");
} // namespace

const char* zub_builtin_error_message(int code)
{
    const Row* end = std::end(k_messages);
    const Row* row = std::lower_bound(std::begin(k_messages), end, code,
                                      [](const Row& r, int c) { return r.code < c; });
    return row != end && row->code == code ? row->message : nullptr;
}
