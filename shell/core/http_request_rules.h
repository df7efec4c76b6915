#pragma once
// What the shell does to the headers of an outgoing request: drops the forbidden request
// headers, sets Origin to the private origin, fills User-Agent and Accept when missing,
// sends content-length 0 for a bodiless POST or PUT and asks for an identity encoding
// for range requests (bodies are never decompressed).
#include "result.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct RequestRules {
    std::string origin;     // e.g. "orvane://app"
    std::string user_agent; // the HTTP component's product token, e.g. "libcurl/7.88.1"
};

// "get" → "GET" for the methods that fetch normalises; other tokens pass unchanged.
// A method that is not an HTTP token is an error.
Result<std::string> normalize_method(std::string_view method);

bool is_forbidden_request_header(std::string_view name);

// Checks every name (an HTTP token) and value (no NUL, CR or LF; surrounding blanks
// trimmed) and returns the headers to send, in order: the interface's allowed headers,
// then what the shell adds.
Result<HeaderList> outgoing_headers(std::string_view method, const HeaderList& given, bool has_body,
                                    const RequestRules& rules);

// Case-insensitive ASCII comparison of header names.
bool header_name_equals(std::string_view a, std::string_view b);

} // namespace orvane
