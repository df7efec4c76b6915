#pragma once
// A request as every handler of the service reads it, built once from the bytes that came
// in (wire_request.h): the method, the target as sent, the percent-decoded path with the
// segments its route captured, the query, the headers, the body and the client's address.
#include "http/header_list.h"
#include "http/percent_decoding.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::service {

struct Request {
    std::string method;
    std::string target;
    std::string path;
    // The path segments the route's {name} parts stood for, in order (filled by the router).
    std::vector<std::string> path_params;
    QueryParams query;
    HeaderList headers;
    std::string body;
    // The client's address: the TCP peer's, or the one a trusted proxy names
    // (client_address.h). What the throttles count by.
    std::string remote_addr;

    // The first query parameter of that name, or nothing.
    const std::string* query_value(std::string_view name) const;
    std::string query_or(std::string_view name, std::string fallback) const;
    const std::string& path_param(std::size_t index) const { return path_params.at(index); }
};

} // namespace orvane::service
