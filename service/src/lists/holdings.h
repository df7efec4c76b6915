#pragma once
// Portfolio holdings of each account. Every operation is scoped to one account's id, so
// another account's holding looks exactly like one that does not exist.
#include "core/result.h"
#include "db/database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::service::lists {

struct NewHolding {
    std::string symbol;
    double shares = 0;
    double cost_basis = 0;
    std::string purchased_at;
    std::optional<std::string> notes;
};

// New values of a holding's position; its id, symbol and created time stay.
struct HoldingChange {
    // When given, it must name the holding's own symbol (in any case).
    std::optional<std::string> symbol;
    double shares = 0;
    double cost_basis = 0;
    std::string purchased_at;
    std::optional<std::string> notes;
};

struct Holding {
    std::int64_t id = 0;
    std::string symbol;
    double shares = 0;
    double cost_basis = 0;
    std::string purchased_at;
    std::optional<std::string> notes;
    std::int64_t created_at = 0;
};

class Holdings {
  public:
    explicit Holdings(db::Database& database) : m_database(database) {}

    std::vector<Holding> list(std::int64_t user_id);
    // Validates and normalises the holding, then stores it.
    Result<Holding> add(std::int64_t user_id, NewHolding holding);
    // Validates every holding, then stores them all in one transaction, or none of them: the
    // error of the first bad one says "Row N: " (counted from 1) before its reason.
    Result<std::vector<Holding>> add_all(std::int64_t user_id, std::vector<NewHolding> holdings);
    Result<Holding> update(std::int64_t user_id, std::int64_t id, HoldingChange change);
    Result<Holding> remove(std::int64_t user_id, std::int64_t id);

  private:
    db::Database& m_database;
};

} // namespace orvane::service::lists
