// What the web process keeps per dashboard refresh, found quickly: the dashboard's timers
// run REFRESH_FACTOR times faster (the page's setInterval is scaled before the dashboard is
// created again), and between samples the page reports its element count, the listeners
// added and removed since the start, how many bridge calls went out and were answered, and
// how many dashboards and reply events were created and collected (FinalizationRegistry);
// the RSS of the web, shell and network processes comes from /proc.
//
//   node bench/whole-app/refresh-memory.mjs SHELL [MODE]
//
// MODE: dashboard (default) refreshing faster; still, the dashboard without refreshes;
// watchlist, the watchlist (this machine's default list, sparklines drawn) refreshing faster;
// switch, the dashboard and the watchlist (or the two screens PROBE_SWITCH_SCREENS names by
// their sidebar labels) taking turns every PROBE_SWITCH_MS (2000, also scaled) with the
// soak's alert armed; bridge, the dashboard's two quote-refresh requests
// sent straight over the bridge as well; refused, a refused call instead.
//
// REFRESH_FACTOR (30), PROBE_SECONDS (120), PROBE_SAMPLE_SECONDS (10); PROBE_PRESSURE=1
// allocates garbage before each sample so that the counts of collected views and reply
// events mean something (it also hastens collection, so leave it off for slopes). Inside
// scripts/desktop-session with the service port private (unshare -n).
import { resolve } from 'node:path';
import { startService } from '../../tests/e2e/lib/service.mjs';
import { appUrl } from '../../tests/e2e/lib/shell.mjs';
import { perHour, rssByRoleMiB, startFolder, startShellMeasured } from './processes.mjs';

const [shellArg, mode = 'dashboard'] = process.argv.slice(2);
const shell = resolve(shellArg);
const factor = Number(process.env.REFRESH_FACTOR ?? 30);
const seconds = Number(process.env.PROBE_SECONDS ?? 120);
const sampleSeconds = Number(process.env.PROBE_SAMPLE_SECONDS ?? 10);
const pressure = process.env.PROBE_PRESSURE === '1';
const switchScreens = (process.env.PROBE_SWITCH_SCREENS ?? 'Markets,Watchlist').split(',');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// In the page: counts listeners and bridge traffic from now on.
const countersScript = `
  const c = (window.__probe = { added: 0, removed: 0, calls: 0, replies: 0 });
  const add = EventTarget.prototype.addEventListener;
  const remove = EventTarget.prototype.removeEventListener;
  EventTarget.prototype.addEventListener = function (...a) { c.added++; return add.apply(this, a); };
  EventTarget.prototype.removeEventListener = function (...a) { c.removed++; return remove.apply(this, a); };
  c.views = 0; c.viewsGone = 0; c.lists = 0; c.listsGone = 0; c.events = 0; c.eventsGone = 0;
  const gone = new FinalizationRegistry((kind) => c[kind]++);
  const screens = [['markets-dashboard', 'views'], ['watchlist-screen', 'lists']];
  add.call(window, 'orvane-bridge-call', () => c.calls++);
  add.call(window, 'orvane-bridge-reply', (e) => { c.replies++; c.events++; gone.register(e, 'eventsGone'); });
  new MutationObserver((records) => {
    for (const r of records) for (const n of r.addedNodes)
      for (const [cls, kind] of n.nodeType === 1 ? screens : [])
        for (const v of [n, ...n.querySelectorAll('.' + cls)])
          if (v.classList.contains(cls)) { c[kind]++; gone.register(v, kind + 'Gone'); }
  }).observe(document.body, { childList: true, subtree: true });
`;

// In the page: the timers FACTOR times faster, then the screen (the dashboard unless named)
// made afresh by showing the other one first.
const fasterScreenScript = `
  const [factor, screen = 'Markets'] = arguments;
  const setInterval0 = window.setInterval.bind(window);
  window.setInterval = (fn, ms, ...rest) => setInterval0(fn, Math.min(2 ** 31 - 1, Math.max(1, ms / factor)), ...rest);
  const nav = (label) => [...document.querySelectorAll('nav button')]
    .find((b) => b.firstElementChild?.textContent.trim() === label)?.click();
  nav(screen === 'Markets' ? 'Watchlist' : 'Markets');
  setTimeout(() => nav(screen), 200);
`;

// In the page: the dashboard's two requests per quote refresh, over the bridge alone.
const bridgeLoopScript = `
  const [periodMs, refused] = arguments;
  let id = 0;
  const pending = new Map();
  window.addEventListener('orvane-bridge-reply', (e) => {
    // A reply that carries bytes is {reply: JSON text, bytes, field}.
    const r = JSON.parse(typeof e.detail === 'string' ? e.detail : e.detail.reply);
    const w = pending.get(r.id);
    if (w) { pending.delete(r.id); w(r); }
  });
  const call = (op, args) => new Promise((done) => {
    const key = 'probe-' + ++id;
    pending.set(key, done);
    window.dispatchEvent(new CustomEvent('orvane-bridge-call', { detail: JSON.stringify({ id: key, op, args }) }));
  });
  const get = async (path) => {
    const rid = (await call('http.fetch', { method: 'GET', url: window.orvane.serviceOrigin + path, headers: [] })).value;
    const head = (await call('http.fetch_send', { rid })).value;
    return head.status;
  };
  const symbols = '%5EGSPC,%5EIXIC,%5EDJI,%5ERUT,%5EVIX,%5EFTSE,%5EN225,%5EHSI,CL%3DF,BZ%3DF,NG%3DF,GC%3DF,SI%3DF,HG%3DF,DX-Y.NYB,EURUSD%3DX,USDJPY%3DX,GBPUSD%3DX,USDCAD%3DX,AUDUSD%3DX,%5EIRX,%5EFVX,%5ETNX,%5ETYX,BTC-USD,ETH-USD,SOL-USD,DOGE-USD,XLK,XLF,XLV,XLE,XLI,XLY,XLP,XLU,XLB,XLRE,XLC';
  setInterval(() => {
    if (refused) { call('no.such_op', {}); call('no.such_op', {}); return; }
    get('/api/quote/batch?symbols=' + symbols).then(() => get('/api/status'));
  }, periodMs);
`;

const switchScript = `
  const [periodMs, screens] = arguments;
  const nav = (label) => [...document.querySelectorAll('nav button')]
    .find((b) => b.firstElementChild?.textContent.trim() === label)?.click();
  let turn = 0;
  nav(screens[0]);
  setInterval(() => nav(screens[++turn % 2]), periodMs);
`;

const stateScript = `
  // With PROBE_PRESSURE, allocation pressure first, so that the collector has run before
  // the counts of collected objects are read.
  if (arguments[0]) for (let i = 0; i < 40; i++) { const junk = new Array(200000).fill(i); junk.length = 0; }
  const c = window.__probe;
  return { elements: document.getElementsByTagName('*').length, svg: document.getElementsByTagName('svg').length, ...c };
`;

const service = await startService();
const run = startFolder();
let app;
try {
  app = await startShellMeasured(shell, run);
  await app.session.execute(countersScript);
  if (mode === 'switch') {
    // As the soak has it (one alert that never holds, the engine at 15 s), but the
    // dashboard and the watchlist taking turns every PROBE_SWITCH_MS.
    await app.session.execute(`
      localStorage.setItem('orvane-app-desktop:settings', JSON.stringify({ refreshSeconds: 15 }));
      localStorage.setItem('orvane-app-desktop:alerts', JSON.stringify([{ id: crypto.randomUUID(), symbol: 'AAPL', direction: 'above', price: 1e9, createdAt: Date.now() }]));
    `);
    await app.session.navigate(appUrl);
    await sleep(2000);
    await app.session.execute(countersScript);
    await app.session.execute(fasterScreenScript, [factor]);
    await app.session.execute(switchScript, [Number(process.env.PROBE_SWITCH_MS ?? 2000), switchScreens]);
  } else if (mode === 'dashboard') await app.session.execute(fasterScreenScript, [factor]);
  else if (mode === 'watchlist') await app.session.execute(fasterScreenScript, [factor, 'Watchlist']);
  else if (mode === 'still') await app.session.execute(fasterScreenScript, [1e-9]);
  else await app.session.execute(bridgeLoopScript, [30000 / factor, mode === 'refused']);
  const started = Date.now();
  const samples = [];
  console.log(`mode ${mode}, timers ${factor} times faster (the dashboard's quotes every ${30000 / factor} ms)`);
  console.log('t s\tweb RSS MiB\tshell\tnetwork\telements\tsvg\tlisteners +/-\tcalls\treplies\tdashboards/gone\twatchlists/gone\treply events/gone');
  for (;;) {
    const t = (Date.now() - started) / 1000;
    const s = await app.session.execute(stateScript, [pressure]);
    const m = rssByRoleMiB(app.pid);
    samples.push({ t, web: m.web });
    console.log(`${t.toFixed(0)}\t${m.web.toFixed(1)}\t${m.shell.toFixed(1)}\t${m.network.toFixed(1)}\t${s.elements}\t${s.svg}\t${s.added}/${s.removed}\t${s.calls}\t${s.replies}\t${s.views}/${s.viewsGone}\t${s.lists}/${s.listsGone}\t${s.events}/${s.eventsGone}`);
    if (t >= seconds) break;
    await sleep(sampleSeconds * 1000);
  }
  console.log(`web process growth: ${perHour(samples, 'web').toFixed(1)} MiB/h (least-squares slope)`);
} finally {
  await app?.session.close();
  await service.stop();
  run.remove();
}
