#pragma once
// The server watchlist of each account: symbols in the order they were added.
// Every operation is scoped to one account's id.
#include "core/result.h"
#include "db/database.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::service::lists {

struct WatchlistItem {
    std::string symbol;
    std::int64_t added_at = 0;
};

class Watchlist {
  public:
    explicit Watchlist(db::Database& database) : m_database(database) {}

    std::vector<WatchlistItem> items(std::int64_t user_id);
    // Adding a symbol that is already listed keeps the existing entry and yields it; a list
    // holds at most kMaxWatchlistSymbols.
    Result<WatchlistItem> add(std::int64_t user_id, std::string_view symbol);
    Result<WatchlistItem> remove(std::int64_t user_id, std::string_view symbol);

  private:
    db::Database& m_database;
};

} // namespace orvane::service::lists
