#pragma once
// The market-data read routes under /api/quote, /api/spark, /api/search, /api/movers and
// /api/news.
#include "http/router.h"
#include "market/market_source.h"

namespace orvane::service {

// The source must outlive the server.
void register_market_routes(Router& server, market::MarketSource& source);

} // namespace orvane::service
