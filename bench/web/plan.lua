-- POST /api/v1/laan/plan: the 300-row plan of 25-year annuities as JSON.
math.randomseed(42)
local bodies = {}
for i = 1, 200 do
  local belop = 500000 + 10000 * math.random(0, 300)
  local rente = 2 + math.random(0, 600) / 100
  bodies[i] = string.format('{"inndata": {"LBELOP": %d, "RNTSATS": %.2f, "LOPETID": 25, "UTBDTO": "2026-12-14"}}',
                            belop, rente)
end
local n = 0
request = function()
  n = n % #bodies + 1
  return wrk.format("POST", "/api/v1/laan/plan", {["Content-Type"] = "application/json"}, bodies[n])
end
