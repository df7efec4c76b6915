/*
 * Feeds data: URLs to decode_data_url and compares the media type and the decoded bytes with
 * literals. Accepted input sits in tables of URL, expected type and expected body; for refused
 * input the result just has to report ok() as false. Each table row is asserted ok before value()
 * is read, because a refused row has an error to print instead.
 */
#include "http_data_url.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(DataUrl, Decodes) {
    struct Case {
        const char* url;
        const char* mime;
        // A std::string with an explicit length, since a body may hold NUL: AP8A decodes to the
        // bytes 00 FF 00, and a C string would end at the first of them.
        std::string body;
    };
    const Case cases[] = {
        {"data:,Hello%2C%20World!", "text/plain;charset=US-ASCII", "Hello, World!"},
        {"data:text/plain;base64,SGVsbG8=", "text/plain", "Hello"},
        {"DATA:application/json;BASE64 ,eyJhIjoxfQ", "application/json", "{\"a\":1}"},
        {"data:application/octet-stream;base64,AP8A#frag", "application/octet-stream",
         std::string("\0\xff\0", 3)},
        {"data:;charset=utf-8,x", "text/plain;charset=utf-8", "x"},
        {"data:text/html,", "text/html", ""},
    };
    for (const auto& c : cases) {
        auto body = decode_data_url(c.url);
        ASSERT_TRUE(body.ok()) << c.url << ": " << body.error().message;
        EXPECT_EQ(body.value().mime_type, c.mime) << c.url;
        EXPECT_EQ(std::string(body.value().bytes.begin(), body.value().bytes.end()), c.body)
            << c.url;
    }
}

// The media type is parsed and written again; what cannot be parsed falls back to the
// default. Only ASCII white space (tab, LF, FF, CR, space) is stripped from base64.
TEST(DataUrl, FollowsTheFetchStandardsProcessing) {
    struct Case {
        std::string url;
        const char* mime;
        std::string body;
    };
    // Percent-decoding comes before base64: Q%20Q%0C%3D%09= becomes QQ== once the space, form feed
    // and tab are gone, which gives A. The base64 mark counts as the last parameter alone, so with
    // ";base64;base64" one is left over; having no value it is dropped, and the type is text/plain
    // without the default charset.
    const Case cases[] = {
        // Controls never pass raw: the URL parser has percent-encoded them.
        {"data:text/pl\x01"
         "ain,x",
         "text/pl%01ain", "x"},
        {"data:text/html;charset=\x7f,x", "text/html;charset=%7F", "x"},
        {"data:te xt/plain,x", "text/plain;charset=US-ASCII", "x"},
        {"data:text/,x", "text/plain;charset=US-ASCII", "x"},
        {"data:Text/HTML;Charset=\"utf-8\";charset=latin1,x", "text/html;charset=utf-8", "x"},
        {"data:text/plain;a=\"b c\",x", "text/plain;a=\"b c\"", "x"},
        {"data:text/plain;a=\"\",x", "text/plain;a=\"\"", "x"},
        {"data:nonsense,x", "text/plain;charset=US-ASCII", "x"},
        {"data: text/plain ;base64,QQ", "text/plain", "A"},
        {"data:;base64,QQ", "text/plain;charset=US-ASCII", "A"},
        {"data:;base64;base64,QQ==", "text/plain", "A"},
        {"data:text/plain;base64 x,QQ==", "text/plain", "QQ=="},
        {"data:;base64,Q%20Q%0C%3D%09=", "text/plain;charset=US-ASCII", "A"},
        {"data:;base64,QUJD", "text/plain;charset=US-ASCII", "ABC"},
        {"data:;base64,QR==", "text/plain;charset=US-ASCII", "A"}, // unused bits are ignored
        {"data:,a?b#c", "text/plain;charset=US-ASCII", "a?b"},
        {"data:,%00%FF", "text/plain;charset=US-ASCII", std::string("\0\xff", 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto body = decode_data_url(c.url);
        ASSERT_TRUE(body.ok()) << body.error().message;
        EXPECT_EQ(body.value().mime_type, c.mime);
        EXPECT_EQ(std::string(body.value().bytes.begin(), body.value().bytes.end()), c.body);
    }
    // Padding may be left out, but if present it has to fill the last group of four: QQ= is one
    // short and QQQ== one too long. %0B is a vertical tab, which is not among the white space
    // stripped.
    for (const char* bad :
         {"data:;base64,QQ=", "data:;base64,Q===", "data:;base64,QQQ==", "data:;base64,Q",
          "data:;base64,Q\x01Q", "data:;base64,QQ%0B", "data:;base64,Q=Q=", "data:;base64,===="}) {
        EXPECT_FALSE(decode_data_url(bad).ok()) << bad;
    }
}

// In order: no comma ends the header, one base64 character carries 6 bits and so no full byte, @
// is outside the alphabet, and the scheme is not data.
TEST(DataUrl, RefusesMalformed) {
    EXPECT_FALSE(decode_data_url("data:text/plain").ok());
    EXPECT_FALSE(decode_data_url("data:;base64,a").ok());
    EXPECT_FALSE(decode_data_url("data:;base64,@@@@").ok());
    EXPECT_FALSE(decode_data_url("http://x/").ok());
}

} // namespace
} // namespace orvane
