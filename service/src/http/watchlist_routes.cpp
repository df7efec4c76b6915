/*
 * Answers the watchlist requests by turning an HTTP request into one or more typed values and
 * passing them to services.watchlists. Each handler does its work inside the callback of
 * for_account, which supplies the user id that scopes the store call. Path values are read before
 * the body or the symbol parameter, and the first value that fails ends the request through
 * reply_failure, so the store is reached only with complete input. The item handlers share
 * list_of, which lets one handler serve both the default list and a list named by id.
 */
#include "http/watchlist_routes.h"

#include "http/account_handler.h"
#include "http/request_body.h"

namespace orvane::service {

namespace {

// Tells the two kinds of item path apart by whether the route captured any parameter: none means
// the default list, otherwise the captured value has to be a usable id.
Result<lists::ListRef> list_of(const Request& req) {
    if (req.path_params.empty())
        return lists::ListRef::default_list();
    auto id = id_in_path(req, lists::kNoSuchWatchlist);
    if (!id)
        return id.error();
    return lists::ListRef::by_id(id.value());
}

// Keeps "not given" apart from "given": {"position": 2} sets only position, and a null position
// counts as not given. A number such as 2.0 is refused, because the JSON library holds it as a
// float. Whether the position fits the account's lists is decided later, in the store's change().
Result<lists::WatchlistChange> read_change(const nlohmann::json& body) {
    lists::WatchlistChange change;
    auto name = optional_string(body, "name");
    if (!name)
        return name.error();
    change.name = std::move(name.value());
    if (const auto position = body.find("position");
        position != body.end() && !position->is_null()) {
        if (!position->is_number_integer())
            return invalid_input("position must be a whole number");
        change.position = position->get<std::int64_t>();
    }
    // Without this, an empty object would pass as a change that does nothing and be answered with
    // 200.
    if (!change.name && !change.position)
        return invalid_input("name or position is required");
    return change;
}

} // namespace

Response get_watchlists(const Request& req, ListServices& services) {
    return for_account(req, services.accounts, [&](std::int64_t user_id) {
        return reply_json(200, {{"lists", to_json_array(services.watchlists.lists(user_id))}});
    });
}

Response post_watchlist(const Request& req, ListServices& services) {
    return for_account(req, services.accounts, [&](std::int64_t user_id) {
        auto body = parse_json_object(req);
        if (!body)
            return reply_failure(body.error());
        auto name = required_string(body.value(), "name");
        if (!name)
            return reply_failure(name.error());
        return reply_result(201, "list", services.watchlists.create(user_id, name.value()));
    });
}

Response patch_watchlist(const Request& req, ListServices& services) {
    return for_account(req, services.accounts, [&](std::int64_t user_id) {
        auto id = id_in_path(req, lists::kNoSuchWatchlist);
        if (!id)
            return reply_failure(id.error());
        auto body = parse_json_object(req);
        if (!body)
            return reply_failure(body.error());
        auto change = read_change(body.value());
        if (!change)
            return reply_failure(change.error());
        return reply_result(200, "list",
                            services.watchlists.change(user_id, id.value(), change.value()));
    });
}

Response delete_watchlist(const Request& req, ListServices& services) {
    return for_account(req, services.accounts, [&](std::int64_t user_id) {
        auto id = id_in_path(req, lists::kNoSuchWatchlist);
        if (!id)
            return reply_failure(id.error());
        return reply_result(200, "removed", services.watchlists.remove(user_id, id.value()));
    });
}

Response get_watchlist_items(const Request& req, ListServices& services) {
    return for_account(req, services.accounts, [&](std::int64_t user_id) {
        auto list = list_of(req);
        if (!list)
            return reply_failure(list.error());
        // This result can fail even though the id was well formed, since only the store knows
        // whether the account has that list.
        auto items = services.watchlists.items(user_id, list.value());
        if (!items)
            return reply_failure(items.error());
        return reply_json(200, {{"items", to_json_array(items.value())}});
    });
}

Response post_watchlist_item(const Request& req, ListServices& services) {
    return for_account(req, services.accounts, [&](std::int64_t user_id) {
        auto list = list_of(req);
        if (!list)
            return reply_failure(list.error());
        auto body = parse_json_object(req);
        if (!body)
            return reply_failure(body.error());
        auto symbol = required_string(body.value(), "symbol");
        if (!symbol)
            return reply_failure(symbol.error());
        // The answer is 200 and not 201 because add_item also succeeds for a symbol that is
        // already listed, and its result does not tell the two cases apart.
        return reply_result(200, "item",
                            services.watchlists.add_item(user_id, list.value(), symbol.value()));
    });
}

Response delete_watchlist_item(const Request& req, ListServices& services) {
    return for_account(req, services.accounts, [&](std::int64_t user_id) {
        auto list = list_of(req);
        if (!list)
            return reply_failure(list.error());
        // The symbol comes from the request's parameters here, so unlike the post handler this one
        // never parses a body.
        auto symbol = required_param(req, "symbol");
        if (!symbol)
            return reply_failure(symbol.error());
        return reply_result(200, "removed",
                            services.watchlists.remove_item(user_id, list.value(), symbol.value()));
    });
}

} // namespace orvane::service
