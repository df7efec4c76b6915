#pragma once
// The stores write parameters as `?` (or `?N` to use one value twice), the form SQLite
// reads; PostgreSQL numbers them `$1, $2, ...`. Marks inside quoted text, quoted names and
// comments are left alone.
#include <string>
#include <string_view>

namespace orvane::service::db {

std::string to_numbered_parameters(std::string_view sql);

} // namespace orvane::service::db
