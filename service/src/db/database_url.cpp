/*
 * Turns the --database text into a DatabaseTarget and renders it for display with its password
 * masked. parse_database_url decides by prefix alone and opens nothing, so a wrong path or host
 * shows up later, on connecting. The PostgreSQL branch of shown() and the error for unrecognised
 * text both go through redact_password, which treats the user part first and then the query part.
 */
#include "db/database_url.h"

#include <algorithm>

namespace orvane::service::db {

namespace {

constexpr std::string_view kSqlitePrefix = "sqlite:";

bool is_postgres_uri(std::string_view text) {
    return text.starts_with("postgresql://") || text.starts_with("postgres://");
}

// Replaces each value of a password= parameter in the query part.
void redact_query_passwords(std::string& uri, std::size_t query_start) {
    std::size_t at = query_start;
    while (at < uri.size()) {
        const auto end = std::min(uri.find('&', at), uri.size());
        constexpr std::string_view kKey = "password=";
        if (std::string_view(uri).substr(at, end - at).starts_with(kKey)) {
            uri.replace(at + kKey.size(), end - at - kKey.size(), "***");
            // The value's length may have changed, so the position is counted from the key and the
            // three stars: in password=secret&x=1 it becomes 12, where the '&' now stands, and the
            // increment below steps over it.
            at = at + kKey.size() + 3;
        } else {
            at = end;
        }
        ++at;
    }
}

} // namespace

std::string redact_password(std::string_view uri) {
    std::string out(uri);
    const auto scheme_end = out.find("://");
    if (scheme_end == std::string::npos)
        return out;
    const auto authority = scheme_end + 3;
    const auto query = out.find('?', authority);
    const auto authority_end = std::min({out.find('/', authority), query, out.size()});
    // The user part ends at the last '@' of the authority (a password may hold '@' itself
    // only percent-encoded, but a careless one is hidden whole too).
    const auto at_sign = out.rfind('@', authority_end == 0 ? 0 : authority_end - 1);
    if (at_sign != std::string::npos && at_sign >= authority) {
        const auto colon = out.find(':', authority);
        // A colon after the '@' introduces the port, as in user@host:5432, and there is no
        // password to hide.
        if (colon != std::string::npos && colon < at_sign)
            out.replace(colon + 1, at_sign - colon - 1, "***");
    }
    // Searched again because the replacement above may have shifted the '?'.
    if (const auto question = out.find('?', authority); question != std::string::npos)
        redact_query_passwords(out, question + 1);
    return out;
}

std::string DatabaseTarget::shown() const {
    if (dialect == Dialect::sqlite)
        return std::string(kSqlitePrefix) + file.string();
    return redact_password(conninfo);
}

Result<DatabaseTarget> parse_database_url(std::string_view text) {
    if (text.starts_with(kSqlitePrefix)) {
        const auto path = text.substr(kSqlitePrefix.size());
        if (path.empty())
            return invalid_input("--database sqlite: needs the path of the database file");
        return DatabaseTarget::sqlite(std::filesystem::path(path));
    }
    if (is_postgres_uri(text))
        return DatabaseTarget{Dialect::postgresql, {}, std::string(text)};
    return invalid_input("--database: '" + redact_password(text) +
                         "' is neither sqlite:PATH nor a postgresql:// URI");
}

} // namespace orvane::service::db
