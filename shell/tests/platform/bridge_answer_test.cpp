// Answers in a real JavaScriptCore context: bytes become base64 after the rest of the
// value's JSON text, the engine lets go of a chunk's bytes as soon as it is encoded, other
// values keep their JSON text.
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

// The parts of an answer that carries bytes: field, JSON text, base64, and whether it came
// as the marked text (else as an object).
struct BytesText {
    std::string field, json, base64;
    bool text = false;
};

std::string member(JSCValue* object, const char* name) {
    GObjectPtr<JSCValue> value(jsc_value_object_get_property(object, name));
    EXPECT_TRUE(value && jsc_value_is_string(value.get())) << name;
    return value ? text_of(value.get()) : std::string();
}

BytesText parts_of(JSCValue* answer) {
    if (jsc_value_is_object(answer))
        return {member(answer, "field"), member(answer, "json"), member(answer, "bytes"), false};
    EXPECT_TRUE(jsc_value_is_string(answer));
    const std::string text = text_of(answer);
    const auto second = text.find(kBytesMark, 1);
    const auto third = text.rfind(kBytesMark);
    EXPECT_EQ(text.front(), kBytesMark);
    EXPECT_TRUE(second != std::string::npos && third > second) << text;
    if (text.empty() || second == std::string::npos || third <= second)
        return {};
    return {text.substr(1, second - 1), text.substr(second + 1, third - second - 1),
            text.substr(third + 1), true};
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

TEST_F(BridgeAnswerTest, BytesComeAsBase64BesideTheRestOfTheValue) {
    for (std::size_t size : {0u, 1u, 2u, 3u, 4u, 1000u, 64u << 10, (64u << 10) + 1, 1u << 20}) {
        SCOPED_TRACE(size);
        const auto bytes = bytes_of_size(size);
        const std::string base64 = base64_encode(bytes.data(), bytes.size());
        for (int repeat = 0; repeat < 2; ++repeat) { // the second runs the kept encoder
            auto chunk = answer_value(m_context.get(), nlohmann::json::binary(bytes));
            ASSERT_TRUE(chunk);
            const BytesText alone = parts_of(chunk.get());
            EXPECT_EQ(alone.text, size <= kSmallBytes) << "small bytes come as text";
            EXPECT_EQ(alone.base64, base64);
            EXPECT_EQ(alone.field, "");
            EXPECT_EQ(alone.json, "");

            // A control character in the head is escaped, so the marks stay unambiguous.
            nlohmann::json head{{"status", 200}, {"url", "a\x01b"}, {"rid", nullptr}};
            head["body"] = nlohmann::json::binary(bytes);
            auto sent = answer_value(m_context.get(), head);
            ASSERT_TRUE(sent);
            const BytesText with_head = parts_of(sent.get());
            EXPECT_EQ(with_head.base64, base64);
            EXPECT_EQ(with_head.field, "body");
            EXPECT_EQ(nlohmann::json::parse(with_head.json),
                      (nlohmann::json{{"status", 200}, {"url", "a\x01b"}, {"rid", nullptr}}));
        }
    }
}

TEST_F(BridgeAnswerTest, TheEngineLetsGoOfTheChunkOnceEncoded) {
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(bytes_of_size(4u << 20));
    std::weak_ptr<std::vector<std::uint8_t>> watch = bytes;
    auto answer = engine_bytes_answer(m_context.get(), bytes);
    ASSERT_TRUE(answer);
    EXPECT_EQ(parts_of(answer.get()).base64.size(), (4u << 20) / 3 * 4 + 4);
    bytes.reset();
    // No garbage collection has run: the buffer was detached by the encoder itself.
    EXPECT_TRUE(watch.expired());
}

TEST_F(BridgeAnswerTest, OtherValuesKeepTheirJsonText) {
    // Two members of bytes have no one field to go to: both stay base64 in the text.
    nlohmann::json two{{"a", nlohmann::json::binary({1})}, {"b", nlohmann::json::binary({2})}};
    for (const auto& [value, expected] :
         {std::pair{nlohmann::json{{"status", 200}, {"rid", 7}},
                    nlohmann::json{{"rid", 7}, {"status", 200}}},
          std::pair{two, nlohmann::json{{"a", "AQ=="}, {"b", "Ag=="}}},
          std::pair{nlohmann::json(42), nlohmann::json(42)}}) {
        auto text = answer_value(m_context.get(), value);
        ASSERT_TRUE(text && jsc_value_is_string(text.get()));
        EXPECT_EQ(nlohmann::json::parse(text_of(text.get())), expected);
    }
}

} // namespace
} // namespace orvane
