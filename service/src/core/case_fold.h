#pragma once
// Case-insensitive keys of names: "Ideas", "IDEAS" and "ideas" share one key, for letters
// of every script the C library's Unicode tables know (Ä and ä, Σ, σ and ς alike).
#include <string>
#include <string_view>

namespace orvane::service {

// Each code point of valid UTF-8 text mapped to the lower case of its upper case, so that
// letters with several lower forms meet. The same text always yields the same key.
std::string fold_case(std::string_view text);

} // namespace orvane::service
