// Answers in a real JavaScriptCore context: bytes become their quoted base64 text, the
// engine lets go of a chunk's bytes as soon as it is encoded, other values keep their
// JSON text.
#include "platform/linux/bridge_answer.h"

#include "core/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane {
namespace {

std::string text_of(JSCValue* value) {
    char* text = jsc_value_to_string(value);
    std::string copy = text ? text : "";
    g_free(text);
    return copy;
}

std::vector<std::uint8_t> bytes_of_size(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

class BridgeAnswerTest : public ::testing::Test {
  protected:
    GObjectPtr<JSCContext> m_context{jsc_context_new()};
};

TEST_F(BridgeAnswerTest, BytesBecomeTheirQuotedBase64Text) {
    for (std::size_t size : {0u, 1u, 2u, 3u, 4u, 1000u, 1u << 20}) {
        SCOPED_TRACE(size);
        const auto bytes = bytes_of_size(size);
        const std::string expected = '"' + base64_encode(bytes.data(), bytes.size()) + '"';
        for (int repeat = 0; repeat < 2; ++repeat) { // the second runs the kept encoder
            auto text = answer_json_text(m_context.get(), nlohmann::json::binary(bytes));
            ASSERT_TRUE(text);
            EXPECT_EQ(text_of(text.get()), expected);
        }
    }
}

TEST_F(BridgeAnswerTest, TheEngineLetsGoOfTheChunkOnceEncoded) {
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(bytes_of_size(4u << 20));
    std::weak_ptr<std::vector<std::uint8_t>> watch = bytes;
    auto text = engine_json_text(m_context.get(), bytes);
    ASSERT_TRUE(text);
    EXPECT_EQ(text_of(text.get()).size(), (4u << 20) / 3 * 4 + 4 + 2);
    bytes.reset();
    // No garbage collection has run: the buffer was detached by the encoder itself.
    EXPECT_TRUE(watch.expired());
}

TEST_F(BridgeAnswerTest, OtherValuesKeepTheirJsonText) {
    auto text = answer_json_text(m_context.get(), nlohmann::json{{"status", 200}, {"rid", 7}});
    ASSERT_TRUE(text);
    EXPECT_EQ(nlohmann::json::parse(text_of(text.get())),
              (nlohmann::json{{"rid", 7}, {"status", 200}}));
}

} // namespace
} // namespace orvane
