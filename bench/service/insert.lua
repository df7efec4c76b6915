-- Holding inserts: every request adds one holding to the benchmark account.
wrk.method = "POST"
wrk.body = '{"symbol":"SPY","shares":1,"costBasis":2,"purchasedAt":"2024-05-01T00:00:00.000Z"}'
wrk.headers["Content-Type"] = "application/json"
wrk.headers["Authorization"] = "Bearer " .. os.getenv("TOKEN")
