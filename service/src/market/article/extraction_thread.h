#pragma once
// Extraction off the caller's thread: on a thread of its own whose stack is sized for it,
// waited for until a deadline. A page that takes longer counts as one without a readable
// body; its thread finishes on its own and frees what it used.
#include "market/market_types.h"

#include <chrono>
#include <string>

namespace orvane::service::market {

// The extractor's stack needs: the writer's recursion (BodyLimits::max_depth levels of a few
// hundred bytes) and Gumbo's parse, which does not recurse; far below this.
inline constexpr std::size_t kExtractionStackBytes = 1024 * 1024;

ArticleContent extract_article_until(std::string html,
                                     std::chrono::steady_clock::time_point deadline);

} // namespace orvane::service::market
