/*
 * Handlers that list, add, remove and change the holdings of one account. for_account supplies the
 * user id that is handed to services.holdings, so no handler takes an account from the body or the
 * path. The read_ functions turn JSON into plain values and stop at the first bad member, whose
 * error becomes the reply. Input is read completely before the holdings are touched, so a
 * malformed request changes nothing. read_position is shared by adding and changing, which keeps
 * both to the same member names.
 */
#include "http/list_routes.h"

#include "http/account_handler.h"
#include "http/request_body.h"

#include <charconv>

namespace orvane::service {

namespace {

// The limit is inclusive: 10000 rows pass, 10001 are refused.
constexpr std::size_t kMaxBatchHoldings = 10000;
// A holding id in a path that is no id at all is a holding that does not exist.
constexpr const char* kNoSuchHolding = "no holding with this id";

// Accepts nothing but a whole positive decimal number: "42" gives 42, while "42x", " 42", "+42",
// "0" and "-3" are refused.
Result<std::int64_t> holding_id(const Request& req) {
    auto text = required_param(req, "id");
    if (!text)
        return text.error();
    std::int64_t id = 0;
    const auto& value = text.value();
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), id);
    // from_chars stops quietly at the first character that is no digit, so "42x" parses as 42
    // without an error; comparing end with the end of the text catches the rest. A number too
    // large for 64 bits shows up in ec.
    if (ec != std::errc{} || end != value.data() + value.size() || id <= 0)
        return invalid_input("id must be the id of a holding");
    return id;
}

// The members every holding's position is sent with.
struct Position {
    double shares = 0;
    double cost_basis = 0;
    std::string purchased_at;
    std::optional<std::string> notes;
};

// Members are read in a fixed order, so a body with several faults reports only the first: shares,
// then costBasis, purchasedAt and notes.
Result<Position> read_position(const nlohmann::json& body) {
    auto shares = required_number(body, "shares");
    if (!shares)
        return shares.error();
    auto cost_basis = required_number(body, "costBasis");
    if (!cost_basis)
        return cost_basis.error();
    auto purchased_at = required_string(body, "purchasedAt");
    if (!purchased_at)
        return purchased_at.error();
    auto notes = optional_string(body, "notes");
    if (!notes)
        return notes.error();
    return Position{shares.value(), cost_basis.value(), std::move(purchased_at.value()),
                    std::move(notes.value())};
}

Result<lists::NewHolding> read_new_holding(const nlohmann::json& body) {
    auto symbol = required_string(body, "symbol");
    if (!symbol)
        return symbol.error();
    auto position = read_position(body);
    if (!position)
        return position.error();
    // A reference to the position held in the result, so the strings can be moved out of it
    // instead of copied.
    auto& p = position.value();
    return lists::NewHolding{std::move(symbol.value()), p.shares, p.cost_basis,
                             std::move(p.purchased_at), std::move(p.notes)};
}

// The members of a change of a holding: all of a position's, notes too (null clears them),
// and the symbol only if the client sends one.
Result<lists::HoldingChange> read_holding_change(const nlohmann::json& body) {
    // Stays empty when the symbol is absent or null, which tells the update to leave the symbol
    // alone.
    std::optional<std::string> symbol;
    if (const auto given = body.find("symbol"); given != body.end() && !given->is_null()) {
        if (!given->is_string())
            return invalid_input("symbol must be a string");
        symbol = given->get<std::string>();
    }
    auto position = read_position(body);
    if (!position)
        return position.error();
    // contains is true for a null member as well, so {"notes": null} passes and clears the notes,
    // while a body without the key is refused. Reading the value alone would not show which of the
    // two was sent.
    if (!body.contains("notes"))
        return invalid_input("notes is required");
    auto& p = position.value();
    return lists::HoldingChange{std::move(symbol), p.shares, p.cost_basis,
                                std::move(p.purchased_at), std::move(p.notes)};
}

// Gives either all rows or one error, never a partial list: the first bad row ends the reading.
Result<std::vector<lists::NewHolding>> read_new_holdings(const nlohmann::json& body) {
    const auto rows = body.find("holdings");
    if (rows == body.end() || rows->is_null())
        return invalid_input("holdings is required");
    if (!rows->is_array())
        return invalid_input("holdings must be an array");
    // Checked before reserve, so the client's row count cannot ask for more memory than the limit
    // allows.
    if (rows->empty() || rows->size() > kMaxBatchHoldings)
        return invalid_input("holdings must hold 1 to " + std::to_string(kMaxBatchHoldings) +
                             " entries");
    std::vector<lists::NewHolding> holdings;
    holdings.reserve(rows->size());
    for (const auto& row : *rows) {
        // Both arms of the conditional need one type, hence the explicit Result around the error.
        auto holding =
            row.is_object()
                ? read_new_holding(row)
                : Result<lists::NewHolding>(invalid_input("each holding must be a JSON object"));
        // holdings contains just the rows accepted so far, so its size plus one is the failing row
        // counted from 1: with two rows stored, the message begins "Row 3: ".
        if (!holding)
            return invalid_input("Row " + std::to_string(holdings.size() + 1) + ": " +
                                 holding.error().message);
        holdings.push_back(std::move(holding.value()));
    }
    return holdings;
}

} // namespace

Response get_holdings(const Request& req, ListServices& services) {
    return for_account(req, services.accounts, [&](std::int64_t user_id) {
        return reply_json(200, {{"holdings", to_json_array(services.holdings.list(user_id))}});
    });
}

Response post_holding(const Request& req, ListServices& services) {
    return for_account(req, services.accounts, [&](std::int64_t user_id) {
        auto body = parse_json_object(req);
        if (!body)
            return reply_failure(body.error());
        auto holding = read_new_holding(body.value());
        if (!holding)
            return reply_failure(holding.error());
        return reply_result(201, "holding",
                            services.holdings.add(user_id, std::move(holding.value())));
    });
}

Response delete_holding(const Request& req, ListServices& services) {
    return for_account(req, services.accounts, [&](std::int64_t user_id) {
        auto id = holding_id(req);
        if (!id)
            return reply_failure(id.error());
        return reply_result(200, "removed", services.holdings.remove(user_id, id.value()));
    });
}

Response patch_holding(const Request& req, ListServices& services) {
    return for_account(req, services.accounts, [&](std::int64_t user_id) {
        // Unlike the delete handler, a malformed id here is answered with the kNoSuchHolding text,
        // like a holding that is missing.
        auto id = id_in_path(req, kNoSuchHolding);
        if (!id)
            return reply_failure(id.error());
        auto body = parse_json_object(req);
        if (!body)
            return reply_failure(body.error());
        auto change = read_holding_change(body.value());
        if (!change)
            return reply_failure(change.error());
        auto updated = services.holdings.update(user_id, id.value(), std::move(change.value()));
        if (!updated)
            return reply_failure(updated.error());
        // The changed holding is the whole body, not wrapped in a "holding" member as in the
        // answer to an added one.
        return reply_json(200, to_json(updated.value()));
    });
}

Response post_holdings_batch(const Request& req, ListServices& services) {
    return for_account(req, services.accounts, [&](std::int64_t user_id) {
        auto body = parse_json_object(req);
        if (!body)
            return reply_failure(body.error());
        auto holdings = read_new_holdings(body.value());
        if (!holdings)
            return reply_failure(holdings.error());
        // The whole list goes over in one call, since adding row by row could leave some stored
        // when a later one fails.
        auto stored = services.holdings.add_all(user_id, std::move(holdings.value()));
        if (!stored)
            return reply_failure(stored.error());
        return reply_json(201, {{"holdings", to_json_array(stored.value())}});
    });
}

} // namespace orvane::service
