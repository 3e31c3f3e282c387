// Numbers in Norwegian form, independent of the browser's language: ","
// as decimal separator and a blank between groups of three digits
// ("2 000 000", "5,25 %").

// Blanks every three digits from the right of a text of digits.
export function grupper(siffer) {
  let ut = '';
  for (let i = 0; i < siffer.length; i++) {
    if (i > 0 && (siffer.length - i) % 3 === 0) ut += ' ';
    ut += siffer[i];
  }
  return ut;
}

// The shortest decimal form of v rounded half away from zero to
// `desimaler` decimals, as a text of digits with "." ("-12.50").
function fast(v, desimaler) {
  // toFixed rounds the binary value; going through the shortest decimal
  // form first rounds 1.005 to 1.01 as a person would.
  const kort = String(Math.abs(v));
  let [heltall, brok = ''] = kort.includes('e') ? Math.abs(v).toFixed(20).split('.') : kort.split('.');
  if (brok.length > desimaler) {
    const opp = brok.charCodeAt(desimaler) >= 53; // '5'
    brok = brok.slice(0, desimaler);
    if (opp) {
      // Carry through the decimals and the whole part.
      const tall = (heltall + brok).split('');
      let i = tall.length - 1;
      while (i >= 0) {
        if (tall[i] === '9') { tall[i] = '0'; i--; } else { tall[i] = String(+tall[i] + 1); break; }
      }
      if (i < 0) tall.unshift('1');
      const samlet = tall.join('');
      heltall = samlet.slice(0, samlet.length - desimaler);
      brok = samlet.slice(samlet.length - desimaler);
    }
  }
  brok = brok.padEnd(desimaler, '0');
  heltall = heltall.replace(/^0+(?=\d)/, '');
  const null_ = /^0*$/.test(heltall + brok);
  const tegn = v < 0 && !null_ ? '-' : '';
  return { tegn, heltall, brok };
}

// A number with exactly `desimaler` decimals, grouped unless told not to.
export function formaterTall(v, desimaler = 0, gruppering = true) {
  if (!Number.isFinite(v)) return '';
  const { tegn, heltall, brok } = fast(v, desimaler);
  const hel = gruppering ? grupper(heltall) : heltall;
  return tegn + hel + (desimaler > 0 ? ',' + brok : '');
}

// As formaterTall, then trailing zeros (and a trailing ",") removed.
export function formaterKort(v, maksDesimaler = 2, gruppering = true) {
  const t = formaterTall(v, maksDesimaler, gruppering);
  return t.includes(',') ? t.replace(/0+$/, '').replace(/,$/, '') : t;
}

// Whole kroner: "2 000 000".
export const kroner = (v) => formaterTall(v, 0);

// A percentage with two decimals: "5,25 %".
export const prosent = (v, desimaler = 2) => formaterTall(v, desimaler) + ' %';

// A number text as people write it ("2 000 000", "5,25", "5.25", "-3");
// null when it is not one.
export function lesTall(tekst) {
  const t = String(tekst).replace(/[\s\u00a0\u202f]/g, '').replace(',', '.');
  if (!/^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$/.test(t)) return null;
  const v = Number(t);
  return Number.isFinite(v) ? v : null;
}

// "2026-12-14" or "14.12.2026" as "14.12.2026"; other texts unchanged.
export function norskDato(tekst) {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(tekst || '');
  return m ? `${m[3]}.${m[2]}.${m[1]}` : (tekst || '');
}
