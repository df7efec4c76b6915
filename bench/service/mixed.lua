-- Mixed reads and writes: of every ten requests, four batch quotes, three /api/auth/me, two
-- watchlist reads and one holding insert.
local token = "Bearer " .. os.getenv("TOKEN")
local batch = os.getenv("BATCH_PATH")
local insert_body = '{"symbol":"QQQ","shares":1,"costBasis":2,"purchasedAt":"2024-05-01T00:00:00.000Z"}'
local n = 0

request = function()
  n = n + 1
  local slot = n % 10
  local auth = { ["Authorization"] = token }
  if slot < 4 then
    return wrk.format("GET", batch)
  elseif slot < 7 then
    return wrk.format("GET", "/api/auth/me", auth)
  elseif slot < 9 then
    return wrk.format("GET", "/api/watchlist/items", auth)
  end
  return wrk.format("POST", "/api/portfolio/holdings",
    { ["Authorization"] = token, ["Content-Type"] = "application/json" }, insert_body)
end
