// Puts the loan calculator on a bank's own page, where this script tag
// stands:
//
//   <script src="https://kalkulator.banken.no/innebygd.js" data-produkt="1" async></script>
//
// The calculator runs in an <iframe> from its own server (the bank's page
// must be among the service's allowed origins) and grows to its content.
(function () {
  'use strict';
  var skript = document.currentScript;
  if (!skript) return;
  var kilde = new URL(skript.src, document.baseURI);
  var adresse = new URL('kalkulator', kilde);
  var produkt = skript.getAttribute('data-produkt');
  if (produkt) adresse.searchParams.set('produkt', produkt);
  adresse.searchParams.set('innebygd', '1');

  var ramme = document.createElement('iframe');
  ramme.src = adresse.href;
  ramme.title = skript.getAttribute('data-tittel') || 'Lånekalkulator';
  ramme.loading = 'lazy';
  ramme.referrerPolicy = 'no-referrer';
  ramme.style.width = '100%';
  ramme.style.border = '0';
  ramme.style.minHeight = '600px';
  skript.parentNode.insertBefore(ramme, skript.nextSibling);

  window.addEventListener('message', function (e) {
    if (e.origin !== kilde.origin || e.source !== ramme.contentWindow) return;
    var d = e.data;
    if (d && d.mirvo === 'hoyde' && typeof d.hoyde === 'number' && d.hoyde > 0 && d.hoyde < 100000) {
      ramme.style.height = Math.ceil(d.hoyde) + 'px';
    }
  });
})();
