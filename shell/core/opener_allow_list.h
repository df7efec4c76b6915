#pragma once
// The URLs that the opener may hand to the desktop: whole-URL wildcard patterns.
#include <string_view>

namespace orvane {

// "mailto:*", "tel:*", "http://*", "https://*", each matched against the whole URL text.
bool opener_admits(std::string_view url);

} // namespace orvane
