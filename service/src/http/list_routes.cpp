#include "http/list_routes.h"

#include "http/account_json.h"
#include "http/bearer_auth.h"
#include "http/error_reply.h"
#include "http/reply.h"
#include "http/request_body.h"

#include <charconv>

namespace orvane::service {

namespace {

// The handler's answer for the request's account, or a 401.
template <typename Body>
Response for_account(const Request& req, ListServices& services, Body body) {
    auto user = authenticate_request(req, services.accounts);
    if (!user)
        return reply_failure(user.error());
    return body(user->id);
}

template <typename T>
Response reply_result(int status, const char* member, const Result<T>& result) {
    if (!result)
        return reply_failure(result.error());
    return reply_json(status, {{member, to_json(result.value())}});
}

Result<std::string> required_param(const Request& req, const char* name) {
    const auto* value = req.query_value(name);
    if (!value)
        return invalid_input(std::string(name) + " is required");
    return *value;
}

Result<std::int64_t> holding_id(const Request& req) {
    auto text = required_param(req, "id");
    if (!text)
        return text.error();
    std::int64_t id = 0;
    const auto& value = text.value();
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), id);
    if (ec != std::errc{} || end != value.data() + value.size() || id <= 0)
        return invalid_input("id must be the id of a holding");
    return id;
}

Result<lists::NewHolding> read_new_holding(const nlohmann::json& body) {
    auto symbol = required_string(body, "symbol");
    if (!symbol)
        return symbol.error();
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
    return lists::NewHolding{std::move(symbol.value()), shares.value(), cost_basis.value(),
                             std::move(purchased_at.value()), std::move(notes.value())};
}

} // namespace

Response get_watchlist_items(const Request& req, ListServices& services) {
    return for_account(req, services, [&](std::int64_t user_id) {
        return reply_json(200, {{"items", to_json_array(services.watchlist.items(user_id))}});
    });
}

Response post_watchlist_item(const Request& req, ListServices& services) {
    return for_account(req, services, [&](std::int64_t user_id) {
        auto body = parse_json_object(req);
        if (!body)
            return reply_failure(body.error());
        auto symbol = required_string(body.value(), "symbol");
        if (!symbol)
            return reply_failure(symbol.error());
        return reply_result(200, "item", services.watchlist.add(user_id, symbol.value()));
    });
}

Response delete_watchlist_item(const Request& req, ListServices& services) {
    return for_account(req, services, [&](std::int64_t user_id) {
        auto symbol = required_param(req, "symbol");
        if (!symbol)
            return reply_failure(symbol.error());
        return reply_result(200, "removed", services.watchlist.remove(user_id, symbol.value()));
    });
}

Response get_holdings(const Request& req, ListServices& services) {
    return for_account(req, services, [&](std::int64_t user_id) {
        return reply_json(200, {{"holdings", to_json_array(services.holdings.list(user_id))}});
    });
}

Response post_holding(const Request& req, ListServices& services) {
    return for_account(req, services, [&](std::int64_t user_id) {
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
    return for_account(req, services, [&](std::int64_t user_id) {
        auto id = holding_id(req);
        if (!id)
            return reply_failure(id.error());
        return reply_result(200, "removed", services.holdings.remove(user_id, id.value()));
    });
}

} // namespace orvane::service
