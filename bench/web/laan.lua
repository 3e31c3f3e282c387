-- The requests of the benchmark, varied from a fixed seed (the same every
-- run): 25-year annuities of different amounts and rates.
--   wrk ... -s laan.lua -- laan   POST /api/v1/laan, TERMBELOP and EFFRNT
--   wrk ... -s laan.lua -- plan   POST /api/v1/laan/plan, the 300-row plan as JSON
--   wrk ... -s laan.lua -- pdf    the same plan as the PDF report
local bodies, path, headers = {}, "/api/v1/laan", {["Content-Type"] = "application/json"}

function init(args)
  local kind = args[1] or "laan"
  local results = ""
  if kind == "laan" then
    results = ', "resultater": ["TERMBELOP", "EFFRNT"]'
  else
    path = "/api/v1/laan/plan"
  end
  if kind == "pdf" then headers["Accept"] = "application/pdf" end
  math.randomseed(42)
  for i = 1, 1000 do
    local belop = 500000 + 10000 * math.random(0, 300)
    local rente = 2 + math.random(0, 600) / 100
    bodies[i] = string.format('{"inndata": {"LBELOP": %d, "RNTSATS": %.2f, "LOPETID": 25, "UTBDTO": "2026-12-14"}%s}',
                              belop, rente, results)
  end
end

local n = 0
request = function()
  n = n % #bodies + 1
  return wrk.format("POST", path, headers, bodies[n])
end
