// The "Endringer" part of the form, as the adviser's window of the same
// name: dated change rows, each changing one field of the loan (a new rate,
// term amount, term fee, an extra payment ...) from its date. Every row has
// a date, a choice of what to change and the new value, each checked by its
// mask; a row is removed with its own button.

import { Felt } from './skjema.js';

// The library takes at most this many change lines.
export const MAKS_RADER = 50;

const DATOFELT = {
  id: 'ENDRDTO', ledetekst: 'Endringsdato', art: 'datetime', tilstand: 'input', maske: 'DD.MM.YYYY',
  maksLengde: 10, enhet: '', standard: '', valg: [], hint: '', beregning: true,
};

let lopenr = 0;

// One change row: its own fieldset with the row's number as legend.
class Endringsrad {
  constructor(liste, dato) {
    this.liste = liste;
    this.nr = ++lopenr;
    this.reserve = new Map();  // value texts typed for other fields of the row
    this.element = document.createElement('fieldset');
    this.element.className = 'endringsrad';
    this.legend = document.createElement('legend');
    this.element.append(this.legend);

    this.dato = new Felt({ ...DATOFELT, standard: dato, pakrevd: 'Skriv endringsdatoen.' },
      `endring${this.nr}`, () => liste.onEndring(), { navn: `endring${this.nr}-dato` });
    this.dato.element.classList.add('endringsdato');

    const valg = document.createElement('div');
    valg.className = 'felt endringsvalg';
    const ledetekst = document.createElement('label');
    ledetekst.textContent = 'Hva skal endres';
    this.velger = document.createElement('select');
    this.velger.id = `endring${this.nr}-felt`;
    this.velger.name = `endring${this.nr}-felt`;
    ledetekst.htmlFor = this.velger.id;
    for (const f of liste.mulige) {
      const o = document.createElement('option');
      o.value = f.id;
      o.textContent = f.ledetekst;
      this.velger.append(o);
    }
    this.velger.addEventListener('change', () => this.byttFelt());
    const rad = document.createElement('div');
    rad.className = 'inndata';
    rad.append(this.velger);
    valg.append(ledetekst, rad);

    this.verdiplass = document.createElement('div');
    this.verdiplass.className = 'endringsverdi';

    this.fjern = document.createElement('button');
    this.fjern.type = 'button';
    this.fjern.className = 'sekundar fjern';
    this.fjern.textContent = 'Fjern';
    this.fjern.addEventListener('click', () => liste.fjern(this));

    this.element.append(this.dato.element, valg, this.verdiplass, this.fjern);
    this.lagVerdi(liste.mulige[0], undefined);
  }

  // The value control for a field: its caption, mask, unit and default.
  lagVerdi(oppsett, tekst) {
    this.verdi = new Felt({ ...oppsett, ledetekst: 'Settes til' }, `endring${this.nr}-verdi`,
      () => this.liste.onEndring(), { navn: `endring${this.nr}-verdi` });
    if (tekst !== undefined) this.verdi.settTekst(tekst);
    this.verdiplass.replaceChildren(this.verdi.element);
  }

  // Another field chosen: the text typed for the old one is kept and comes
  // back when the row returns to it; the new field starts at its default.
  byttFelt() {
    const ny = this.liste.mulige.find((f) => f.id === this.velger.value);
    this.reserve.set(this.verdi.id, this.verdi.kontroll.value);
    this.lagVerdi(ny, this.reserve.get(ny.id));
    this.liste.onEndring();
  }

  nummerer(i) {
    this.legend.textContent = `Endring ${i}`;
    this.fjern.setAttribute('aria-label', `Fjern endring ${i}`);
  }

  get felter() { return [this.dato, this.verdi]; }

  // The row as the service takes it.
  foresporsel() {
    const v = this.verdi.verdi();
    return { dato: this.dato.kontroll.value.trim(), felt: this.verdi.id, verdi: v === undefined ? null : v };
  }
}

export class Endringer {
  // `vindu`: the product's "Changes" window; `onEndring` after every change
  // of a row, its adding and its removal.
  constructor(vindu, onEndring) {
    this.mulige = vindu.felt.filter((f) => f.tilstand !== 'hide' && f.beregning);
    this.onEndring = onEndring;
    this.rader = [];
    this.element = document.createElement('fieldset');
    this.element.className = 'endringer';
    const legend = document.createElement('legend');
    legend.textContent = 'Endringer';
    const forklaring = document.createElement('p');
    forklaring.className = 'merknad';
    forklaring.id = `endringer-forklaring-${++lopenr}`;
    forklaring.textContent = 'Endre renten, terminbeløpet, gebyret eller betal ekstra fra en dato.';
    this.liste = document.createElement('div');
    this.liste.className = 'endringsrader';
    this.ny = document.createElement('button');
    this.ny.type = 'button';
    this.ny.id = 'ny-endring';
    this.ny.className = 'sekundar';
    this.ny.textContent = 'Ny endring';
    this.ny.setAttribute('aria-describedby', forklaring.id);
    this.ny.addEventListener('click', () => this.leggTil());
    this.element.append(legend, forklaring, this.liste, this.ny);
    this.element.hidden = this.mulige.length === 0;
  }

  // A new row, dated as the last one (as in the adviser's window); the
  // focus goes to its date.
  leggTil() {
    if (this.rader.length >= MAKS_RADER) return null;
    const siste = this.rader[this.rader.length - 1];
    const rad = new Endringsrad(this, siste && !siste.dato.feil ? siste.dato.kontroll.value : '');
    this.rader.push(rad);
    this.liste.append(rad.element);
    this.nummerer();
    rad.dato.kontroll.focus();
    if (rad.dato.kontroll.value) this.onEndring();
    return rad;
  }

  fjern(rad) {
    const i = this.rader.indexOf(rad);
    this.rader.splice(i, 1);
    rad.element.remove();
    this.nummerer();
    const neste = this.rader[i] || this.rader[i - 1];
    (neste ? neste.dato.kontroll : this.ny).focus();
    this.onEndring();
  }

  nummerer() {
    this.rader.forEach((r, i) => r.nummerer(i + 1));
    this.ny.disabled = this.rader.length >= MAKS_RADER;
  }

  get felter() { return this.rader.flatMap((r) => r.felter); }

  foresporsel() { return this.rader.map((r) => r.foresporsel()); }
}
