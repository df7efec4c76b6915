/*
 * Checks how a bridge message is decoded into a call and how a value is encoded as JSON text. A
 * message is JSON within JSON: the outer object names the calling frame and carries the call as a
 * string, so decoding parses twice. An optional admission callback judges the caller on the way;
 * the later tests record what it was given and how often it ran. They fix the order of the checks:
 * repeated members first, then the caller, then the arguments.
 */
#include "bridge_codec.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// Builds the outer message. dump() escapes call_text into a JSON string, so even broken call text
// gives a valid envelope and the error must come from the inner parse.
std::string envelope(const std::string& call_text, bool top = true,
                     const std::string& url = "orvane://app/") {
    return nlohmann::json{{"frameUrl", url}, {"isTopFrame", top}, {"call", call_text}}.dump();
}

TEST(BridgeCodec, DecodesAWellFormedCall) {
    // Frame URL and top flag both differ from the helper's defaults, so the decoder must have read
    // them from the envelope.
    auto call = decode_bridge_message(
        envelope(R"({"id":7,"op":"opener.open_url","args":{"url":"https://a.test/"}})", false,
                 "orvane://app/x"));
    ASSERT_TRUE(call.ok()) << call.error().message;
    EXPECT_EQ(call.value().op, "opener.open_url");
    EXPECT_EQ(call.value().args["url"], "https://a.test/");
    EXPECT_EQ(call.value().frame_url, "orvane://app/x");
    EXPECT_FALSE(call.value().is_top_frame);
}

TEST(BridgeCodec, MissingOrNullArgumentsBecomeAnEmptyObject) {
    for (const char* text : {R"({"op":"a.b"})", R"({"op":"a.b","args":null})"}) {
        auto call = decode_bridge_message(envelope(text));
        ASSERT_TRUE(call.ok()) << text;
        EXPECT_TRUE(call.value().args.is_object());
        EXPECT_TRUE(call.value().args.empty());
    }
}

// expected_text is a fragment to be found in the error message, not the whole message.
struct MalformedCase {
    std::string message;
    const char* expected_text;
};

TEST(BridgeCodec, RejectsMalformedMessagesWithAClearText) {
    const MalformedCase cases[] = {
        {"", "not valid JSON"},
        {"not json", "not valid JSON"},
        {"{\"frameUrl\":", "not valid JSON"},
        {"[1,2]", "must be a JSON object"},
        {R"({"frameUrl":"orvane://app/","isTopFrame":true})", "lacks the caller"},
        {R"({"frameUrl":1,"isTopFrame":true,"call":"{}"})", "lacks the caller"},
        {R"({"frameUrl":"x","isTopFrame":"yes","call":"{}"})", "lacks the caller"},
        {R"({"frameUrl":"x","isTopFrame":true,"call":{"op":"a.b"}})", "lacks the caller"},
        {envelope("{oops"), "bridge call is not valid JSON"},
        {envelope("\"opener.open_url\""), "bridge call must be a JSON object"},
        {envelope(R"({"args":{}})"), "'op' must be a string"},
        {envelope(R"({"op":42})"), "'op' must be a string"},
        {envelope(R"({"op":""})"), "no valid operation"},
        {envelope(R"({"op":"Opener.Open Url"})"), "no valid operation"},
        {envelope(R"({"op":")" + std::string(200, 'a') + "\"}"), "no valid operation"},
        {envelope(R"({"op":"opener.open_url","args":"https://x"})"),
         "opener.open_url: arguments must be a JSON object"},
        {envelope(R"({"op":"opener.open_url","args":[1]})"), "arguments must be a JSON object"},
        {envelope(R"({"op":"a.b","args":{"x":"\ud800"}})"), "not valid JSON"},
    };
    // The message serves as the trace label, as many cases share the same expected text.
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.message);
        auto call = decode_bridge_message(c.message);
        ASSERT_FALSE(call.ok());
        EXPECT_NE(call.error().message.find(c.expected_text), std::string::npos)
            << call.error().message;
    }
}

// Puts the given number of arrays inside args: nested_args(3) yields {"x":[[[]]]}, which makes
// five levels together with the call object and args.
std::string nested_args(std::size_t levels) {
    return R"({"op":"a.b","args":{"x":)" + std::string(levels, '[') + std::string(levels, ']') +
           "}}";
}

// Copying or destroying a deeply nested value recurses once per level: a call of 65,000
// nested arrays used to overflow the stack. It is refused with a clear text instead.
TEST(BridgeCodec, BoundsTheNestingOfACall) {
    const auto refused = decode_bridge_message(envelope(nested_args(65000)));
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().message.find("nested more than 64 levels"), std::string::npos)
        << refused.error().message;
    // One level too many: with the limit of 64 named in the error text, 63 arrays and the two
    // objects around them make 65. The next call uses 62 arrays and lands exactly on 64.
    EXPECT_FALSE(decode_bridge_message(envelope(nested_args(kMaxBridgeNesting - 1))).ok());

    // The call object and args take two levels; up to the limit passes.
    auto deepest = decode_bridge_message(envelope(nested_args(kMaxBridgeNesting - 2)));
    ASSERT_TRUE(deepest.ok()) << deepest.error().message;
    EXPECT_TRUE(deepest.value().args["x"].is_array());

    // Brackets inside strings are text, not nesting; nor is an escaped quote a string's end.
    const std::string text = std::string(500, '[') + "\\\"" + std::string(500, '{');
    // The text holds a backslash and a quote between the brackets, which dump() writes as two
    // escapes in a row. A scan that took that quote for the string's end would count the 500
    // braces after it as nesting and refuse the call.
    auto quoted = decode_bridge_message(
        envelope(nlohmann::json{{"op", "a.b"}, {"args", {{"s", text}}}}.dump()));
    ASSERT_TRUE(quoted.ok()) << quoted.error().message;
    EXPECT_EQ(quoted.value().args["s"], text);

    // The envelope itself is shallow.
    EXPECT_FALSE(
        decode_bridge_message(R"({"frameUrl":"x","isTopFrame":true,"call":"{}","y":[[[]]]})").ok());
}

TEST(BridgeCodec, RefusesHugeMessagesBeforeParsing) {
    const std::string huge =
        envelope(R"({"op":"a.b","args":{"pad":")" + std::string(2000, 'x') + "\"}}");
    // The padding alone is 2000 characters, well over the limit of 1024 passed here.
    auto call = decode_bridge_message(huge, 1024);
    ASSERT_FALSE(call.ok());
    EXPECT_NE(call.error().message.find("too large"), std::string::npos);
    // The limit is inclusive: a message of exactly that size is still decoded.
    EXPECT_TRUE(decode_bridge_message(huge, huge.size()).ok());
}

TEST(BridgeCodec, EncodesInvalidUtf8WithoutThrowing) {
    // The byte 0xff never occurs in valid UTF-8, and the library's dump() throws on it by default,
    // so the encoder must handle such text differently.
    const nlohmann::json value = std::string("ok\xff");
    EXPECT_NO_THROW((void)encode_bridge_value(value));
    EXPECT_EQ(nlohmann::json::parse(encode_bridge_value({{"a", 1}}))["a"], 1);
}

TEST(BridgeCodec, EncodesValuesAsTheJsonLibraryDoes) {
    // The plain-text path must write exactly what the library's escaping would.
    using nlohmann::json;
    // Covers text with and without characters to escape. Quotes, backslashes and control
    // characters below 0x20 need an escape; DEL and multi-byte UTF-8 are written as they are by
    // dump() with its default settings.
    const json cases[] = {
        json("plain ASCII / with spaces+base64="),
        json(""),
        json("quote \" backslash \\ slash"),
        json("control \n\t\x01\x1f and DEL \x7f"),
        json("UTF-8 \xc3\xa9\xe2\x82\xac"),
        json{{"status", 200},
             {"url", "http://a/"},
             {"headers", {{"a", "b"}, {"c", "\u00e9"}}},
             {"rid", nullptr},
             {"ok", true},
             {"n", -1.5}},
        json::array(),
        json::object(),
        json{{"nested", {{"deeper", {1, "two", false}}}}},
    };
    for (const json& value : cases) {
        SCOPED_TRACE(value.dump());
        EXPECT_EQ(encode_bridge_value(value), value.dump());
    }
}

// Here the encoder departs from the library, whose dump() would write a binary value as an object
// with a list of numbers. Traced for the single byte 1: its bits 00000001 are filled up to 000000
// 010000, which gives "AQ", and "==" completes the group of four.
TEST(BridgeCodec, WritesBytesAsBase64Strings) {
    using nlohmann::json;
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::string expected;
    };
    const Case cases[] = {
        {{}, R"("")"},
        {{1}, R"("AQ==")"},
        {{0xff, 0x00, 0x22, 0x5c}, R"("/wAiXA==")"}, // bytes that would need escaping as text
        {{'a', 'b', 'c', 0}, R"("YWJjAA==")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encode_bridge_value(json::binary(c.bytes)), c.expected);
    }
    // Inside a structure too.
    const json head{{"body", json::binary({'h', 'i'})}, {"rid", nullptr}};
    EXPECT_EQ(encode_bridge_value(head), R"({"body":"aGk=","rid":null})");
}

// What the admission callback last received. times counts its runs, so 0 shows that the caller was
// never judged.
struct Judged {
    std::string frame_url;
    bool is_top_frame = false;
    std::string op;
    int times = 0;
};

// Makes an admission callback that notes its arguments and then refuses with an error or admits
// with nullopt. It holds judged by reference, so that object must outlive the callback.
BridgeAdmission recording(Judged& judged, bool refuse) {
    return [&judged, refuse](std::string_view url, bool top,
                             std::string_view op) -> std::optional<Error> {
        // The views are copied into strings, as the text behind them need not outlive the
        // callback. The new value is built before the assignment, so the old count is read first.
        judged = {std::string(url), top, std::string(op), judged.times + 1};
        if (refuse)
            return make_error(std::string(op) + " not allowed");
        return std::nullopt;
    };
}

TEST(BridgeCodec, JudgesTheCallerBeforeTheArguments) {
    // Arguments that are no object would be an error of their own once looked at; a refused
    // caller gets the refusal instead, so the arguments were never reached.
    Judged judged;
    auto refused = decode_bridge_message(
        envelope(R"({"id":1,"op":"secrets.get","args":5})", false, "orvane://app/frame"),
        recording(judged, true));
    ASSERT_FALSE(refused.ok());
    // The refusal's text reaches the caller unchanged, with no mention of the arguments.
    EXPECT_EQ(refused.error().message, "secrets.get not allowed");
    EXPECT_EQ(judged.times, 1);
    EXPECT_EQ(judged.frame_url, "orvane://app/frame");
    EXPECT_FALSE(judged.is_top_frame);
    EXPECT_EQ(judged.op, "secrets.get");
}

TEST(BridgeCodec, JudgesEveryCallOnceWhateverTheOrderOfItsMembers) {
    // In the second call args comes before op, so the decoder has to find the operation behind the
    // arguments before it can judge. The third has no args at all.
    const char* calls[] = {
        R"({"op":"a.b","args":{"x":[1,2]}})",
        R"({"args":{"x":[1,2]},"op":"a.b"})",
        R"({"op":"a.b"})",
    };
    for (const char* text : calls) {
        SCOPED_TRACE(text);
        Judged admitted;
        auto call = decode_bridge_message(envelope(text), recording(admitted, false));
        ASSERT_TRUE(call.ok()) << call.error().message;
        EXPECT_EQ(admitted.times, 1);
        EXPECT_EQ(admitted.op, "a.b");
        // A judge that admits must not alter the result: the arguments equal those decoded without
        // one.
        EXPECT_EQ(call.value().args, decode_bridge_message(envelope(text)).value().args);

        // The same text again with a refusing judge: one run, and its error is the outcome.
        Judged refused;
        auto refusal = decode_bridge_message(envelope(text), recording(refused, true));
        ASSERT_FALSE(refusal.ok());
        EXPECT_EQ(refusal.error().message, "a.b not allowed");
        EXPECT_EQ(refused.times, 1);
    }
}

// The parser keeps the last of repeated members while the caller is judged on the first
// "op": {"op":"app.name","args":{},"op":"shell.execute"} was admitted as app.name and
// decoded as shell.execute. A message that names a member twice is refused before the
// caller is judged.
TEST(BridgeCodec, RefusesAMessageThatRepeatsAMember) {
    const std::string call = R"({"id":1,"op":"a.b","args":{}})";
    const struct {
        std::string message;
        // The part of the error that names the repeated member. The last case has a non-ASCII name
        // and checks only the general wording.
        const char* named;
    } cases[] = {
        {envelope(R"({"op":"app.name","args":{},"op":"shell.execute"})"), "('op')"},
        {envelope(R"({"op":"fs.read","args":{},"op":"app.name"})"), "('op')"},
        {envelope(R"({"op":"a.b","o\u0070":"c.d"})"), "('op')"},
        {envelope(R"({"args":{},"op":"a.b","args":{"x":1}})"), "('args')"},
        {envelope(R"({"id":1,"op":"a.b","id" : 2})"), "('id')"},
        {R"({"frameUrl":"orvane://app/","isTopFrame":true,"call":)" + nlohmann::json(call).dump() +
             R"(,"frameUrl":"https://a.test/"})",
         "('frameUrl')"},
        {R"({"frameUrl":"orvane://app/","isTopFrame":false,"isTopFrame":true,"call":"{}"})",
         "('isTopFrame')"},
        {envelope(R"({"op":"a.b","\u00e9":1,"\u00e9":2})"), "more than once"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Judged judged;
        // This judge would admit the call, so the failure can only come from the repeat check.
        auto refused = decode_bridge_message(c.message, recording(judged, false));
        ASSERT_FALSE(refused.ok());
        EXPECT_NE(refused.error().message.find("names a member more than once"), std::string::npos)
            << refused.error().message;
        EXPECT_NE(refused.error().message.find(c.named), std::string::npos)
            << refused.error().message;
        EXPECT_EQ(judged.times, 0);
        // The check does not depend on a judge: the message is refused without one too.
        EXPECT_FALSE(decode_bridge_message(c.message).ok());
    }
}

TEST(BridgeCodec, NamesThatRecurOutsideTheCallsOwnMembersAreNoRepeat) {
    // Names count as repeated only within one object at the checked levels. These calls reuse them
    // in nested arguments, as a plain value ("id":"op"), in sibling list entries, and within a
    // string whose escaped quotes only look like members.
    const char* calls[] = {
        R"({"op":"a.b","args":{"op":"c.d","x":{"op":1}}})",
        R"({"id":"op","op":"a.b","args":{"id":"op"}})",
        R"({"op":"a.b","args":{"list":[{"k":1},{"k":2}]}})",
        R"({"op":"a.b","args":{"s":"\"op\":1,\"op\":2"}})",
    };
    for (const char* text : calls) {
        SCOPED_TRACE(text);
        auto call = decode_bridge_message(envelope(text));
        ASSERT_TRUE(call.ok()) << call.error().message;
        // The operation is the call's own member, not the "c.d" nested in the first call's
        // arguments.
        EXPECT_EQ(call.value().op, "a.b");
    }
}

} // namespace
} // namespace orvane
