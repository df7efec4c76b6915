#pragma once
// The names an export may take: "orvane-holdings-YYYY-MM-DD.csv" or
// "orvane-watchlist-YYYY-MM-DD.csv", and nothing else, so the page's text never chooses
// a folder, a hidden file or an extension. Pure; any thread.
#include <string>
#include <string_view>

namespace orvane {

bool is_export_name(std::string_view name);

// The name the n-th export of that name takes: the name itself for 1, else
// "orvane-holdings-2026-12-21 (n).csv". name must be an export name.
std::string numbered_export_name(std::string_view name, int n);

} // namespace orvane
