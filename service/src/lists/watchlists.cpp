/*
 * Manages an account's named watchlists, their order and the symbols in them. The lists of an
 * account are numbered from 0 without gaps, and creating, moving and removing lists each rely on
 * that numbering and keep it. A list id is always looked up together with the user id first; later
 * statements may then use the list id alone. Writes do their checks and changes in one write
 * callback, while reads use a read callback and do not create anything there. A missing default
 * list is put back by lists() and by the item writes.
 */
#include "lists/watchlists.h"

#include "core/case_fold.h"
#include "core/clock.h"
#include "core/validation.h"
#include "lists/watchlist_sql.h"

#include <algorithm>

namespace orvane::service::lists {

namespace {

// Relies on the column order shared by the three list SELECTs: id, name, position, is_default. The
// flag is read as an integer, and anything but 0 counts as true.
WatchlistInfo read_list(const db::Statement& row) {
    return WatchlistInfo{row.column_int(0), row.column_text(1), row.column_int(2),
                         row.column_int(3) != 0};
}

// Filtering by user as well as id makes another account's list come back as no list at all, so
// callers need no ownership check of their own.
std::optional<WatchlistInfo> find_list(db::Connection& connection, std::int64_t user_id,
                                       std::int64_t list_id) {
    auto select = connection.prepare(sql::kSelectList);
    select.bind_all(list_id, user_id);
    if (!select.step())
        return std::nullopt;
    return read_list(select);
}

std::optional<WatchlistInfo> find_default_list(db::Connection& connection, std::int64_t user_id) {
    auto select = connection.prepare(sql::kSelectDefaultList);
    select.bind_all(user_id);
    if (!select.step())
        return std::nullopt;
    return read_list(select);
}

// The statement must take one parameter and yield one count. What id means depends on it: a user
// for kCountLists, a list for kCountItems.
std::int64_t count_of(db::Connection& connection, const char* statement, std::int64_t id) {
    auto count = connection.prepare(statement);
    count.bind_all(id);
    return count.step() ? count.column_int(0) : 0;
}

// Both list inserts take the same parameters in the same order, so the statement passed in alone
// decides whether the new list is the default one. The folded name is stored beside the name as
// the key that check_name_free searches.
std::int64_t insert_list(db::Connection& connection, const char* statement, std::int64_t user_id,
                         const std::string& name, std::int64_t position) {
    auto insert = connection.prepare(statement);
    insert.bind_all(user_id, std::string_view(name), std::string_view(fold_case(name)), position,
                    unix_now());
    if (!insert.step())
        throw db::StorageError("a new watchlist returned no id");
    return insert.column_int(0);
}

// Accounts get their default list when they are created (and from the migration that
// introduced lists); this puts one back should it ever be missing.
WatchlistInfo ensure_default_list(db::Connection& connection, std::int64_t user_id) {
    if (auto existing = find_default_list(connection, user_id))
        return *existing;
    // The count is also the first free position: with lists at 0, 1 and 2 the restored one goes to
    // 3, at the end, and no other list has to move.
    const auto position = count_of(connection, sql::kCountLists, user_id);
    const auto id =
        insert_list(connection, sql::kInsertDefaultList, user_id, kDefaultWatchlistName, position);
    return WatchlistInfo{id, kDefaultWatchlistName, position, true};
}

// May insert a row when the reference has no id, so it belongs inside a write callback. An
// explicit id is never created, only found or refused.
Result<WatchlistInfo> list_for_write(db::Connection& connection, std::int64_t user_id,
                                     ListRef list) {
    if (!list.id)
        return ensure_default_list(connection, user_id);
    if (auto found = find_list(connection, user_id, *list.id))
        return *found;
    return not_found(kNoSuchWatchlist);
}

// Two names clash when fold_case gives them the same key. The list being renamed is left out of
// the search, so it can keep its name or take another spelling with the same key; create has no
// list to leave out and passes 0.
Result<Done> check_name_free(db::Connection& connection, std::int64_t user_id,
                             const std::string& name, std::int64_t except_list_id) {
    auto taken = connection.prepare(sql::kNameTaken);
    taken.bind_all(user_id, std::string_view(fold_case(name)), except_list_id);
    if (taken.step())
        return Error{ErrorCode::conflict, "A list with this name already exists"};
    return Done{};
}

// Has no user parameter, so list_id must come from a look-up that was scoped to the account.
std::optional<WatchlistItem> find_item(db::Connection& connection, std::int64_t list_id,
                                       const std::string& symbol) {
    auto select = connection.prepare(sql::kSelectItem);
    select.bind_all(list_id, std::string_view(symbol));
    if (!select.step())
        return std::nullopt;
    return WatchlistItem{select.column_text(0), select.column_int(1)};
}

// Moves the list to `to`; the lists in between shift by one toward where it was.
void move_list(db::Connection& connection, std::int64_t user_id, const WatchlistInfo& list,
               std::int64_t to) {
    const auto from = list.position;
    // Moving a list to where it already is writes nothing.
    if (to == from)
        return;
    // Moving from 3 to 1 turns positions 1 and 2 into 2 and 3; moving from 1 to 3 turns 2 and 3
    // into 1 and 2. The bound at `from` is exclusive in both statements, so the moved list itself
    // is not shifted. The lower bound is bound first each time, which is why the argument order
    // differs.
    auto shift = connection.prepare(to < from ? sql::kShiftListsBack : sql::kShiftListsForward);
    if (to < from)
        shift.bind_all(user_id, to, from);
    else
        shift.bind_all(user_id, from, to);
    shift.run();
    // Has to follow the shift. If the list were put at its target first, it would lie inside the
    // shifted range and be pushed one place off.
    auto place = connection.prepare(sql::kSetListPosition);
    place.bind_all(to, list.id);
    place.run();
}

} // namespace

// Uses the caller's connection, so the list can be made within the caller's own transaction.
// Position 0 fits only an account that has no lists yet; ensure_default_list covers the others by
// placing the list after those present.
std::int64_t insert_default_watchlist(db::Connection& connection, std::int64_t user_id,
                                      std::int64_t created_at) {
    auto insert = connection.prepare(sql::kInsertDefaultList);
    const std::string name = kDefaultWatchlistName;
    insert.bind_all(user_id, std::string_view(name), std::string_view(fold_case(name)),
                    std::int64_t{0}, created_at);
    if (!insert.step())
        throw db::StorageError("a new watchlist returned no id");
    const auto id = insert.column_int(0);
    insert.run();
    return id;
}

// The usual case is a single read. Only when no default list turns up does it write, and then it
// reads again, because the first result lacks the restored list.
std::vector<WatchlistInfo> Watchlists::lists(std::int64_t user_id) {
    const auto read = [&] {
        return m_database.read([&](db::Connection& connection) {
            auto select = connection.prepare(sql::kSelectLists);
            select.bind_all(user_id);
            std::vector<WatchlistInfo> result;
            while (select.step())
                result.push_back(read_list(select));
            return result;
        });
    };
    auto result = read();
    // An account with no lists at all also ends up false here, since any_of over an empty range is
    // false.
    const bool has_default =
        std::any_of(result.begin(), result.end(), [](const auto& list) { return list.is_default; });
    if (has_default)
        return result;
    m_database.write([&](db::Connection& connection) { ensure_default_list(connection, user_id); });
    return read();
}

Result<WatchlistInfo> Watchlists::create(std::int64_t user_id, std::string_view name) {
    auto normalized = normalize_watchlist_name(name);
    if (!normalized)
        return normalized.error();
    return m_database.write([&](db::Connection& connection) -> Result<WatchlistInfo> {
        // Used twice: as the number checked against the limit and as the new list's position. With
        // lists at 0 and 1 the count is 2, and the new list goes to 2.
        const auto count = count_of(connection, sql::kCountLists, user_id);
        if (count >= static_cast<std::int64_t>(kMaxWatchlists))
            return invalid_input("You can have at most " + std::to_string(kMaxWatchlists) +
                                 " lists");
        if (auto free = check_name_free(connection, user_id, normalized.value(), 0); !free)
            return free.error();
        const auto id =
            insert_list(connection, sql::kInsertList, user_id, normalized.value(), count);
        return WatchlistInfo{id, normalized.value(), count, false};
    });
}

Result<WatchlistInfo> Watchlists::change(std::int64_t user_id, std::int64_t list_id,
                                         const WatchlistChange& change) {
    // The name is normalised before the write starts, so a malformed one is refused before the
    // list is even looked up.
    std::optional<std::string> name;
    if (change.name) {
        auto normalized = normalize_watchlist_name(*change.name);
        if (!normalized)
            return normalized.error();
        name = std::move(normalized.value());
    }
    return m_database.write([&](db::Connection& connection) -> Result<WatchlistInfo> {
        auto found = find_list(connection, user_id, list_id);
        if (!found)
            return not_found(kNoSuchWatchlist);
        // A working copy that follows the SQL changes step by step and is returned at the end
        // without reading the row again.
        auto list = *found;
        // Every check comes before the first change, so a refused request changes nothing.
        if (name) {
            if (auto free = check_name_free(connection, user_id, *name, list_id); !free)
                return free.error();
        }
        if (change.position) {
            // A move does not alter the number of lists, so the last valid target is count - 1:
            // with four lists, 0 to 3 are accepted and 4 is refused.
            const auto count = count_of(connection, sql::kCountLists, user_id);
            if (*change.position < 0 || *change.position >= count)
                return invalid_input("position must be from 0 to " + std::to_string(count - 1));
        }
        if (name) {
            auto rename = connection.prepare(sql::kRenameList);
            rename.bind_all(std::string_view(*name), std::string_view(fold_case(*name)), list_id);
            rename.run();
            list.name = *name;
        }
        if (change.position) {
            // move_list takes list.position as the place to move from, so the copy may be updated
            // only after this call.
            move_list(connection, user_id, list, *change.position);
            list.position = *change.position;
        }
        return list;
    });
}

Result<WatchlistInfo> Watchlists::remove(std::int64_t user_id, std::int64_t list_id) {
    return m_database.write([&](db::Connection& connection) -> Result<WatchlistInfo> {
        auto found = find_list(connection, user_id, list_id);
        if (!found)
            return not_found(kNoSuchWatchlist);
        // Item requests without an id, and lists() too, count on a default list, so it is refused
        // here before anything is deleted.
        if (found->is_default)
            return Error{ErrorCode::conflict, "The default list cannot be deleted"};
        auto erase = connection.prepare(sql::kDeleteList);
        erase.bind_all(list_id);
        erase.run();
        // Removing the list at 1 from positions 0 to 3 moves 2 and 3 down to 1 and 2. With the gap
        // left open, the count would no longer be a free position: lists at 0 and 2 would put the
        // next new one at 2 as well.
        auto close_gap = connection.prepare(sql::kCloseGap);
        close_gap.bind_all(user_id, found->position);
        close_gap.run();
        return *found;
    });
}

Result<std::vector<WatchlistItem>> Watchlists::items(std::int64_t user_id, ListRef list) {
    return m_database.read([&](db::Connection& connection) -> Result<std::vector<WatchlistItem>> {
        // Looks the default list up without creating it, since this is a read callback. Both
        // look-ups are scoped to the user, so the item query can go by list id alone.
        const auto found = list.id ? find_list(connection, user_id, *list.id)
                                   : find_default_list(connection, user_id);
        std::vector<WatchlistItem> result;
        if (!found) {
            // A default list not made yet holds nothing; an unknown id is unknown.
            if (list.id)
                return not_found(kNoSuchWatchlist);
            return result;
        }
        auto select = connection.prepare(sql::kSelectItems);
        select.bind_all(found->id);
        while (select.step())
            result.push_back({select.column_text(0), select.column_int(1)});
        return result;
    });
}

Result<WatchlistItem> Watchlists::add_item(std::int64_t user_id, ListRef list,
                                           std::string_view symbol) {
    auto normalized = normalize_symbol(symbol);
    if (!normalized)
        return normalized.error();
    return m_database.write([&](db::Connection& connection) -> Result<WatchlistItem> {
        // Resolves the list inside the write, so a default list that has to be made first is there
        // for the insert below.
        auto target = list_for_write(connection, user_id, list);
        if (!target)
            return target.error();
        const auto list_id = target->id;
        // Checked before the limit, so adding a listed symbol again succeeds even when the list is
        // full, and its added_at stays the same.
        if (auto existing = find_item(connection, list_id, normalized.value()))
            return *existing;
        if (count_of(connection, sql::kCountItems, list_id) >=
            static_cast<std::int64_t>(kMaxWatchlistSymbols))
            return invalid_input("This list is full");
        WatchlistItem item{normalized.value(), unix_now()};
        auto insert = connection.prepare(sql::kInsertItem);
        insert.bind_all(list_id, std::string_view(item.symbol), item.added_at);
        // The insert returns a row only when it stored one; on a conflict over list and symbol it
        // does nothing, and step() yields false.
        const bool added = insert.step();
        insert.run();
        // Another instance may have added the symbol since the look-up: its entry stays.
        if (!added) {
            if (auto existing = find_item(connection, list_id, item.symbol))
                return *existing;
        }
        return item;
    });
}

Result<WatchlistItem> Watchlists::remove_item(std::int64_t user_id, ListRef list,
                                              std::string_view symbol) {
    auto normalized = normalize_symbol(symbol);
    if (!normalized)
        return normalized.error();
    return m_database.write([&](db::Connection& connection) -> Result<WatchlistItem> {
        // The same resolution as for adding, so a missing default list is made here too; being new
        // it holds no items, and the request ends as not found.
        auto target = list_for_write(connection, user_id, list);
        if (!target)
            return target.error();
        auto existing = find_item(connection, target->id, normalized.value());
        if (!existing)
            return not_found("symbol is not in the watchlist");
        auto erase = connection.prepare(sql::kDeleteItem);
        // The delete names only the list and the symbol; the account was already checked when the
        // target was resolved.
        erase.bind_all(target->id, std::string_view(existing->symbol));
        erase.run();
        return *existing;
    });
}

} // namespace orvane::service::lists
