-- A mixed account workload spread over several accounts (READ_TOKENS, comma-separated): of
-- every ten requests, three /api/auth/me, three watchlist reads, two holdings reads and two
-- holding inserts (into WRITE_TOKEN's account, so the lists read stay the same size).
local reads = {}
for token in string.gmatch(os.getenv("READ_TOKENS"), "[^,]+") do
  reads[#reads + 1] = "Bearer " .. token
end
local writer = "Bearer " .. os.getenv("WRITE_TOKEN")
local insert_body = '{"symbol":"QQQ","shares":1,"costBasis":2,"purchasedAt":"2024-05-01T00:00:00.000Z"}'
local n = 0

request = function()
  n = n + 1
  local slot = n % 10
  local auth = { ["Authorization"] = reads[(n % #reads) + 1] }
  if slot < 3 then
    return wrk.format("GET", "/api/auth/me", auth)
  elseif slot < 6 then
    return wrk.format("GET", "/api/watchlist/items", auth)
  elseif slot < 8 then
    return wrk.format("GET", "/api/portfolio/holdings", auth)
  end
  return wrk.format("POST", "/api/portfolio/holdings",
    { ["Authorization"] = writer, ["Content-Type"] = "application/json" }, insert_body)
end
