// The loan calculator page: the bank's products, a form built from the
// chosen product, and the results of the same calculation the adviser's
// program makes, updated as the customer types.

import * as api from './api.js';
import { byggSkjema, Felt } from './skjema.js';
import { visPlan, STANDARDKOLONNER } from './plan.js';
import { tegnDiagram } from './diagram.js';

const VENT_MS = 300;
const $ = (id) => document.getElementById(id);

const tilstand = {
  produkter: [],
  produkt: null,
  felter: [],
  endringer: null,
  sammenlignFelter: [],
  sammenligner: false,
  svar: null,
  svarSammenlign: null,
  tidtaker: 0,
  nummer: 0,
  avbryt: null,
};

// ---- level of detail of the plan -----------------------------------------------------

function detaljniva() {
  const valgt = document.querySelector('input[name="detalj"]:checked').value;
  if (valgt === 'full') return 99;
  if (valgt === 'aar') return 0;
  return Number($('detalj-aarsskifte').value) || 0;
}

function sjekkAarsskifte() {
  const t = $('detalj-aarsskifte').value.trim();
  const feil = /^[1-9]$/.test(t) ? '' : 'Skriv et tall fra 1 til 9.';
  $('detalj-aarsskifte-melding').textContent = feil;
  if (feil) $('detalj-aarsskifte').setAttribute('aria-invalid', 'true');
  else $('detalj-aarsskifte').removeAttribute('aria-invalid');
  return !feil;
}

// ---- values ------------------------------------------------------------------------------

function verdier(felter, overstyr = {}) {
  const ut = {};
  for (const f of felter) {
    const v = overstyr[f.id] !== undefined ? overstyr[f.id] : f.verdi();
    if (v !== undefined) ut[f.id] = v;
  }
  return ut;
}

const harFeil = (felter) => felter.some((f) => f.feil);

// The form's fields: the product's and those of its change rows.
const alleFelter = () => [...tilstand.felter, ...(tilstand.endringer ? tilstand.endringer.felter : [])];
const endringsrader = () => (tilstand.endringer ? tilstand.endringer.foresporsel() : []);
const erRamme = () => tilstand.produkt && tilstand.produkt.gruppe === 'rammelaan';

// ---- calculation ------------------------------------------------------------------------

function settStatus(tekst, feil = false) {
  const s = $('status');
  s.textContent = tekst;
  s.classList.toggle('feil', feil);
}

// The results are busy from the first keystroke until the answer to the
// last one has come.
const opptatt = (ja) => $('resultat').setAttribute('aria-busy', ja ? 'true' : 'false');

// A wrong or missing field: every message shows, the results are marked
// as out of date, and nothing is sent.
function stoppVedFeil() {
  const felter = alleFelter();
  if (!harFeil(felter)) return false;
  for (const f of felter) f.visFeil();
  settStatus('Rett feltet som er merket, så regner vi ut lånet.', true);
  $('resultat').classList.add('utdatert');
  opptatt(false);
  return true;
}

function planlegg() {
  clearTimeout(tilstand.tidtaker);
  if (stoppVedFeil()) return;
  opptatt(true);
  tilstand.tidtaker = setTimeout(beregnNaa, VENT_MS);
}

async function beregnNaa() {
  clearTimeout(tilstand.tidtaker);
  if (stoppVedFeil()) return;
  if ((tilstand.sammenligner && harFeil(tilstand.sammenlignFelter)) ||
      (document.querySelector('input[name="detalj"]:checked').value === 'fra' && !sjekkAarsskifte())) {
    opptatt(false);
    return;
  }
  opptatt(true);
  if (tilstand.avbryt) tilstand.avbryt.abort();
  const avbryt = new AbortController();
  tilstand.avbryt = avbryt;
  const nr = ++tilstand.nummer;
  const produkt = tilstand.produkt;
  settStatus('Beregner …');
  try {
    const grunnlag = verdier(tilstand.felter);
    const endringer = endringsrader();
    const niva = detaljniva();
    const [svar, svar2] = await Promise.all([
      api.beregn(produkt.id, grunnlag, endringer, niva, avbryt.signal),
      tilstand.sammenligner && !erRamme()
        ? api.beregn(produkt.id, verdier(tilstand.felter, sammenligningsverdier()), endringer, niva, avbryt.signal)
        : null,
    ]);
    if (nr !== tilstand.nummer) return;
    tilstand.svar = svar;
    tilstand.svarSammenlign = svar2;
    visResultat();
    settStatus('Resultatet er oppdatert.');
  } catch (e) {
    if (e.name === 'AbortError' || nr !== tilstand.nummer) return;
    tilstand.svar = null;
    visFeil(e.message);
  }
  opptatt(false);
}

function visFeil(melding) {
  settStatus(melding, true);
  $('resultat').classList.add('utdatert');
  for (const id of ['last-pdf', 'last-csv']) $(id).disabled = true;
}

// ---- showing results --------------------------------------------------------------------

function nokkeltallListe(svar) {
  return (svar.nokkeltall || []).filter((n) => n.tekst !== '');
}

function visResultat() {
  const svar = tilstand.svar;
  $('resultat').classList.remove('utdatert');
  for (const id of ['last-pdf', 'last-csv']) $(id).disabled = false;

  const dl = $('nokkeltall');
  const innhold = document.createDocumentFragment();
  for (const n of nokkeltallListe(svar)) {
    const dt = document.createElement('dt');
    dt.textContent = n.beskrivelse;
    const dd = document.createElement('dd');
    dd.textContent = n.tekst;
    dd.dataset.id = n.id;
    innhold.append(dt, dd);
  }
  dl.replaceChildren(innhold);

  $('nokkeltall').hidden = !dl.childElementCount;
  const eksempel = svar.priseksempel;
  $('priseksempel').textContent = eksempel ? eksempel.tekst : '';
  $('priseksempel').hidden = !eksempel;
  visRapport(svar.rapport);

  const kolonner = svar.plan?.kolonner?.length ? svar.plan.kolonner : STANDARDKOLONNER;
  if (svar.plan) visPlan($('plan'), kolonner, svar.plan, detaljniva() === 0);
  if (svar.plan) tegnDiagram($('forlopsdiagram'), svar.plan, tilstand.svarSammenlign?.plan);
  visSammenligning();
}

// A framework credit's effective-rate report: one row per utilisation
// degree, the columns of the adviser's screen.
function visRapport(rapport) {
  $('rapport-ramme').hidden = !rapport;
  $('rapport-kolonner').hidden = !rapport;
  if (!rapport) return;
  const tabell = $('rapport');
  tabell.caption.textContent = rapport.tittel;
  const hode = document.createElement('tr');
  // On a phone the columns of the adviser's small view, the rest on request.
  for (const k of rapport.kolonner) {
    const th = document.createElement('th');
    th.scope = 'col';
    th.textContent = k.tekst;
    if (!k.mini) th.className = 'ikke-mini';
    hode.append(th);
  }
  tabell.tHead.replaceChildren(hode);
  const rader = document.createDocumentFragment();
  for (const rad of rapport.rader) {
    const tr = document.createElement('tr');
    rad.forEach((tekst, i) => {
      const c = document.createElement(i === 0 ? 'th' : 'td');
      if (i === 0) c.scope = 'row';
      c.textContent = tekst;
      c.dataset.id = rapport.kolonner[i].id;
      if (!rapport.kolonner[i].mini) c.className = 'ikke-mini';
      tr.append(c);
    });
    rader.append(tr);
  }
  tabell.tBodies[0].replaceChildren(rader);
}

function visSammenligning() {
  const ramme = $('sammenlign-resultat');
  const svar2 = tilstand.svarSammenlign;
  ramme.hidden = !svar2;
  $('fjern-sammenligning').hidden = !tilstand.sammenligner;
  if (!svar2) return;
  const andre = new Map(nokkeltallListe(svar2).map((n) => [n.id, n.tekst]));
  const tbody = $('sammenlign-tabell').tBodies[0];
  const rader = document.createDocumentFragment();
  for (const n of nokkeltallListe(tilstand.svar)) {
    const tr = document.createElement('tr');
    const th = document.createElement('th');
    th.scope = 'row';
    th.textContent = n.beskrivelse;
    const a = document.createElement('td');
    a.textContent = n.tekst;
    const b = document.createElement('td');
    b.textContent = andre.get(n.id) ?? '';
    tr.append(th, a, b);
    rader.append(tr);
  }
  tbody.replaceChildren(rader);
}

// ---- comparison -----------------------------------------------------------------------------

const SAMMENLIGN_FELT = ['LNTYPE', 'RNTSATS', 'LOPETIDY'];

function byggSammenligning() {
  const beholder = $('sammenlign-felter');
  beholder.replaceChildren();
  tilstand.sammenlignFelter = [];
  for (const id of SAMMENLIGN_FELT) {
    const hoved = tilstand.felter.find((f) => f.id === id);
    if (!hoved) continue;
    const oppsett = { ...hoved.oppsett, tilstand: 'input', hint: '' };
    oppsett.ledetekst = `${oppsett.ledetekst} i sammenligningen`;
    const felt = new Felt(oppsett, 'sml', () => { if (tilstand.sammenligner) planlegg(); });
    tilstand.sammenlignFelter.push(felt);
    beholder.append(felt.element);
  }
  // A loan type other than this product's is the natural comparison.
  const type = tilstand.sammenlignFelter.find((f) => f.id === 'LNTYPE');
  if (type) {
    const annen = type.oppsett.valg.find((v) => v.verdi !== type.oppsett.standard);
    if (annen) type.kontroll.value = annen.verdi;
  }
  $('sammenligning').hidden = tilstand.sammenlignFelter.length === 0;
}

function sammenligningsverdier() {
  const ut = {};
  for (const f of tilstand.sammenlignFelter) {
    const v = f.verdi();
    if (v !== undefined) ut[f.id] = v;
  }
  return ut;
}

// ---- downloads ----------------------------------------------------------------------------

async function lastNed(type, filnavn, knapp) {
  if (harFeil(alleFelter())) {
    settStatus('Rett feltet som er merket før du laster ned.', true);
    return;
  }
  knapp.disabled = true;
  try {
    const blob = await api.lastNed(tilstand.produkt.id, verdier(tilstand.felter), endringsrader(), detaljniva(), type);
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = filnavn;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 60000);
    settStatus(`${filnavn} er lastet ned.`);
  } catch (e) {
    settStatus(e.message, true);
  } finally {
    knapp.disabled = false;
  }
}

// ---- product ----------------------------------------------------------------------------------

function velgProdukt(id) {
  const produkt = tilstand.produkter.find((p) => String(p.id) === String(id)) || tilstand.produkter[0];
  tilstand.produkt = produkt;
  $('produkt').value = String(produkt.id);
  ({ felter: tilstand.felter, endringer: tilstand.endringer } = byggSkjema(produkt, $('felter'), planlegg));
  tilstand.sammenligner = false;
  tilstand.svarSammenlign = null;
  // A framework credit has no payment plan: its report is the effective
  // rate at each utilisation degree; the plan's parts are not shown.
  const ramme = erRamme();
  for (const id of ['sammenlign-kort', 'diagram-kort', 'plan-kort']) $(id).hidden = ramme;
  $('last-csv').hidden = ramme;
  $('innhold').classList.toggle('ramme', ramme);
  $('resultat-tittel').textContent = ramme ? 'Effektiv rente ved ulik utnyttelse' : 'Resultat';
  byggSammenligning();
  const url = new URL(location.href);
  if (url.pathname === '/kalkulator' || url.searchParams.has('produkt')) {
    url.searchParams.set('produkt', produkt.id);
    history.replaceState(null, '', url);
  }
  beregnNaa();
}

// ---- embedding ---------------------------------------------------------------------------------

// In an <iframe> on the bank's page: tell the page how tall the calculator is.
function meldHoyde() {
  if (window.parent === window) return;
  const send = () => window.parent.postMessage({ mirvo: 'hoyde', hoyde: document.documentElement.scrollHeight }, '*');
  new ResizeObserver(send).observe(document.body);
  send();
}

// ---- start -----------------------------------------------------------------------------------------

async function start() {
  const parametre = new URLSearchParams(location.search);
  if (parametre.get('innebygd') === '1') {
    document.body.classList.add('innebygd');
    meldHoyde();
  }
  try {
    tilstand.produkter = (await api.hentProdukter()).filter((p) => p.gruppe !== 'ingen');
  } catch (e) {
    settStatus(e.message, true);
    return;
  }
  const valg = $('produkt');
  for (const p of tilstand.produkter) {
    const o = document.createElement('option');
    o.value = String(p.id);
    o.textContent = p.navn;
    valg.append(o);
  }
  valg.addEventListener('change', () => velgProdukt(valg.value));

  $('laaneskjema').addEventListener('submit', (e) => {
    e.preventDefault();
    beregnNaa();
    $('resultat').focus();
  });
  $('sammenligning').addEventListener('submit', (e) => {
    e.preventDefault();
    tilstand.sammenligner = true;
    beregnNaa();
  });
  $('fjern-sammenligning').addEventListener('click', () => {
    tilstand.sammenligner = false;
    tilstand.svarSammenlign = null;
    $('sammenlign').focus();
    beregnNaa();
  });
  for (const r of document.querySelectorAll('input[name="detalj"]')) r.addEventListener('change', beregnNaa);
  $('detalj-aarsskifte').addEventListener('input', () => {
    if (sjekkAarsskifte()) {
      $('detalj-fra').checked = true;
      planlegg();
    }
  });
  $('rapport-kolonner').addEventListener('click', (e) => {
    const alle = $('rapport-ramme').classList.toggle('alle');
    e.currentTarget.setAttribute('aria-expanded', String(alle));
    e.currentTarget.textContent = alle ? 'Vis færre kolonner' : 'Vis alle kolonner';
  });
  $('last-pdf').addEventListener('click', (e) =>
    lastNed('application/pdf', erRamme() ? 'rammekreditt.pdf' : 'nedbetalingsplan.pdf', e.currentTarget));
  $('last-csv').addEventListener('click', (e) => lastNed('text/csv', 'nedbetalingsplan.csv', e.currentTarget));

  velgProdukt(parametre.get('produkt'));
}

start();
