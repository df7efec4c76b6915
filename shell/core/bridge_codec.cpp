/*
 * Turns the relay's text into a BridgeCall, and answer values into JSON text. Decoding checks the
 * size, parses the envelope, then parses the call held in it as a string; each parse follows a
 * scan of the text's shape. The admission callback runs inside the second parse when the operation
 * comes before the arguments, and after it otherwise. Encoding walks the value recursively and
 * appends to one string. No state outlives a call.
 */
#include "bridge_codec.h"

#include "base64.h"
#include "json_shape.h"

namespace orvane {
namespace {

// " ('name')" for a short printable name, else nothing: the name is the page's text.
std::string quoted_if_short(std::string_view name) {
    if (name.size() > kMaxOperationNameBytes)
        return {};
    // Bytes from 0x80 up are refused whichever way char is signed: they are below 0x20 when
    // negative and above 0x7e when not.
    for (const char c : name)
        if (c < 0x20 || c > 0x7e)
            return {};
    return " ('" + std::string(name) + "')";
}

// Shared by the envelope and the call; what names the text in the error messages. The shape scan
// comes first because the depth limit must hold before the parser builds a tree. An empty filter
// keeps every member.
Result<nlohmann::json> parse_object(std::string_view text, std::string_view what,
                                    std::size_t max_nesting,
                                    const nlohmann::json::parser_callback_t& filter = nullptr) {
    const JsonShape shape = scan_json_shape(text, max_nesting);
    if (shape.too_deep) {
        return make_error(std::string(what) + " is nested more than " +
                          std::to_string(max_nesting) + " levels deep");
    }
    // The parser keeps the last of repeated members while the admission watches the first:
    // the operation judged and the one run could differ. Refused before anything is built.
    if (shape.repeated_member) {
        return make_error(std::string(what) + " names a member more than once" +
                          quoted_if_short(*shape.repeated_member));
    }
    nlohmann::json parsed = nlohmann::json::parse(text, filter, /*allow_exceptions=*/false);
    // With exceptions off, a syntax error shows up as a discarded value instead of a throw.
    if (parsed.is_discarded()) {
        return make_error(std::string(what) + " is not valid JSON");
    }
    if (!parsed.is_object()) {
        return make_error(std::string(what) + " must be a JSON object");
    }
    return parsed;
}

bool is_operation_name(const std::string& op) {
    if (op.empty() || op.size() > kMaxOperationNameBytes) {
        return false;
    }
    for (char c : op) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

} // namespace

// An empty admission means that no caller is judged: the parse runs without a filter and refusal
// stays empty.
Result<BridgeCall> decode_bridge_message(std::string_view text, std::size_t max_bytes) {
    return decode_bridge_message(text, BridgeAdmission{}, max_bytes);
}

Result<BridgeCall> decode_bridge_message(std::string_view text, const BridgeAdmission& admit,
                                         std::size_t max_bytes) {
    if (text.size() > max_bytes) {
        return make_error("bridge message too large: " + std::to_string(text.size()) +
                          " bytes, the limit is " + std::to_string(max_bytes));
    }
    // The envelope is shallow: the call travels in it as text.
    auto envelope = parse_object(text, "bridge message", 2);
    if (!envelope) {
        return envelope.error();
    }
    const nlohmann::json& env = envelope.value();
    const auto frame_url = env.find("frameUrl");
    const auto is_top = env.find("isTopFrame");
    const auto call_text = env.find("call");
    // Each iterator is compared with end() before it is dereferenced, so the order within each
    // pair of tests matters.
    if (frame_url == env.end() || !frame_url->is_string() || is_top == env.end() ||
        !is_top->is_boolean() || call_text == env.end() || !call_text->is_string()) {
        return make_error("bridge message lacks the caller's frame or the call");
    }

    // A reference into envelope, as is the call text parsed below; envelope must stay alive and
    // unchanged until the result is filled.
    const std::string& frame = frame_url->get_ref<const std::string&>();
    const bool top = is_top->get<bool>();
    // Watches the call's own members as they are parsed: once "op" has been read, the
    // caller is judged when "args" begins, and a refused call's arguments are skipped.
    std::optional<Error> refusal;
    // Means that the caller has been judged, not that it was accepted: the verdict is in refusal.
    // Both places that judge test this flag, so admit runs at most once per message.
    bool admitted = false;
    std::string member;
    std::optional<std::string> named_op;
    const auto judge = [&](std::string_view op) {
        admitted = true;
        refusal = admit(frame, top, op);
    };
    nlohmann::json::parser_callback_t filter = nullptr;
    if (admit) {
        filter = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
            // Depth 1 holds the call's own members. An "op" or "args" nested inside the arguments
            // sits deeper and must not be mistaken for them.
            if (depth != 1)
                return true;
            if (event == nlohmann::json::parse_event_t::key) {
                member = parsed.get<std::string>();
                // A malformed name is not passed to admit; it goes on to the name check after the
                // parse, which reports it.
                if (member == "args" && named_op && !admitted && is_operation_name(*named_op))
                    judge(*named_op);
                // Returning false for a key drops the member's value. The parser still reads
                // through its text, so broken JSON there is reported as invalid JSON rather than
                // as the refusal.
                return !(member == "args" && refusal);
            }
            // The key event came just before and left its name in member. An "op" that is not a
            // string leaves named_op empty and is refused after the parse.
            if (event == nlohmann::json::parse_event_t::value && member == "op" &&
                parsed.is_string())
                named_op = parsed.get<std::string>();
            return true;
        };
    }
    auto call = parse_object(call_text->get_ref<const std::string&>(), "bridge call",
                             kMaxBridgeNesting, filter);
    if (!call) {
        return call.error();
    }
    nlohmann::json& body = call.value();
    const auto op = body.find("op");
    if (op == body.end() || !op->is_string()) {
        return make_error("bridge call has no operation name: 'op' must be a string");
    }
    BridgeCall result;
    result.op = op->get<std::string>();
    if (!is_operation_name(result.op)) {
        return make_error("bridge call names no valid operation");
    }
    // A call whose arguments came first, or that has none, is judged now.
    if (admit && !admitted)
        judge(result.op);
    // Must come before the arguments are read: a refused call may have lost its "args" in the
    // filter and would otherwise pass as a call without any.
    if (refusal) {
        return *refusal;
    }
    const auto args = body.find("args");
    // Missing and null arguments both become an empty object, which keeps BridgeCall's promise
    // that args is an object.
    if (args == body.end() || args->is_null()) {
        result.args = nlohmann::json::object();
    } else if (args->is_object()) {
        result.args = std::move(*args); // moved, never copied: the tree can be large
    } else {
        return make_error(result.op + ": arguments must be a JSON object");
    }
    result.frame_url = frame;
    result.is_top_frame = top;
    return result;
}

namespace {

// True when text can stand between two quotes unchanged: printable ASCII except the
// quote and the backslash.
bool is_plain_json_text(std::string_view text) {
    unsigned char bad = 0;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Branch-free so the loop vectorises: megabytes of base64 pass here.
        bad |= static_cast<unsigned char>(u < 0x20 || u >= 0x7f || u == '"' || u == '\\');
    }
    return bad == 0;
}

// Walks objects and arrays itself instead of calling dump on the whole value, because a binary
// value may sit at any depth and the library would write it as an object with a list of numbers.
// Recurses once per level of nesting.
void append_value(std::string& out, const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::string:
        append_json_string(out, value.get_ref<const std::string&>());
        return;
    case nlohmann::json::value_t::binary: {
        const auto& bytes = value.get_binary();
        out += '"';
        // The base64 alphabet needs no escaping in JSON, so the text goes straight between the
        // quotes.
        out += base64_encode(bytes.data(), bytes.size());
        out += '"';
        return;
    }
    case nlohmann::json::value_t::object: {
        out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first)
                out += ',';
            first = false;
            append_json_string(out, it.key());
            out += ':';
            append_value(out, it.value());
        }
        out += '}';
        return;
    }
    case nlohmann::json::value_t::array: {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first)
                out += ',';
            first = false;
            append_value(out, item);
        }
        out += ']';
        return;
    }
    // Numbers, booleans and null end up here.
    default:
        out += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
    }
}

} // namespace

void append_json_string(std::string& out, std::string_view text) {
    if (is_plain_json_text(text)) {
        out.reserve(out.size() + text.size() + 2);
        out += '"';
        out += text;
        out += '"';
        return;
    }
    out += nlohmann::json(std::string(text))
               .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string encode_bridge_value(const nlohmann::json& value) {
    std::string out;
    append_value(out, value);
    return out;
}

} // namespace orvane
