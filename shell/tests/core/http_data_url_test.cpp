#include "http_data_url.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(DataUrl, Decodes) {
    struct Case {
        const char* url;
        const char* mime;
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

TEST(DataUrl, RefusesMalformed) {
    EXPECT_FALSE(decode_data_url("data:text/plain").ok());
    EXPECT_FALSE(decode_data_url("data:;base64,a").ok());
    EXPECT_FALSE(decode_data_url("data:;base64,@@@@").ok());
    EXPECT_FALSE(decode_data_url("http://x/").ok());
}

} // namespace
} // namespace orvane
