#include "lists/holdings.h"

#include "core/clock.h"
#include "core/validation.h"

namespace orvane::service::lists {

namespace {

constexpr const char* kColumns = "id, symbol, shares, cost_basis, purchased_at, notes, created_at";

Holding read_holding(const db::Statement& row) {
    return Holding{row.column_int(0),    row.column_text(1), row.column_double(2),
                   row.column_double(3), row.column_text(4), row.column_optional_text(5),
                   row.column_int(6)};
}

} // namespace

std::vector<Holding> Holdings::list(std::int64_t user_id) {
    auto connection = m_database.acquire();
    auto select = connection->prepare(std::string("SELECT ") + kColumns +
                                      " FROM holdings WHERE user_id = ? ORDER BY id");
    select.bind_all(user_id);
    std::vector<Holding> result;
    while (select.step())
        result.push_back(read_holding(select));
    return result;
}

Result<Holding> Holdings::add(std::int64_t user_id, NewHolding holding) {
    auto symbol = normalize_symbol(holding.symbol);
    if (!symbol)
        return symbol.error();
    if (auto checked = check_shares(holding.shares); !checked)
        return checked.error();
    if (auto checked = check_cost_basis(holding.cost_basis); !checked)
        return checked.error();
    if (auto checked = check_purchased_at(holding.purchased_at); !checked)
        return checked.error();
    auto notes = normalize_notes(std::move(holding.notes));
    if (!notes)
        return notes.error();

    Holding stored{0,
                   symbol.value(),
                   holding.shares,
                   holding.cost_basis,
                   std::move(holding.purchased_at),
                   std::move(notes.value()),
                   unix_now()};
    stored.id = m_database.write([&](db::Connection& connection) {
        auto insert = connection.prepare("INSERT INTO holdings (user_id, symbol, shares, "
                                         "cost_basis, purchased_at, notes, created_at) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?)");
        insert.bind_all(user_id, std::string_view(stored.symbol), stored.shares, stored.cost_basis,
                        std::string_view(stored.purchased_at), stored.notes, stored.created_at);
        insert.run();
        return connection.last_insert_rowid();
    });
    return stored;
}

Result<Holding> Holdings::remove(std::int64_t user_id, std::int64_t id) {
    return m_database.write([&](db::Connection& connection) -> Result<Holding> {
        std::optional<Holding> existing;
        {
            auto select = connection.prepare(std::string("SELECT ") + kColumns +
                                             " FROM holdings WHERE id = ? AND user_id = ?");
            select.bind_all(id, user_id);
            if (select.step())
                existing = read_holding(select);
        }
        if (!existing)
            return not_found("no holding with this id");
        auto erase = connection.prepare("DELETE FROM holdings WHERE id = ? AND user_id = ?");
        erase.bind_all(id, user_id);
        erase.run();
        return *existing;
    });
}

} // namespace orvane::service::lists
