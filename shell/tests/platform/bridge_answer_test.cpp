// Answers in a real JavaScriptCore context: bytes become base64 beside the rest of the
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

// A member of an answer object as text; "<absent>" when it is undefined.
std::string member(JSCValue* object, const char* name) {
    GObjectPtr<JSCValue> value(jsc_value_object_get_property(object, name));
    return !value || jsc_value_is_undefined(value.get()) ? "<absent>" : text_of(value.get());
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
    for (std::size_t size : {0u, 1u, 2u, 3u, 4u, 1000u, 1u << 20}) {
        SCOPED_TRACE(size);
        const auto bytes = bytes_of_size(size);
        const std::string base64 = base64_encode(bytes.data(), bytes.size());
        for (int repeat = 0; repeat < 2; ++repeat) { // the second runs the kept encoder
            auto chunk = answer_value(m_context.get(), nlohmann::json::binary(bytes));
            ASSERT_TRUE(chunk && jsc_value_is_object(chunk.get()));
            EXPECT_EQ(member(chunk.get(), "bytes"), base64);
            EXPECT_EQ(member(chunk.get(), "json"), "<absent>");

            nlohmann::json head{{"status", 200}, {"rid", nullptr}};
            head["body"] = nlohmann::json::binary(bytes);
            auto sent = answer_value(m_context.get(), head);
            ASSERT_TRUE(sent && jsc_value_is_object(sent.get()));
            EXPECT_EQ(member(sent.get(), "bytes"), base64);
            EXPECT_EQ(member(sent.get(), "field"), "body");
            EXPECT_EQ(nlohmann::json::parse(member(sent.get(), "json")),
                      (nlohmann::json{{"status", 200}, {"rid", nullptr}}));
        }
    }
}

TEST_F(BridgeAnswerTest, TheEngineLetsGoOfTheChunkOnceEncoded) {
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(bytes_of_size(4u << 20));
    std::weak_ptr<std::vector<std::uint8_t>> watch = bytes;
    auto answer = engine_bytes_answer(m_context.get(), bytes);
    ASSERT_TRUE(answer);
    EXPECT_EQ(member(answer.get(), "bytes").size(), (4u << 20) / 3 * 4 + 4);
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
