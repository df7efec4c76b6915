#pragma once
// The readable body of a publisher's page: the element that holds most of the page's
// paragraph text, cut down to paragraphs, headings, lists, quotes and preformatted text with
// emphasis and absolute http(s) links. Navigation, scripts, forms, ads, share bars, paywall
// notices and the like are dropped; every text is escaped on the way out. Pages that nest or
// hold more than page_shape.h allows are not parsed; the body is bounded as body_writer.h says.
#include "market/market_types.h"

#include <string_view>

namespace orvane::service::market {

// Bodies with less text than this are teasers or paywall stubs, not articles.
inline constexpr std::int64_t kMinArticleCharacters = 280;

// ok with the body and its length in characters, or !ok with reason "no_content". Needs
// little stack (the tree is walked without recursion, or at most BodyLimits::max_depth deep).
ArticleContent extract_article(std::string_view html);

} // namespace orvane::service::market
