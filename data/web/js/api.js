// The calculation service, seen from the page: the bank's products, one
// calculation per request, and the report and export for download. Every
// address is relative to the page's own server (no other site is asked).

const JSON_TYPE = 'application/json';

export class Tjenestefeil extends Error {
  constructor(melding, status, feilkode) {
    super(melding);
    this.status = status;
    this.feilkode = feilkode;
  }
}

async function feilFra(svar) {
  let tekst = `Tjenesten svarte ${svar.status}.`, kode;
  try {
    const j = await svar.json();
    if (j.feilmelding) tekst = j.feilmelding;
    kode = j.feilkode;
  } catch { /* no JSON body */ }
  return new Tjenestefeil(tekst, svar.status, kode);
}

async function send(sti, kropp, aksept, signal) {
  let svar;
  try {
    svar = await fetch(sti, {
      method: kropp === undefined ? 'GET' : 'POST',
      headers: kropp === undefined ? { Accept: aksept } : { 'Content-Type': JSON_TYPE, Accept: aksept },
      body: kropp === undefined ? undefined : JSON.stringify(kropp),
      credentials: 'omit',
      cache: 'no-store',
      signal,
    });
  } catch (e) {
    if (e.name === 'AbortError') throw e;
    throw new Tjenestefeil('Får ikke kontakt med beregningstjenesten. Prøv igjen om litt.', 0);
  }
  if (!svar.ok) throw await feilFra(svar);
  return svar;
}

// ---- products --------------------------------------------------------------------

const tekst = (v) => (v == null ? '' : String(v));

function lesValg(valg) {
  return (valg || []).map((v) => {
    if (typeof v === 'string') {
      const i = v.indexOf('=');
      return i >= 0 ? { verdi: v.slice(0, i), tekst: v.slice(i + 1) } : { verdi: v, tekst: v };
    }
    return { verdi: tekst(v.verdi), tekst: tekst(v.tekst) };
  });
}

function lesFelt(f) {
  return {
    id: f.id,
    ledetekst: tekst(f.ledetekst),
    art: f.art || 'text',
    tilstand: f.tilstand || 'input',
    maske: tekst(f.maske),
    maksLengde: f.maksLengde || 0,
    enhet: tekst(f.enhet),
    standard: tekst(f.standard),
    valg: lesValg(f.valg),
    hint: tekst(f.hint),
    beregning: f.beregning !== false,
  };
}

function lesProdukt(p) {
  return {
    id: p.id,
    navn: tekst(p.beskrivelse),
    gruppe: p.produktgruppe,
    vinduer: (p.vinduer || []).map((v) => ({ id: v.id, type: v.type, felt: (v.felt || []).map(lesFelt) })),
    rapporter: p.rapporter || [],
  };
}

export async function hentProdukter() {
  const svar = await send('/api/v1/produkter', undefined, JSON_TYPE);
  const j = await svar.json();
  return (j.produkter || []).map(lesProdukt);
}

// ---- calculation -----------------------------------------------------------------

// One calculation of a product with the customer's field values: key
// figures, the price example and the plan at the chosen level of detail
// (99 the full course, 0 yearly sums, N yearly sums from the N-th year end).
export async function beregn(produktId, verdier, detaljniva, signal) {
  const svar = await send(`/api/v1/produkter/${encodeURIComponent(produktId)}/beregn`,
    { verdier, plan: { detaljniva } }, JSON_TYPE, signal);
  return svar.json();
}

// The report as a PDF, or the plan as CSV, of the same calculation.
export async function lastNed(produktId, verdier, detaljniva, type) {
  const svar = await send(`/api/v1/produkter/${encodeURIComponent(produktId)}/beregn`,
    { verdier, plan: { detaljniva } }, type);
  return svar.blob();
}
