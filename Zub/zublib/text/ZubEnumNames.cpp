// Enumeration name tables: lookup by name and by value.
#include "Zub/zublib/text/ZubEnumNames.h"

#include "Zub/zublib/core/ZubError.h"

bool fnEnumValue_from_name(const ZubDescStr& name, std::uint32_t& index,
                           const SZubEnumNameTable& table)
{
    for (std::uint32_t i = 0; i < table.row_count; ++i)
    {
        const ZubStaticStrS& row = table.rows[i];
        int order;
        try
        {
            order = name.compare(row.text, row.byte_length, row.encoding, 0);
        }
        catch (const ZubError& error)
        {
            if (error.code() == 1024)
                throw;
            // The name cannot be converted to the row's encoding: it is no row's word.
            ZubError::clear_thread_description();
            continue;
        }
        if (order == 0)
        {
            index = i;
            return true;
        }
    }
    return false;
}

ZubDescStr fnEnumValue_to_name(std::uint32_t value, const SZubEnumNameTable& table)
{
    ZubDescStr name;
    if (table.row_count == 0)
        return name;
    name = table.rows[value < table.row_count ? value : 0];
    return name;
}
