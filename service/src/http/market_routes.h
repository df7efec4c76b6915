#pragma once
// The market-data read routes under /api/quote, /api/search, /api/movers and /api/news.
#include "market/market_source.h"

#include <httplib.h>

namespace orvane::service {

// The source must outlive the server.
void register_market_routes(httplib::Server& server, market::MarketSource& source);

} // namespace orvane::service
