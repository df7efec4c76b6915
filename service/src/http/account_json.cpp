/*
 * Builds the JSON objects that clients receive from the account, watchlist and holding types. Each
 * overload writes fixed camelCase keys, and the sign-in form nests the user form, so a key added
 * to a user appears in both.
 */
#include "http/account_json.h"

namespace orvane::service {

nlohmann::json to_json(const accounts::User& user) {
    nlohmann::json json{{"id", user.id}, {"email", user.email}, {"createdAt", user.created_at}};
    // A missing name leaves the key out instead of writing null, so readers must allow for its
    // absence.
    if (user.name)
        json["name"] = *user.name;
    return json;
}

nlohmann::json to_json(const accounts::SignedIn& signed_in) {
    return {{"token", signed_in.token}, {"user", to_json(signed_in.user)}};
}

nlohmann::json to_json(const lists::WatchlistInfo& list) {
    return {{"id", list.id},
            {"name", list.name},
            {"position", list.position},
            {"isDefault", list.is_default}};
}

nlohmann::json to_json(const lists::WatchlistItem& item) {
    return {{"symbol", item.symbol}, {"addedAt", item.added_at}};
}

nlohmann::json to_json(const lists::Holding& holding) {
    nlohmann::json json{{"id", holding.id},
                        {"symbol", holding.symbol},
                        {"shares", holding.shares},
                        {"costBasis", holding.cost_basis},
                        {"purchasedAt", holding.purchased_at},
                        {"createdAt", holding.created_at}};
    // Notes follow the same rule as a user's name: no value, no key.
    if (holding.notes)
        json["notes"] = *holding.notes;
    return json;
}

} // namespace orvane::service
