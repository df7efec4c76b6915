#pragma once
// Every statement of the watchlist store, in standard SQL with ? parameters. Flags are
// written as TRUE and FALSE and new ids come back through RETURNING, so that another SQL
// database can run the same texts.
namespace orvane::service::lists::sql {

// Lists

inline constexpr const char* kSelectLists =
    "SELECT id, name, position, is_default FROM watchlists WHERE user_id = ? ORDER BY position";
inline constexpr const char* kSelectList =
    "SELECT id, name, position, is_default FROM watchlists WHERE id = ? AND user_id = ?";
inline constexpr const char* kSelectDefaultList =
    "SELECT id, name, position, is_default FROM watchlists "
    "WHERE user_id = ? AND is_default = TRUE";
inline constexpr const char* kCountLists = "SELECT count(*) FROM watchlists WHERE user_id = ?";
// Whether another list of the account (not the one of the last parameter) has the name key.
inline constexpr const char* kNameTaken =
    "SELECT 1 FROM watchlists WHERE user_id = ? AND name_key = ? AND id <> ?";
// Parameters: user, name, name key, position, created time.
inline constexpr const char* kInsertList =
    "INSERT INTO watchlists (user_id, name, name_key, position, is_default, created_at) "
    "VALUES (?, ?, ?, ?, FALSE, ?) RETURNING id";
inline constexpr const char* kInsertDefaultList =
    "INSERT INTO watchlists (user_id, name, name_key, position, is_default, created_at) "
    "VALUES (?, ?, ?, ?, TRUE, ?) RETURNING id";
inline constexpr const char* kRenameList =
    "UPDATE watchlists SET name = ?, name_key = ? WHERE id = ?";
// Moving a list from position `from` to `to`: the lists between step aside by one.
// Parameters: user, to, from (toward the front); user, from, to (toward the end).
inline constexpr const char* kShiftListsBack =
    "UPDATE watchlists SET position = position + 1 "
    "WHERE user_id = ? AND position >= ? AND position < ?";
inline constexpr const char* kShiftListsForward =
    "UPDATE watchlists SET position = position - 1 "
    "WHERE user_id = ? AND position > ? AND position <= ?";
inline constexpr const char* kSetListPosition = "UPDATE watchlists SET position = ? WHERE id = ?";
// The list's items go with it (ON DELETE CASCADE).
inline constexpr const char* kDeleteList = "DELETE FROM watchlists WHERE id = ?";
inline constexpr const char* kCloseGap =
    "UPDATE watchlists SET position = position - 1 WHERE user_id = ? AND position > ?";

// Items of one list, in the order they were added (a new id is above every stored one)

inline constexpr const char* kSelectItems =
    "SELECT symbol, added_at FROM watchlist_items WHERE list_id = ? ORDER BY id";
inline constexpr const char* kSelectItem =
    "SELECT symbol, added_at FROM watchlist_items WHERE list_id = ? AND symbol = ?";
inline constexpr const char* kCountItems = "SELECT count(*) FROM watchlist_items WHERE list_id = ?";
// Yields no row when the list holds the symbol already.
inline constexpr const char* kInsertItem =
    "INSERT INTO watchlist_items (list_id, symbol, added_at) VALUES (?, ?, ?) "
    "ON CONFLICT (list_id, symbol) DO NOTHING RETURNING id";
inline constexpr const char* kDeleteItem =
    "DELETE FROM watchlist_items WHERE list_id = ? AND symbol = ?";

} // namespace orvane::service::lists::sql
