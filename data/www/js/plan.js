// The payment plan as an accessible table, with the columns of the
// product's plan list and the row texts of the adviser's program.

import { formaterTall, norskDato } from './tall.js';

// Row kinds of the library's plan and the texts the program shows for them.
export const RADTEKST = {
  D: 'Utbetaling', G: 'Gebyr', T: 'Innbetaling', P: 'Påløpt', K: 'Kapitalisering',
  E: 'Endring', X: 'Innbetaling', M: 'Månedssum', A: 'Årssum', S: 'Totalsum',
};

// The plan's column for each result of the plan list.
export const KOLONNE = {
  KODE: 'art', DATO: 'dato', INNBET: 'innbetaling', RENTE: 'renter',
  AVDRAG: 'avdrag', GEBYR: 'gebyrer', SALDO: 'saldo',
};

export const STANDARDKOLONNER = [
  { id: 'KODE', beskrivelse: 'Beskr.' }, { id: 'DATO', beskrivelse: 'Dato' },
  { id: 'INNBET', beskrivelse: 'Innbetalt' }, { id: 'RENTE', beskrivelse: 'Renter' },
  { id: 'AVDRAG', beskrivelse: 'Avdrag' }, { id: 'GEBYR', beskrivelse: 'Gebyr' },
  { id: 'SALDO', beskrivelse: 'Restgjeld' },
];

export const radtekst = (art) => RADTEKST[art] || art;
export const erAarssum = (rad) => rad.art === 'A' || rad.art === 'Årssum';
const erSum = (tekst) => tekst.startsWith('Å') || tekst.startsWith('T');

// The text of one cell: dates as DD.MM.YYYY, amounts in Norwegian form
// (fees always in whole kroner).
export function celle(rad, felt, desimaler) {
  const v = rad[felt];
  if (felt === 'art') return radtekst(v);
  if (felt === 'dato') return norskDato(v);
  if (v == null || v === '') return '';
  if (typeof v !== 'number') return String(v);
  return formaterTall(v, felt === 'gebyrer' ? 0 : desimaler);
}

// Fills the table: a header row of the list's captions and one row per
// plan row. Change rows without a payment are left out, and year and total
// rows stand out unless only yearly sums are shown.
export function visPlan(tabell, kolonner, plan, kunAarssummer) {
  const desimaler = plan.desimaler ?? 0;
  const thead = tabell.tHead, tbody = tabell.tBodies[0];
  const hode = document.createElement('tr');
  for (const k of kolonner) {
    const th = document.createElement('th');
    th.scope = 'col';
    th.textContent = k.beskrivelse;
    hode.append(th);
  }
  thead.replaceChildren(hode);

  const rader = document.createDocumentFragment();
  for (const rad of plan.rader) {
    const celler = kolonner.map((k) => celle(rad, KOLONNE[k.id] || k.id.toLowerCase(), desimaler));
    if (celler[0].startsWith('E') && (rad.innbetaling ?? 0) === 0) continue;
    const tr = document.createElement('tr');
    if (!kunAarssummer && erSum(celler[0])) tr.className = 'sum';
    celler.forEach((tekst) => {
      const td = document.createElement('td');
      td.textContent = tekst;
      tr.append(td);
    });
    rader.append(tr);
  }
  tbody.replaceChildren(rader);
}
