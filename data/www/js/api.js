// The calculation service, seen from the page: the bank's products, one
// calculation per request, and the report and export for download. Every
// address is relative to the page's own server (no other site is asked).

import { verdiAv } from './maske.js';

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
const VALGFELT = ['dropdown', 'radiogroup', 'yesno'];

// Choice lines "value=text" as value and text.
function lesValg(valg) {
  return (valg || []).map((v) => {
    const t = tekst(v);
    const i = t.indexOf('=');
    return i >= 0 ? { verdi: t.slice(0, i), tekst: t.slice(i + 1) } : { verdi: t, tekst: t };
  });
}

function lesFelt(f) {
  const art = f.type || 'text';
  const valg = lesValg(f.valg);
  const vist = tekst(f.standardverdi);
  let standard = vist;
  if (VALGFELT.includes(art)) {
    // The field shows a choice's text; the form works with its value.
    const lik = valg.find((v) => v.tekst.toLowerCase() === vist.toLowerCase()) ||
                valg.find((v) => v.verdi.toLowerCase() === vist.toLowerCase());
    standard = lik ? lik.verdi : vist;
  } else if (art === 'num') {
    standard = verdiAv(tekst(f.maske), vist);
  }
  return {
    id: f.id,
    ledetekst: tekst(f.tekst),
    art,
    tilstand: f.aktiv === false ? 'hide' : f.skrivebeskyttet ? 'readonly' : 'input',
    maske: tekst(f.maske),
    maksLengde: f.maks_lengde || 0,
    enhet: tekst(f.enhet),
    standard,
    valg,
    hint: tekst(f.hint),
    beregning: f.beregningsfelt !== false,
  };
}

function lesProdukt(p) {
  return {
    id: p.id,
    navn: tekst(p.navn),
    gruppe: p.gruppe,
    vinduer: (p.vinduer || []).map((v) => ({
      id: v.id, type: v.endringer ? 'ChangesArr' : 'Std', felt: (v.felter || []).map(lesFelt),
    })),
  };
}

export async function hentProdukter() {
  const svar = await send('api/v1/produkter', undefined, JSON_TYPE);
  const j = await svar.json();
  return (j.produkter || []).map(lesProdukt);
}

// ---- calculation -----------------------------------------------------------------

// The rows of a plan in the library's order: the yearly, monthly and total
// sums after the rows up to their date.
export function planRader(plan) {
  const summer = [...(plan.maanedssummer || []), ...(plan.aarssummer || [])]
    .sort((a, b) => (a.dato < b.dato ? -1 : a.dato > b.dato ? 1 : (a.art === 'M' ? -1 : 1)));
  const ut = [];
  let s = 0;
  for (const rad of plan.rader || []) {
    while (s < summer.length && summer[s].dato < rad.dato) ut.push(summer[s++]);
    ut.push(rad);
  }
  while (s < summer.length) ut.push(summer[s++]);
  if (plan.sum) ut.push(plan.sum);
  return ut;
}

// A framework credit's effective-rate report: the columns of the adviser's
// standard view and each row's texts as shown there.
function lesRapport(r) {
  if (!r) return null;
  const synlige = (r.kolonner || []).map((k, i) => [k, i]).filter(([k]) => k.standard !== false);
  return {
    tittel: tekst(r.tittel),
    kolonner: synlige.map(([k]) => ({ id: k.id, tekst: tekst(k.tekst).trim(), mini: k.mini !== false })),
    rader: (r.rader || []).map((rad) => synlige.map(([, i]) => tekst(rad.vist[i]))),
  };
}

function lesSvar(j) {
  return {
    rapport: lesRapport(j.rapport),
    nokkeltall: (j.nokkeltall || [])
      .filter((n) => n.standard !== false)
      .map((n) => ({ id: n.id, beskrivelse: tekst(n.tekst), tekst: tekst(n.vist) })),
    priseksempel: j.priseksempel || null,
    plan: j.plan ? { rader: planRader(j.plan), desimaler: j.plan.desimaler } : null,
  };
}

// One calculation of a product with the customer's field values and change
// rows ([{dato, felt, verdi}]): key figures, the price example and the plan
// at the chosen level of detail (99 the full course, 0 yearly sums, N
// yearly sums from the N-th year end); for a framework credit its
// effective-rate report.
export async function beregn(produktId, felter, endringer, detalj, signal) {
  const kropp = { felter, detalj };
  if (endringer.length) kropp.endringer = endringer;
  const svar = await send(`api/v1/produkter/${encodeURIComponent(produktId)}/beregn`, kropp, JSON_TYPE, signal);
  return lesSvar(await svar.json());
}

// The adviser's report as a PDF, or the plan's export as CSV, of the same
// loan.
export async function lastNed(produktId, felter, endringer, detalj, type) {
  const kropp = { produkt: produktId, felter, detalj };
  if (endringer.length) kropp.endringer = endringer;
  const svar = await send('api/v1/laan/plan', kropp, type);
  return svar.blob();
}
