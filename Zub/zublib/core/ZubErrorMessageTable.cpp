// The built-in message table, in code order.
#include "Zub/zublib/core/ZubErrorMessageTable.h"

#include <algorithm>
#include <iterator>

namespace
{
struct Row
{
    // Search key. Apart from 0 every code here is above 1000, so the warning codes 1 to 999 find
    // no row.
    int code;
    // Never null in a row, so a null result of the lookup can only mean that no row matched.
    const char* message;
};

// A new row goes where its code puts it, not at the end; gaps between codes are allowed, as from
// 1015 to 1019. The text is also the key of its translation, so rewording it loses the translation
// filed under the old wording.
constexpr Row k_messages[] = {
    {0, "Success"},
    {1001, "Operation failed"},
    {1002, "Function not implemented"},
    {1003, "Inconsistency found"},
    {1004, "Operation canceled by the user"},
    {1005, "Value out of range"},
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
    {1015, "A question needs an answer but prompting is disabled"},
    {1019, "Invalid file handle"},
    {1022, "Operation interrupted"},
    {1023, "Invalid parameter"},
    {1024, "Insufficient memory"},
    {1025, "Access rights prevents this action"},
    {1027, "Resource busy"},
    {1028, "Invalid or missing object"},
    {1029, "Object of another class"},
    {1030, "Operation timed out"},
    {1032, "Resource temporarily unavailable"},
    {1033, "Operation in progress"},
    {1034, "Lock not held"},
    {1035, "Name too long"},
    {1036, "A part of the path is not a folder"},
    {1037, "The network file system cannot be found"},
    {1038, "Encoding not handled"},
    {1039, "More data needed"},
    {1040, "File system item has wrong or unexpected type for operation"},
    {1041, "Sharing violation"},
    {1042, "The composition of two paths gave an invalid result"},
    {1046, "Already connected"},
    {1047, "Socket not connected"},
    {1048, "Operation already in progress"},
    {1049, "File or folder already exists"},
    {1054, "Connection refused"},
    {1055, "Network unreachable"},
    {1056, "Address already in use"},
    {1057, "Message too long"},
    {1060, "The connection with the server was lost"},
    {1063, "Type of link differs on client and server"},
    {1064, "File system item not found"},
    {1068, "Incomplete path"},
    {1071, "Item is not checked-out for given user/context: cannot operate"},
    {1074, "Item needs to be merged"},
    {1077, "Nothing compared yet"},
    {1079, "The data used as the base of current work changed unexpectedly"},
    {1080, "The volume for this path does not exist"},
    {1083, "Could not commit"},
    {1085, "Same identifier already used for another object"},
    {1086, "A reference to another object prevents this action"},
    {1088, "Conflict detected"},
    {1090, "The data format was not recognized"},
    {1091, "The functionality is not supported"},
    {1093, "Badly formed checksum text"},
    {1095, "Authentication failed"},
    {1096, "String conversion failed because some character would be lost"},
    {1097, "String conversion failed because no known mapping exists between the two encodings"},
    {1098, "The character code encountered is invalid in given encoding"},
    {1099, "The conversion does not fit into target buffer"},
    {1100, "The code point is truncated, its end is not in current buffer"},
    {1101, "Stepping backward is not possible in this encoding"},
    {1102, "Not Connected"},
    {1109, "Error during Report generation"},
    {1110, "No resource left (too many open files or threads)"},
    {1111, "Could not determine item MIME type"},
    {1112, "Failed to compute comparison summary"},
    {1113, "Failed to compute detailed comparison"},
    {1114, "Failed to write output"},
    {1115, "Failed to list the content of a folder"},
    {1116, "XML node not found"},
    {1117, "XML document badly formatted"},
    {1118, "Dead-lock detected"},
    {1119, "Thread already running"},
    {1120, "Lock not taken"},
    {1121, "Thread pool closing"},
    {1123, "No further entry"},
    {1124, "Item not in the cache"},
    {1125, "Cache full"},
    {1126, "Cache block still in use"},
};

// Comparing neighbours is enough, since the order carries over from pair to pair. It is constexpr
// so that the static_assert can run it during the build.
constexpr bool in_code_order()
{
    for (std::size_t i = 1; i < std::size(k_messages); ++i)
    {
        // Equal codes fail too: of two rows with one code, the search would reach only the first.
        if (k_messages[i - 1].code >= k_messages[i].code)
            return false;
    }
    return true;
}
// A misplaced row stops the build. Otherwise the search could miss it: with 1005 placed after
// 1009, a lookup of 1005 that meets 1009 first turns left and never sees it.
static_assert(in_code_order(), "the lookup searches the rows by halving");
} // namespace

// Reads only constant data, so it needs no lock and does not depend on the registry's lifetime.
const char* zub_builtin_error_message(int code)
{
    const Row* end = std::end(k_messages);
    // Finds the first row whose code is not below the wanted one: 500 stops at 1001, 1016 at 1019,
    // and 1200 runs to the end. The comparator takes the row first and the code second, as
    // lower_bound passes them.
    const Row* row = std::lower_bound(std::begin(k_messages), end, code,
                                      [](const Row& r, int c) { return r.code < c; });
    // The end is tested first because there is no row to read there. The codes must then match, or
    // 1016 would get the text of 1019.
    return row != end && row->code == code ? row->message : nullptr;
}
