-- POST /api/v1/laan: TERMBELOP and EFFRNT of 25-year annuities, amounts and
-- rates varied from a fixed seed (the same requests every run).
math.randomseed(42)
local bodies = {}
for i = 1, 1000 do
  local belop = 500000 + 10000 * math.random(0, 300)
  local rente = 2 + math.random(0, 600) / 100
  bodies[i] = string.format('{"inndata": {"LBELOP": %d, "RNTSATS": %.2f, "LOPETID": 25, "UTBDTO": "2026-12-14"}, ' ..
                            '"resultater": ["TERMBELOP", "EFFRNT"]}', belop, rente)
end
local n = 0
request = function()
  n = n % #bodies + 1
  return wrk.format("POST", "/api/v1/laan", {["Content-Type"] = "application/json"}, bodies[n])
end
