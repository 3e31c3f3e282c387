// The course of the loan as a chart (Chart.js, served by the service
// itself): per year the interest and the repayment stacked, and the balance
// at each year end as a line; a compared loan stands beside it.

import { formaterTall } from './tall.js';
import { erAarssum } from './plan.js';

const FARGER = {
  renter: '#b45309', avdrag: '#0b4f8a', saldo: '#1f2933',
  renter2: '#be185d', avdrag2: '#6d28d9', saldo2: '#6d28d9',
};

// The yearly sums of a plan: year, interest, repayment and the balance at
// the year end.
export function aarssummer(plan) {
  return plan.rader.filter(erAarssum).map((r) => ({
    aar: String(r.dato).match(/\d{4}/)[0],
    renter: r.renter, avdrag: r.avdrag, saldo: r.saldo,
  }));
}

let diagram = null;

function datasett(summer, aarene, navn, farger, strek) {
  const etter = new Map(summer.map((s) => [s.aar, s]));
  const verdi = (felt) => aarene.map((a) => (etter.has(a) ? etter.get(a)[felt] : null));
  return [
    { type: 'bar', label: `Renter${navn}`, data: verdi('renter'), backgroundColor: farger[0], stack: `laan${navn}`, yAxisID: 'y', order: 2 },
    { type: 'bar', label: `Avdrag${navn}`, data: verdi('avdrag'), backgroundColor: farger[1], stack: `laan${navn}`, yAxisID: 'y', order: 2 },
    { type: 'line', label: `Restgjeld${navn}`, data: verdi('saldo'), borderColor: farger[2], backgroundColor: farger[2],
      borderWidth: 2, borderDash: strek, pointRadius: 0, pointHitRadius: 6, yAxisID: 'y1', order: 1, spanGaps: true },
  ];
}

const kr = (v) => formaterTall(v, 0);

// Draws the chart of one plan, and of a second one when it is compared.
export function tegnDiagram(lerret, plan, sammenlignet) {
  if (!window.Chart) return null;
  const summer = aarssummer(plan);
  const andre = sammenlignet ? aarssummer(sammenlignet) : [];
  const aarene = [...new Set([...summer, ...andre].map((s) => s.aar))].sort();
  const data = {
    labels: aarene,
    datasets: [
      ...datasett(summer, aarene, '', [FARGER.renter, FARGER.avdrag, FARGER.saldo], []),
      ...(sammenlignet ? datasett(andre, aarene, ' (sammenligning)', [FARGER.renter2, FARGER.avdrag2, FARGER.saldo2], [6, 4]) : []),
    ],
  };
  if (diagram) {
    diagram.data = data;
    diagram.update('none');
    return diagram;
  }
  // Axis titles only where there is room for them beside the figures.
  const bred = lerret.parentElement.clientWidth >= 560;
  diagram = new window.Chart(lerret, {
    data,
    options: {
      responsive: true,
      maintainAspectRatio: false,
      animation: false,
      locale: 'nb-NO',
      interaction: { mode: 'index', intersect: false },
      scales: {
        x: { stacked: true, ticks: { color: '#1f2933', autoSkip: true, maxRotation: 0 } },
        y: { stacked: true, beginAtZero: true, ticks: { color: '#1f2933', callback: kr }, title: { display: bred, text: 'Renter og avdrag per år (kr)', color: '#1f2933' } },
        y1: { position: 'right', beginAtZero: true, grid: { drawOnChartArea: false }, ticks: { color: '#1f2933', callback: kr }, title: { display: bred, text: 'Restgjeld (kr)', color: '#1f2933' } },
      },
      plugins: {
        legend: { labels: { color: '#1f2933', boxWidth: 14 } },
        tooltip: { callbacks: { label: (c) => `${c.dataset.label}: ${kr(c.parsed.y)} kr` } },
      },
    },
  });
  return diagram;
}
