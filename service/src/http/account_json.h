#pragma once
// The JSON forms of accounts, watchlists, their items and holdings, as clients read them.
#include "accounts/user.h"
#include "lists/holdings.h"
#include "lists/watchlists.h"

#include <nlohmann/json.hpp>

namespace orvane::service {

nlohmann::json to_json(const accounts::User& user);
nlohmann::json to_json(const accounts::SignedIn& signed_in);
nlohmann::json to_json(const lists::WatchlistInfo& list);
nlohmann::json to_json(const lists::WatchlistItem& item);
nlohmann::json to_json(const lists::Holding& holding);

template <typename T> nlohmann::json to_json_array(const std::vector<T>& values) {
    auto array = nlohmann::json::array();
    for (const auto& value : values)
        array.push_back(to_json(value));
    return array;
}

} // namespace orvane::service
