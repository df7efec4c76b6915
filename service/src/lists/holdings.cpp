/*
 * Stores and changes the portfolio holdings of an account in the holdings table. Input is
 * validated and normalised before a write starts, so bad values are refused without touching the
 * database. Inside the write callback, helpers that take the open connection do the look-up and
 * the change, so update and remove act on the row they have just found. Expected failures come
 * back as a Result, while an insert that yields no id throws. Adding fills the new id into the
 * same object that is then returned.
 */
#include "lists/holdings.h"

#include "core/clock.h"
#include "core/validation.h"

#include <algorithm>
#include <cctype>

namespace orvane::service::lists {

namespace {

constexpr const char* kNoSuchHolding = "no holding with this id";
// read_holding takes these columns by index, so a change in their order or number has to be made
// in both places.
constexpr const char* kColumns = "id, symbol, shares, cost_basis, purchased_at, notes, created_at";

Holding read_holding(const db::Statement& row) {
    return Holding{row.column_int(0),    row.column_text(1), row.column_double(2),
                   row.column_double(3), row.column_text(4), row.column_optional_text(5),
                   row.column_int(6)};
}

// The sizes are compared first because std::equal with three iterators would otherwise read past
// the end of a shorter b. The casts matter too: std::toupper is undefined for a negative char.
bool same_symbol(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// Works on the caller's connection so that update and remove can look up and write within the same
// write callback.
std::optional<Holding> find(db::Connection& connection, std::int64_t user_id, std::int64_t id) {
    auto select = connection.prepare(std::string("SELECT ") + kColumns +
                                     " FROM holdings WHERE id = ? AND user_id = ?");
    select.bind_all(id, user_id);
    if (!select.step())
        return std::nullopt;
    return read_holding(select);
}

// The checked and normalised values of a position, or the first thing wrong with them.
Result<Done> validate_position(Holding& holding, std::string_view purchased_at,
                               std::optional<std::string> notes, std::int64_t now) {
    if (auto checked = check_shares(holding.shares); !checked)
        return checked.error();
    if (auto checked = check_cost_basis(holding.cost_basis); !checked)
        return checked.error();
    auto day = normalize_purchased_at(purchased_at, now);
    if (!day)
        return day.error();
    auto normalized_notes = normalize_notes(std::move(notes));
    if (!normalized_notes)
        return normalized_notes.error();
    // Reached only when every check has passed, so a refused position leaves these two fields as
    // they were. Shares and cost basis are checked in place and need no copying.
    holding.purchased_at = std::move(day.value());
    holding.notes = std::move(normalized_notes.value());
    return Done{};
}

// The holding as it is stored (without its id yet), or the first thing wrong with it.
Result<Holding> validated(NewHolding holding, std::int64_t now) {
    auto symbol = normalize_symbol(holding.symbol);
    if (!symbol)
        return symbol.error();
    // The id stays 0 until insert() sets it, and the two empty fields are filled by
    // validate_position.
    Holding stored{0, std::move(symbol.value()), holding.shares, holding.cost_basis, {}, {}, now};
    if (auto checked =
            validate_position(stored, holding.purchased_at, std::move(holding.notes), now);
        !checked)
        return checked.error();
    return stored;
}

// Sets holding.id from the RETURNING row, which is why the holding is taken by reference: callers
// hand the same object back as the stored one.
void insert(db::Connection& connection, std::int64_t user_id, Holding& holding) {
    auto statement = connection.prepare("INSERT INTO holdings (user_id, symbol, shares, "
                                        "cost_basis, purchased_at, notes, created_at) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id");
    statement.bind_all(user_id, std::string_view(holding.symbol), holding.shares,
                       holding.cost_basis, std::string_view(holding.purchased_at), holding.notes,
                       holding.created_at);
    if (!statement.step())
        throw db::StorageError("insert of a holding yielded no id");
    // The id is copied out of the returned row before the statement is used again.
    holding.id = statement.column_int(0);
    statement.run();
}

} // namespace

std::vector<Holding> Holdings::list(std::int64_t user_id) {
    return m_database.read([&](db::Connection& connection) {
        auto select = connection.prepare(std::string("SELECT ") + kColumns +
                                         " FROM holdings WHERE user_id = ? ORDER BY id");
        select.bind_all(user_id);
        std::vector<Holding> result;
        while (select.step())
            result.push_back(read_holding(select));
        return result;
    });
}

Result<Holding> Holdings::add(std::int64_t user_id, NewHolding holding) {
    auto stored = validated(std::move(holding), unix_now());
    if (!stored)
        return stored.error();
    m_database.write(
        [&](db::Connection& connection) { insert(connection, user_id, stored.value()); });
    return std::move(stored.value());
}

Result<std::vector<Holding>> Holdings::add_all(std::int64_t user_id,
                                               std::vector<NewHolding> holdings) {
    // One clock reading serves the whole batch, so all rows get the same created_at and are
    // validated against the same moment.
    const auto now = unix_now();
    std::vector<Holding> stored;
    stored.reserve(holdings.size());
    // This loop ends before the write starts, so a bad row anywhere means nothing is inserted. If
    // the second of three is bad, i is 1 and the message starts with "Row 2: ". Only the message
    // of the original error is kept; the error itself is made anew by invalid_input.
    for (std::size_t i = 0; i < holdings.size(); ++i) {
        auto valid = validated(std::move(holdings[i]), now);
        if (!valid)
            return invalid_input("Row " + std::to_string(i + 1) + ": " + valid.error().message);
        stored.push_back(std::move(valid.value()));
    }
    m_database.write([&](db::Connection& connection) {
        for (auto& holding : stored)
            insert(connection, user_id, holding);
    });
    return stored;
}

Result<Holding> Holdings::update(std::int64_t user_id, std::int64_t id, HoldingChange change) {
    // A scratch holding that carries the new position through validate_position. Its empty symbol
    // and zero created_at are never stored: only the four position fields are copied from it
    // below.
    Holding values{id, {}, change.shares, change.cost_basis, {}, {}, 0};
    if (auto checked =
            validate_position(values, change.purchased_at, std::move(change.notes), unix_now());
        !checked)
        return checked.error();
    // No value means the request named no symbol, and then the comparison in the write is skipped.
    std::optional<std::string> symbol;
    if (change.symbol) {
        // A text that is no symbol at all is refused below like any other symbol.
        auto normalized = normalize_symbol(*change.symbol);
        symbol = normalized ? normalized.value() : std::string();
    }
    return m_database.write([&](db::Connection& connection) -> Result<Holding> {
        auto existing = find(connection, user_id, id);
        if (!existing)
            return not_found(kNoSuchHolding);
        // Compared only after the row is found, so an unknown id is answered as not found even
        // when the symbol is wrong as well.
        if (symbol && !same_symbol(*symbol, existing->symbol))
            return invalid_input("symbol cannot be changed");
        // The new values go into the row just read, so the returned holding keeps its id, symbol
        // and created time without a second SELECT.
        existing->shares = values.shares;
        existing->cost_basis = values.cost_basis;
        existing->purchased_at = values.purchased_at;
        existing->notes = values.notes;
        auto change_row = connection.prepare(
            "UPDATE holdings SET shares = ?, cost_basis = ?, purchased_at = ?, notes = ? "
            "WHERE id = ? AND user_id = ?");
        change_row.bind_all(existing->shares, existing->cost_basis,
                            std::string_view(existing->purchased_at), existing->notes, id, user_id);
        change_row.run();
        return *existing;
    });
}

Result<Holding> Holdings::remove(std::int64_t user_id, std::int64_t id) {
    return m_database.write([&](db::Connection& connection) -> Result<Holding> {
        // Read before the delete because the caller gets the removed holding back, and afterwards
        // there is no row to read it from.
        auto existing = find(connection, user_id, id);
        if (!existing)
            return not_found(kNoSuchHolding);
        auto erase = connection.prepare("DELETE FROM holdings WHERE id = ? AND user_id = ?");
        erase.bind_all(id, user_id);
        erase.run();
        return *existing;
    });
}

} // namespace orvane::service::lists
