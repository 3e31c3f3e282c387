// The input masks of the product configuration, as the adviser's program
// reads them: which characters may be typed where, how a value is shown and
// read back, and what a finished text must look like.
//
//   "T0", "N2", "N2-", "T2;100;%"   numbers (T groups thousands)
//   "DD.MM.YYYY"                    dates and times (D M Y h n s)
//   "##.##", "{0123456789}#####"    character masks with an optional filter
//   "__ år  __ mnd"                 fill-out masks (periods)
//   "A"                             any printable text
//
// A refused character or a wrong text gives a Norwegian message for the
// field; a correct one gives null.

import { grupper, lesTall, formaterTall } from './tall.js';

const DATOBOKSTAVER = 'DMYhmns';

// The parsed form of a mask text.
export function lesMaske(maske) {
  const m = {
    maske: maske || '', art: 'ingen', desimaler: 0, fortegn: 'positiv', gruppering: false,
    postfiks: '', faktor: 1, skjulNull: false, filter: '', monster: '', par: [],
  };
  const forste = m.maske.charAt(0);
  if (forste === 'N' || forste === 'T') {
    m.art = 'tall';
    m.gruppering = forste === 'T';
    if (m.maske.length > 1 && /\d/.test(m.maske[1])) m.desimaler = +m.maske[1];
    if (m.maske.length >= 3) {
      if (m.maske.includes('--')) m.fortegn = 'negativ';
      else if (m.maske.includes('-')) m.fortegn = 'alle';
      m.skjulNull = m.maske.includes('H0');
      if (m.maske.includes(';')) {
        m.art = 'tallext';
        const felt = m.maske.split(';');
        const f1 = felt[1] || '', f2 = felt[2] || '';
        if (f2 === '' && !/^\d/.test(f1)) {
          m.postfiks = f1;
        } else {
          const f = lesTall(f1);
          m.faktor = f ? f : 1;
          m.postfiks = f2;
        }
      }
    }
  } else if (forste === '#' || forste === '{') {
    m.art = 'maskert';
    const a = m.maske.indexOf('{'), b = m.maske.indexOf('}');
    if (a >= 0 && b > a) m.filter = m.maske.slice(a + 1, b);
    m.monster = b >= 0 ? m.maske.slice(b + 1) : m.maske;
  } else if (DATOBOKSTAVER.includes(forste)) {
    m.art = 'dato';
    let p = m.maske.replace('hh.', 'hh:').replace('nn.', 'nn:');
    for (const [fra, til] of [['hh:mm', 'hh:nn'], ['hhmm', 'hhnn'], ['mm:ss', 'nn:ss'], ['mmss', 'nnss']]) {
      if (p.includes(fra)) { p = p.replace(fra, til); break; }
    }
    m.maske = p;
    m.monster = p;
  } else if (forste === '_') {
    m.art = 'utfylling';
    const re = /(_+)([^_]+)/y;
    let pos = 0, treff;
    while (pos < m.maske.length && (treff = re.exec(m.maske))) {
      m.par.push({ fyll: treff[1], enhet: treff[2] });
      pos = re.lastIndex;
    }
    if (pos !== m.maske.length || m.par.length === 0) {
      throw new Error('Fill out mask must always contains pairs of filler indicator (underscore) and fixed mask text');
    }
  } else if (forste === 'A') {
    m.art = 'fri';
  }
  return m;
}

const somMaske = (maske) => (typeof maske === 'string' ? lesMaske(maske) : maske);

// ---- numbers ------------------------------------------------------------------

function visTall(m, verdi) {
  const v = lesTall(verdi) ?? 0;
  if (v === 0 && m.skjulNull) return '';
  if (m.art === 'tallext') {
    const t = formaterTall(m.faktor !== 1 ? v * m.faktor : v, m.desimaler, m.gruppering);
    return m.postfiks ? t + ' ' + m.postfiks : t;
  }
  if (m.desimaler === 0) {
    // A whole number; what does not read as one shows as 0.
    const t = String(verdi).trim();
    const heltall = /^[-+]?\d+$/.test(t) ? t.replace(/^\+/, '') : '0';
    const neg = heltall.startsWith('-');
    const siffer = heltall.replace('-', '').replace(/^0+(?=\d)/, '');
    if (/^0+$/.test(siffer)) return m.skjulNull ? '' : '0';
    return (neg ? '-' : '') + (m.gruppering ? grupper(siffer) : siffer);
  }
  return formaterTall(v, m.desimaler, m.gruppering);
}

function utenPostfiks(m, tekst) {
  if (!m.postfiks) return tekst;
  if (tekst.endsWith(' ' + m.postfiks)) return tekst.slice(0, -m.postfiks.length - 1);
  if (tekst.endsWith(m.postfiks)) return tekst.slice(0, -m.postfiks.length);
  return tekst;
}

// The editing form of a partly typed number: its digits regrouped, the
// decimals kept as typed.
function omformTallRedigering(m, tekst) {
  const neg = tekst.startsWith('-');
  const [hel, ...rest] = tekst.replace(/[^\d,]/g, '').split(',');
  let ut = (neg ? '-' : '') + (m.gruppering ? grupper(hel) : hel);
  if (rest.length) ut += ',' + rest.join('');
  return ut;
}

// ---- character masks and dates --------------------------------------------------

const erPosisjon = (c) => c === '#' || 'YDMhnms'.includes(c);

function visMaskert(m, verdi) {
  const monster = m.monster;
  if (!monster || !verdi) return verdi;
  let ut = '', i = 0;
  for (const c of monster) {
    if (i >= verdi.length) break;
    if (erPosisjon(c) || c === verdi[i]) { ut += verdi[i]; i++; } else ut += c;
  }
  return ut;
}

// The parts of a date pattern: runs of one letter, and the separators
// between them.
function datodeler(monster) {
  const deler = [];
  for (let i = 0; i < monster.length;) {
    const c = monster[i];
    let j = i;
    while (j < monster.length && monster[j] === c) j++;
    if (DATOBOKSTAVER.includes(c) || c === 'Y') deler.push({ bokstav: c, lengde: j - i });
    else deler.push({ skille: monster.slice(i, j) });
    i = j;
  }
  return deler;
}

// Typed digits spread over the pattern's parts; the separator after a full
// part is written at once.
function visDatoRedigering(m, tekst) {
  let siffer = tekst.replace(/\D/g, '');
  const deler = datodeler(m.monster);
  let ut = '';
  for (let k = 0; k < deler.length; k++) {
    const d = deler[k];
    if (d.skille !== undefined) continue;
    if (!siffer) break;
    const tar = d.bokstav === 'Y' ? siffer.length : Math.min(2, siffer.length);
    ut += siffer.slice(0, tar);
    siffer = siffer.slice(tar);
    const full = d.bokstav === 'Y' ? tar >= d.lengde : tar === 2;
    const neste = deler[k + 1];
    if (full && neste && neste.skille !== undefined && (siffer || k + 2 < deler.length)) ut += neste.skille;
  }
  return ut;
}

// ---- fill-out masks ---------------------------------------------------------------

function visUtfylling(m, tekst, redigering) {
  const tall = m.par.map(({ enhet }) => {
    const sok = enhet.replace(/\s+$/, '');
    const pos = tekst.indexOf(sok);
    if (pos < 0) return '';
    // Left of the match: blanks, then the number.
    let e = pos - 1;
    while (e >= 0 && tekst[e] === ' ') e--;
    let s = e;
    while (s >= 0 && /[\d_]/.test(tekst[s])) s--;
    return tekst.slice(s + 1, e + 1).replace(/_/g, '');
  });
  let ut = '';
  if (redigering && tekst && tall.every((t) => !t)) {
    ut = tekst + m.maske.replace(/__/g, '_').slice(1);
  } else {
    m.par.forEach(({ enhet }, i) => {
      if (tall[i]) ut += tall[i] + enhet;
      else if (redigering) ut += '_' + enhet;
    });
  }
  return ut.replace(/\s+$/, '');
}

// ---- the operations -----------------------------------------------------------------

// The displayed form of a value text.
export function vis(maske, verdi) {
  const m = somMaske(maske);
  const v = verdi == null ? '' : String(verdi);
  if (v === '') return '';
  switch (m.art) {
    case 'tall': case 'tallext': return visTall(m, v);
    case 'maskert': case 'dato': return visMaskert(m, v);
    case 'utfylling': return visUtfylling(m, v, false);
    default: return v;
  }
}

// The value text of a displayed text.
export function verdiAv(maske, tekst) {
  const m = somMaske(maske);
  const t = tekst == null ? '' : String(tekst);
  switch (m.art) {
    case 'tall':
      return m.gruppering ? t.replace(/[^\d,\-]/g, '') : t;
    case 'tallext': {
      const r = utenPostfiks(m, t).replace(/[^\d,\-]/g, '');
      if (m.faktor === 1 || r === '') return r;
      const v = (lesTall(r) ?? 0) / m.faktor;
      return String(Number(v.toFixed(10))).replace('.', ',');
    }
    case 'maskert': case 'dato':
      return t.split('').filter((c) => tillattIFilter(m, c)).join('');
    default:
      return t;
  }
}

function tillattIFilter(m, c) {
  if (!m.filter) return /\d/.test(c);
  if (m.filter.includes('*')) return /\d/.test(c) || c >= 'A';
  return m.filter.toUpperCase().includes(c.toUpperCase());
}

// The text reformatted while typing (the editing form).
export function omform(maske, tekst) {
  const m = somMaske(maske);
  switch (m.art) {
    case 'tall': case 'tallext': {
      const t = omformTallRedigering(m, utenPostfiks(m, tekst));
      return m.postfiks && t ? t + ' ' + m.postfiks : t;
    }
    case 'dato': return visDatoRedigering(m, tekst);
    case 'maskert': return m.monster ? visMaskert(m, verdiAv(m, tekst)) : tekst;
    case 'utfylling': return visUtfylling(m, tekst, true);
    default: return tekst;
  }
}

function hvaSomErLov(m) {
  switch (m.art) {
    case 'tall': case 'tallext': {
      const deler = ['sifre'];
      if (m.desimaler > 0) deler.push('komma');
      if (m.fortegn !== 'positiv') deler.push('minus');
      return deler.length === 1 ? 'Bare sifre er tillatt.' : 'Bare ' + deler.slice(0, -1).join(', ') + ' og ' + deler.at(-1) + ' er tillatt.';
    }
    case 'dato': return 'Bare sifre og «' + [...new Set(m.monster.replace(/[A-Za-z]/g, ''))].join('') + '» er tillatt.';
    case 'maskert': return m.filter && !m.filter.includes('*') ? 'Bare tegnene «' + m.filter + '» er tillatt.' : 'Bare sifre og bokstaver er tillatt.';
    case 'utfylling': return 'Bare sifre er tillatt.';
    default: return 'Feltet kan ikke endres.';
  }
}

function tegnPasser(m, c) {
  switch (m.art) {
    case 'tall': case 'tallext':
      return /\d/.test(c) || (c === '-' && m.fortegn !== 'positiv') || (m.desimaler > 0 && (c === ',' || c === '.'));
    case 'maskert':
      return m.filter ? (m.filter.includes('*') || m.filter.toUpperCase().includes(c.toUpperCase())) : /\d/.test(c);
    case 'dato':
      return /\d/.test(c) || (!DATOBOKSTAVER.includes(c) && !/[A-Za-z]/.test(c) && m.monster.includes(c));
    case 'utfylling': return /\d/.test(c);
    case 'fri': return c >= ' ';
    default: return false;
  }
}

// Typing `innsatt` in place of tekst[start, slutt): the new text and caret,
// or a message when the mask refuses it (the text then stays as it was).
export function settInn(maske, tekst, start, slutt, innsatt, maksLengde = 0) {
  const m = somMaske(maske);
  let t = tekst, caret = start;
  const grense = Math.abs(maksLengde || 0);
  for (const c of innsatt) {
    const ny = t.slice(0, caret) + c + t.slice(caret === start ? slutt : caret);
    if (caret === start) slutt = start; // the selection is gone after the first character
    if (grense && ny.length > grense) return { melding: `Høyst ${grense} tegn.` };
    if (!tegnPasser(m, c)) return { melding: `Tegnet «${c}» passer ikke her. ${hvaSomErLov(m)}` };
    let ut = ny, nyCaret = caret + 1;
    if (m.art === 'tall' || m.art === 'tallext') {
      const tall = utenPostfiks(m, ny);
      const erDesimal = c === ',' || c === '.';
      const normert = erDesimal ? tall.slice(0, caret) + ',' + tall.slice(caret + 1) : tall;
      if (c === '-' && (caret !== 0 || normert.indexOf('-', 1) >= 0 || t.startsWith('-'))) {
        return { melding: 'Minustegnet kan bare stå først.' };
      }
      if (erDesimal && (normert.match(/,/g) || []).length > 1) return { melding: 'Tallet har allerede et desimalkomma.' };
      const komma = normert.indexOf(',');
      if (komma >= 0 && normert.length - komma - 1 > m.desimaler) {
        return { melding: m.desimaler === 0 ? 'Bare hele tall.' : `Høyst ${m.desimaler} desimaler.` };
      }
      let grunn = normert;
      if (m.fortegn === 'negativ' && grunn !== '0' && !grunn.startsWith('-')) grunn = '-' + grunn;
      if (grunn === ',' || grunn === '-,') grunn = grunn.replace(',', '0,');
      ut = omformTallRedigering(m, grunn);
      if (m.postfiks) ut += ' ' + m.postfiks;
      nyCaret = caret + 1 + (ut.length - ny.length);
      if (m.postfiks) nyCaret = Math.min(nyCaret, ut.length - m.postfiks.length - 1);
    } else if (m.art === 'dato' || m.art === 'maskert' || m.art === 'utfylling') {
      ut = omform(m, ny);
      nyCaret = Math.max(0, caret + 1 + (ut.length - ny.length));
    }
    if (grense && ut.length > grense) return { melding: `Høyst ${grense} tegn.` };
    t = ut;
    caret = Math.min(nyCaret, t.length);
  }
  return { tekst: t, caret };
}

const gyldigDato = (d, mnd, aar) =>
  mnd >= 1 && mnd <= 12 && d >= 1 && d <= new Date(Date.UTC(aar, mnd, 0)).getUTCDate();

// A finished text: null when it is right under the mask (an empty text is
// right: the field is then left out), else what is wrong with it.
export function sjekk(maske, tekst, maksLengde = 0) {
  const m = somMaske(maske);
  const t = tekst == null ? '' : String(tekst).trim();
  if (t === '') return null;
  const grense = Math.abs(maksLengde || 0);
  if (grense && t.length > grense) return `Høyst ${grense} tegn.`;
  switch (m.art) {
    case 'tall': case 'tallext': {
      const r = utenPostfiks(m, t).replace(/[ \u00a0\u202f]/g, '').replace('.', ',');
      if (!/^-?(\d+(,\d*)?|,\d+)$/.test(r)) return `«${t}» er ikke et tall.`;
      const komma = r.indexOf(',');
      if (komma >= 0 && r.length - komma - 1 > m.desimaler) {
        return m.desimaler === 0 ? 'Bare hele tall.' : `Høyst ${m.desimaler} desimaler.`;
      }
      if (r.startsWith('-') && m.fortegn === 'positiv') return 'Tallet kan ikke være negativt.';
      if (!r.startsWith('-') && m.fortegn === 'negativ' && (lesTall(r) ?? 0) !== 0) return 'Tallet må være negativt.';
      return null;
    }
    case 'dato': {
      const deler = datodeler(m.monster);
      let rest = t;
      const verdier = {};
      for (const d of deler) {
        if (d.skille !== undefined) {
          if (!rest.startsWith(d.skille)) return `Skriv datoen som ${visMonster(m.monster)}.`;
          rest = rest.slice(d.skille.length);
        } else {
          const n = d.bokstav === 'Y' ? d.lengde : 2;
          const del = rest.slice(0, n);
          if (!new RegExp(`^\\d{${d.bokstav === 'Y' ? n : '1,2'}}$`).test(del)) return `Skriv datoen som ${visMonster(m.monster)}.`;
          verdier[d.bokstav] = +del;
          rest = rest.slice(n);
        }
      }
      if (rest) return `Skriv datoen som ${visMonster(m.monster)}.`;
      if ('D' in verdier && 'M' in verdier && 'Y' in verdier && !gyldigDato(verdier.D, verdier.M, verdier.Y)) {
        return `«${t}» er ikke en gyldig dato.`;
      }
      if (('h' in verdier && verdier.h > 23) || ('n' in verdier && verdier.n > 59) || ('s' in verdier && verdier.s > 59)) {
        return `«${t}» er ikke et gyldig klokkeslett.`;
      }
      return null;
    }
    case 'maskert': {
      const feil = [...t].find((c) => !tegnPasser(m, c) && !(m.monster && m.monster.includes(c) && !erPosisjon(c)));
      return feil === undefined ? null : `Tegnet «${feil}» passer ikke her. ${hvaSomErLov(m)}`;
    }
    case 'utfylling': {
      const ut = visUtfylling(m, t, false);
      return ut || /^\d+$/.test(t) ? null : `Skriv for eksempel «${visUtfylling(m, m.par.map((p, i) => (i === 0 ? '1' : '0') + p.enhet).join(''), false)}».`;
    }
    case 'fri':
      return [...t].some((c) => c < ' ') ? 'Teksten kan ikke ha kontrolltegn.' : null;
    default:
      return null;
  }
}

// The pattern as a customer reads it: DD.MM.ÅÅÅÅ.
export const visMonster = (monster) => monster.replace(/Y/g, 'Å');

// A finished number text as a number (null for an empty text).
export function tallverdi(maske, tekst) {
  const m = somMaske(maske);
  const r = verdiAv(m, tekst);
  return r === '' || r === '-' ? null : lesTall(r);
}
