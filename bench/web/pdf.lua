-- POST /api/v1/laan/plan with Accept: application/pdf: the report of mirvo-sak pdf.
math.randomseed(42)
local bodies = {}
for i = 1, 50 do
  local belop = 500000 + 10000 * math.random(0, 300)
  local rente = 2 + math.random(0, 600) / 100
  bodies[i] = string.format('{"inndata": {"LBELOP": %d, "RNTSATS": %.2f, "LOPETID": 25, "UTBDTO": "2026-12-14"}}',
                            belop, rente)
end
local n = 0
request = function()
  n = n % #bodies + 1
  return wrk.format("POST", "/api/v1/laan/plan",
                    {["Content-Type"] = "application/json", ["Accept"] = "application/pdf"}, bodies[n])
end
