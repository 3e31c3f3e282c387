// The form of one product, built from its input fields: a caption, the
// control with the field's mask, its unit and a message beside it. Typing
// is checked as the adviser's program checks it; a field with a wrong text
// says what is wrong and keeps the form from being calculated.

import * as maske from './maske.js';
import { Endringer } from './endringer.js';

let lopenr = 0;

// One field of the form. `onEndring` is called after every change, right
// or wrong (`feil` tells which). `oppsett.pakrevd`, when given, is the
// message of a field left empty; it is shown when the form is to be
// calculated (shown on leaving the field, it would move the button the
// customer is clicking). `valg.navn` names the control (else the field's ID).
export class Felt {
  constructor(oppsett, prefiks, onEndring, valg = {}) {
    this.oppsett = oppsett;
    this.onEndring = onEndring;
    this.maske = oppsett.maske ? maske.lesMaske(oppsett.maske) : maske.lesMaske('A');
    this.domId = `${prefiks}-${oppsett.id.toLowerCase()}-${++lopenr}`;
    this.feil = null;
    this.element = this.bygg();
    if (valg.navn) {
      this.kontroll.name = valg.navn;
      delete this.element.dataset.felt;
    }
    this.feil = this.tomFeil();
  }

  tomFeil() {
    return this.oppsett.pakrevd && this.kontroll.value.trim() === '' ? this.oppsett.pakrevd : null;
  }

  // A message held back (a required field still empty) is shown now.
  visFeil() {
    if (this.feil) this.settMelding(this.feil);
  }

  get id() { return this.oppsett.id; }
  get erValg() { return ['dropdown', 'radiogroup', 'yesno'].includes(this.oppsett.art); }
  get erTall() { return this.maske.art === 'tall' || this.maske.art === 'tallext'; }

  bygg() {
    const o = this.oppsett;
    const rot = document.createElement('div');
    rot.className = 'felt';
    rot.dataset.felt = o.id;

    const ledetekst = document.createElement('label');
    ledetekst.htmlFor = this.domId;
    ledetekst.textContent = o.ledetekst;
    rot.append(ledetekst);

    // The texts read out with the control: hint, unit and message.
    const beskrevet = [];
    const tekstbit = (forelder, klasse, tekst) => {
      const bit = document.createElement('span');
      bit.className = klasse;
      bit.id = `${this.domId}-${klasse}`;
      bit.textContent = tekst;
      forelder.append(bit);
      beskrevet.push(bit.id);
      return bit;
    };
    if (o.hint) tekstbit(rot, 'hint', o.hint);

    const rad = document.createElement('div');
    rad.className = 'inndata';
    let kontroll;
    if (this.erValg && o.tilstand !== 'readonly') {
      kontroll = document.createElement('select');
      for (const v of o.valg) {
        const opt = document.createElement('option');
        opt.value = v.verdi;
        opt.textContent = v.tekst;
        kontroll.append(opt);
      }
      if (!o.valg.some((v) => v.verdi === o.standard) && o.valg.length) kontroll.value = o.valg[0].verdi;
      else kontroll.value = o.standard;
      kontroll.addEventListener('change', () => this.endret());
    } else {
      kontroll = document.createElement('input');
      kontroll.type = 'text';
      kontroll.autocomplete = 'off';
      kontroll.spellcheck = false;
      if (this.erValg) {
        // A fixed choice of the product: shown as its text, not editable.
        const valgt = o.valg.find((v) => v.verdi === o.standard);
        kontroll.value = valgt ? valgt.tekst : o.standard;
        kontroll.readOnly = true;
      } else {
        kontroll.value = maske.vis(this.maske, o.standard);
        if (this.erTall) { kontroll.inputMode = this.maske.desimaler > 0 ? 'decimal' : 'numeric'; kontroll.classList.add('tall'); }
        if (this.maske.art === 'dato') { kontroll.inputMode = 'numeric'; kontroll.placeholder = maske.visMonster(this.maske.monster); }
        kontroll.readOnly = o.tilstand === 'readonly';
        kontroll.addEventListener('beforeinput', (e) => this.forTasting(e));
        kontroll.addEventListener('input', () => this.endret());
        kontroll.addEventListener('blur', () => this.forlatt());
      }
    }
    kontroll.id = this.domId;
    kontroll.name = o.id;
    if (o.tilstand === 'disabled') kontroll.disabled = true;
    rad.append(kontroll);
    if (o.enhet) tekstbit(rad, 'enhet', o.enhet);
    rot.append(rad);

    const melding = tekstbit(rot, 'melding', '');
    melding.setAttribute('aria-live', 'polite');
    kontroll.setAttribute('aria-describedby', beskrevet.join(' '));

    this.kontroll = kontroll;
    this.meldingElement = melding;
    return rot;
  }

  settMelding(tekst) {
    this.meldingElement.textContent = tekst || '';
    if (tekst) this.kontroll.setAttribute('aria-invalid', 'true');
    else this.kontroll.removeAttribute('aria-invalid');
  }

  // A typed or pasted text goes in only when the mask allows it.
  forTasting(e) {
    if (!e.inputType.startsWith('insert') || e.data == null) return;
    const k = this.kontroll;
    const svar = maske.settInn(this.maske, k.value, k.selectionStart, k.selectionEnd, e.data, this.oppsett.maksLengde);
    e.preventDefault();
    if (svar.melding) {
      this.settMelding(svar.melding);
      return;
    }
    k.value = svar.tekst;
    k.setSelectionRange(svar.caret, svar.caret);
    this.endret();
  }

  endret() {
    this.feil = this.erValg ? null : maske.sjekk(this.maske, this.kontroll.value, this.oppsett.maksLengde);
    this.settMelding(this.feil);
    if (!this.feil) this.feil = this.tomFeil();
    this.onEndring(this);
  }

  forlatt() {
    if (this.feil || this.kontroll.readOnly) return;
    const t = this.kontroll.value;
    if (t.trim() === '') return;
    if (this.erTall && this.maske.desimaler > 0) {
      this.kontroll.value = maske.vis(this.maske, maske.verdiAv(this.maske, t));
    } else if (this.maske.art === 'utfylling') {
      this.kontroll.value = maske.vis(this.maske, t);
    }
  }

  // The value sent for calculation: a number for number fields, the value
  // text otherwise; an emptied field is sent empty, as the adviser's field
  // would be.
  verdi() {
    if (this.erValg) return this.oppsett.tilstand === 'readonly' ? undefined : this.kontroll.value;
    const t = this.kontroll.value.trim();
    if (t === '') return '';
    if (this.erTall) return maske.tallverdi(this.maske, t) ?? '';
    return t;
  }

  // A text as typed before (a change row's field chosen again).
  settTekst(t) {
    if (this.erValg && !this.kontroll.readOnly) {
      if ([...this.kontroll.options].some((o) => o.value === t)) this.kontroll.value = t;
    } else if (!this.erValg) {
      this.kontroll.value = t;
    }
    this.feil = this.erValg ? null : maske.sjekk(this.maske, this.kontroll.value, this.oppsett.maksLengde);
    this.settMelding(this.feil);
  }

  settVerdi(v) {
    if (this.erValg && !this.kontroll.readOnly) this.kontroll.value = v;
    else if (!this.erValg) this.kontroll.value = typeof v === 'number' ? maske.vis(this.maske, String(v).replace('.', ',')) : maske.vis(this.maske, v);
    this.endret();
  }
}

// The titles of a framework credit's windows, as the adviser's frame shows
// them.
const RAMMEVINDUER = {
  Part1: 'Ordinær bevilgning', Part2: 'Tilleggsbevilgning', Part3: 'Tilleggsbevilgning 2',
  Part4: 'Utnyttelsesprovisjon', Part5: 'Trapperente', Part6: 'Overtrekk', Part7: 'Kontohold',
  Part8: 'Beregn for utnyttelsesgrader',
};

// The fields of a product that a customer fills in: the calculation inputs
// of its ordinary windows, in order; the first window's fields first, the
// others behind "Flere valg" (a framework credit's under their own titles),
// and the change rows where the product has them, as in the adviser's frame.
export function byggSkjema(produkt, beholder, onEndring) {
  beholder.replaceChildren();
  const felter = [];
  let endringer = null;
  const vinduer = produkt.vinduer.filter((v) => v.type !== 'ChangesArr');
  produkt.vinduer.forEach((vindu) => {
    if (vindu.type === 'ChangesArr') {
      if (endringer) return;
      endringer = new Endringer(vindu, onEndring);
      beholder.append(endringer.element);
      return;
    }
    const i = vinduer.indexOf(vindu);
    const synlige = vindu.felt.filter((f) => f.beregning && f.tilstand !== 'hide' && f.art !== 'memo');
    if (!synlige.length) return;
    let mål = beholder;
    const tittel = produkt.gruppe === 'rammelaan' ? RAMMEVINDUER[vindu.id] : null;
    if (i > 0) {
      const d = document.createElement('details');
      d.className = 'flere';
      const s = document.createElement('summary');
      s.textContent = tittel || (vinduer.length > 2 ? `Flere valg (${i})` : 'Flere valg');
      d.append(s);
      beholder.append(d);
      mål = d;
    } else if (tittel) {
      const h = document.createElement('h3');
      h.className = 'vindutittel';
      h.textContent = tittel;
      beholder.append(h);
    }
    for (const f of synlige) {
      const felt = new Felt(f, 'felt', onEndring);
      felter.push(felt);
      mål.append(felt.element);
    }
  });
  return { felter, endringer };
}
