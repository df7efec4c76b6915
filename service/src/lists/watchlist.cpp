/*
 * Keeps one watchlist per account as rows keyed by user id and symbol. Symbols are normalised
 * before the database is used, so look-ups and deletes can compare them exactly. Adding and
 * removing each do their look-up and their change inside one write callback, and both return the
 * entry concerned.
 */
#include "lists/watchlist.h"

#include "core/clock.h"
#include "core/validation.h"

namespace orvane::service::lists {

namespace {

std::optional<WatchlistItem> find_item(db::Connection& connection, std::int64_t user_id,
                                       const std::string& symbol) {
    auto select = connection.prepare(
        "SELECT symbol, added_at FROM watchlist_items WHERE user_id = ? AND symbol = ?");
    select.bind_all(user_id, std::string_view(symbol));
    if (!select.step())
        return std::nullopt;
    return WatchlistItem{select.column_text(0), select.column_int(1)};
}

} // namespace

std::vector<WatchlistItem> Watchlist::items(std::int64_t user_id) {
    auto connection = m_database.acquire();
    // Sorting by id and not by added_at keeps entries added within the same second in a definite
    // order.
    auto select = connection->prepare(
        "SELECT symbol, added_at FROM watchlist_items WHERE user_id = ? ORDER BY id");
    select.bind_all(user_id);
    std::vector<WatchlistItem> result;
    while (select.step())
        result.push_back({select.column_text(0), select.column_int(1)});
    return result;
}

Result<WatchlistItem> Watchlist::add(std::int64_t user_id, std::string_view symbol) {
    auto normalized = normalize_symbol(symbol);
    if (!normalized)
        return normalized.error();
    return m_database.write([&](db::Connection& connection) -> Result<WatchlistItem> {
        // Looked up before the limit is checked, so a symbol already listed still succeeds on a
        // full list and keeps its first added_at.
        if (auto existing = find_item(connection, user_id, normalized.value()))
            return *existing;
        auto count = connection.prepare("SELECT count(*) FROM watchlist_items WHERE user_id = ?");
        count.bind_all(user_id);
        // The count is taken before the insert, so reaching the limit already refuses: a list one
        // short of kMaxWatchlistSymbols accepts one more symbol, and the next new one is turned
        // away.
        if (count.step() && count.column_int(0) >= static_cast<std::int64_t>(kMaxWatchlistSymbols))
            return invalid_input("This list is full");
        WatchlistItem item{normalized.value(), unix_now()};
        auto insert = connection.prepare(
            "INSERT INTO watchlist_items (user_id, symbol, added_at) VALUES (?, ?, ?)");
        insert.bind_all(user_id, std::string_view(item.symbol), item.added_at);
        insert.run();
        return item;
    });
}

Result<WatchlistItem> Watchlist::remove(std::int64_t user_id, std::string_view symbol) {
    auto normalized = normalize_symbol(symbol);
    if (!normalized)
        return normalized.error();
    return m_database.write([&](db::Connection& connection) -> Result<WatchlistItem> {
        // Serves two ends: it tells a missing symbol from a removed one, and it saves the entry
        // that is returned after the delete.
        auto existing = find_item(connection, user_id, normalized.value());
        if (!existing)
            return not_found("symbol is not in the watchlist");
        auto erase =
            connection.prepare("DELETE FROM watchlist_items WHERE user_id = ? AND symbol = ?");
        erase.bind_all(user_id, std::string_view(existing->symbol));
        erase.run();
        return *existing;
    });
}

} // namespace orvane::service::lists
