#pragma once
// The named watchlists of each account and the symbols in each. Every account has one
// default list, the one the single-list routes mean; it can be renamed and moved but not
// deleted. Positions of an account's lists are always 0 to n-1. Every operation is scoped
// to one account: a list of another account is as unknown as a list that does not exist.
#include "core/result.h"
#include "db/database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::service::lists {

inline constexpr const char* kDefaultWatchlistName = "Watchlist";
// An id that is no id, another account's list and a deleted one all read the same, so that
// nobody can learn which ids others hold.
inline constexpr const char* kNoSuchWatchlist = "no list with this id";

struct WatchlistInfo {
    std::int64_t id = 0;
    std::string name;
    std::int64_t position = 0;
    bool is_default = false;
};

struct WatchlistItem {
    std::string symbol;
    std::int64_t added_at = 0;
};

// A rename, a move to another position, or both.
struct WatchlistChange {
    std::optional<std::string> name;
    std::optional<std::int64_t> position;
};

// Which list of the account an item operation is on: its default list, or one by id.
struct ListRef {
    std::optional<std::int64_t> id;
    static ListRef default_list() { return {}; }
    static ListRef by_id(std::int64_t id) { return {id}; }
};

// Adds the account's default list and yields its id; part of the transaction that creates
// the account.
std::int64_t insert_default_watchlist(db::Connection& connection, std::int64_t user_id,
                                      std::int64_t created_at);

class Watchlists {
  public:
    explicit Watchlists(db::Database& database) : m_database(database) {}

    // In position order, the default list always among them.
    std::vector<WatchlistInfo> lists(std::int64_t user_id);
    // A new list after the last one; at most kMaxWatchlists per account.
    Result<WatchlistInfo> create(std::int64_t user_id, std::string_view name);
    Result<WatchlistInfo> change(std::int64_t user_id, std::int64_t list_id,
                                 const WatchlistChange& change);
    // The removed list as it was; its items go with it.
    Result<WatchlistInfo> remove(std::int64_t user_id, std::int64_t list_id);

    Result<std::vector<WatchlistItem>> items(std::int64_t user_id, ListRef list);
    // Adding a symbol that is already listed keeps the existing entry and yields it; a list
    // holds at most kMaxWatchlistSymbols.
    Result<WatchlistItem> add_item(std::int64_t user_id, ListRef list, std::string_view symbol);
    Result<WatchlistItem> remove_item(std::int64_t user_id, ListRef list, std::string_view symbol);

  private:
    db::Database& m_database;
};

} // namespace orvane::service::lists
