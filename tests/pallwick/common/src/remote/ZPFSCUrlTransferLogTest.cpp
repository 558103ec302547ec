// The transfer log's texts: hidden passwords and authorisation values, unreadable bytes,
// trimming and the line form.
#include "pallwick/common/src/remote/ZPFSCUrlTransferLog.h"

#include <gtest/gtest.h>

using zp_transfer_log::EDirection;

namespace
{
std::string shown(const std::string& data)
{
    return zp_transfer_log::shown_text(data.data(), data.size());
}
} // namespace

TEST(TransferLog, ShownTexts)
{
    const struct
    {
        std::string data;
        std::string expected;
    } cases[] = {
        {"USER bob\r\n", "USER bob"},
        {"PASS s3cret\r\n", "PASS -------"},
        {"PASS \r\n", "PASS -------"},
        {"PASS s3cret\r\nUSER bob\r\n", "PASS -------"},
        {"230 Login successful.\r\n", "230 Login successful."},
        {"  Connected to 127.0.0.1 \n\n", "Connected to 127.0.0.1"},
        {"GET /a.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic Ym9iOnMzY3JldA==\r\n"
         "Accept: */*\r\n\r\n",
         "GET /a.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: -------\r\nAccept: */*"},
        {"GET / HTTP/1.1\r\nproxy-AUTHORIZATION:Basic eDp5\r\nX: 1\r\n",
         "GET / HTTP/1.1\r\nproxy-AUTHORIZATION: -------\r\nX: 1"},
        {"GET / HTTP/1.1\nAuthorization : Digest a=1,\n  b=2\nX: 1\n",
         "GET / HTTP/1.1\nAuthorization : -------\nX: 1"},
        {"Authorization:\r\n", "Authorization: -------"},
        {"X-Authorization: kept\r\n", "X-Authorization: kept"},
        {"257 \"/home/\xc3\xa9t\xc3\xa9\" is the current directory\r\n",
         "257 \"/home/\xc3\xa9t\xc3\xa9\" is the current directory"},
        {"257 \"/home/\xe9t\xe9\" is the current directory\r\n", "<cryptic data>"},
        {"\xc0\xaf overlong\n", "<cryptic data>"},
        {"\xed\xa0\x80 surrogate\n", "<cryptic data>"},
        {"", ""},
        // A NUL is shown as a blank, so the line reads as a password line: masked as one.
        {std::string("a\rpass\0\0USER bob\r\n", 18), "a\rpass -------"},
        // Blanks before the first line go: what is left is masked as a password line.
        {"\f\f PASS s3cret\r\n", "PASS -------"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, shown(c.data)) << c.data;
}

TEST(TransferLog, LineForm)
{
    EXPECT_EQ("FTP (over SSL) [127.0.0.1]: < 230 Login successful.",
              zp_transfer_log::line("FTP (over SSL)", "127.0.0.1", EDirection::received,
                                    "230 Login successful."));
    EXPECT_EQ("HTTP [h]: c text", zp_transfer_log::line("HTTP", "h", EDirection::remark, "text"));
}
