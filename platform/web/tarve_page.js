// The page of the web edition: fetches the data, shows the start screen,
// starts the program with a command line of its options, and gives the web
// host (web_page.cpp) the canvas, the keys, the audio worklet and the
// closing text.
//
// Address: #part=N starts at part N, #nosound starts at once without sound,
// #reduce-flashing ticks that choice, #report writes the run's report into
// the element #report at the end; #headless runs the show on the virtual
// clock as fast as it can and puts the report (with the frame digests) there, keeping the mixed
// sound for tarveMix (#headless&nomix: without it).
'use strict';

const PartNames = ['title logos', 'logo zoom and spinning disc', 'refracted picture', 'radial texture tunnel',
  'pulsing texture and flashing words', 'cave and rocks', 'bouncing balls', 'tunnel', 'switching effects',
  'spikes over the floor and credit wall', 'ring and rock with circling thumbnail',
  'donut swarm and thumbnail cross', 'greetings in the zoom trail'];
const DataFiles = ['TARVE.DAT', 'TARVE.MOD'];
const ReportFile = '/report.json';
const MixFile = '/mix.wav';

function parseAddress(hash) {
  const a = { headless: false, part: 1, nosound: false, reduceFlashing: false, report: false, mix: true };
  for (const item of hash.replace(/^#/, '').split(/[&,;]/)) {
    const [key, value] = item.split('=');
    if (key === 'headless') a.headless = true;
    else if (key === 'nosound') a.nosound = true;
    else if (key === 'report') a.report = true;
    else if (key === 'nomix') a.mix = false;
    else if (key === 'reduce-flashing') a.reduceFlashing = true;
    else if (key === 'part') {
      const n = Number(value);
      if (Number.isInteger(n) && n >= 1 && n <= 13) a.part = n;
    }
  }
  return a;
}

// The program's own options for the choices made.
function commandLine(choice) {
  const args = ['--data', '/data'];
  if (choice.headless) {
    args.push('--headless', '--report', ReportFile, '--digest');
    if (choice.mix !== false) args.push('--wav', MixFile);
  } else {
    args.push('--sound', choice.sound ? 'default' : 'none');
    if (choice.report) args.push('--report', ReportFile);
  }
  if (choice.part !== 1) args.push('--part', String(choice.part));
  // The hook of the reduced-flashing choice: offered only when the program
  // lists the option (tarve_usage), and passed as the program's own option.
  if (choice.reduceFlashing) args.push('--reduce-flashing');
  return args;
}

// PC scan codes of the keyboard's keys (the grey keys give their keypad twins).
const ScanCodes = (() => {
  const t = { Escape: 1, Minus: 12, Equal: 13, Backspace: 14, Tab: 15, BracketLeft: 26, BracketRight: 27,
    Enter: 28, NumpadEnter: 28, ControlLeft: 29, ControlRight: 29, Semicolon: 39, Quote: 40, Backquote: 41,
    ShiftLeft: 42, Backslash: 43, Comma: 51, Period: 52, Slash: 53, NumpadDivide: 53, ShiftRight: 54,
    NumpadMultiply: 55, PrintScreen: 55, AltLeft: 56, AltRight: 56, Space: 57, CapsLock: 58, NumLock: 69,
    ScrollLock: 70, Numpad7: 71, Home: 71, Numpad8: 72, ArrowUp: 72, Numpad9: 73, PageUp: 73, NumpadSubtract: 74,
    Numpad4: 75, ArrowLeft: 75, Numpad5: 76, Numpad6: 77, ArrowRight: 77, NumpadAdd: 78, Numpad1: 79, End: 79,
    Numpad2: 80, ArrowDown: 80, Numpad3: 81, PageDown: 81, Numpad0: 82, Insert: 82, NumpadDecimal: 83, Delete: 83 };
  'QWERTYUIOP'.split('').forEach((c, i) => { t['Key' + c] = 16 + i; });
  'ASDFGHJKL'.split('').forEach((c, i) => { t['Key' + c] = 30 + i; });
  'ZXCVBNM'.split('').forEach((c, i) => { t['Key' + c] = 44 + i; });
  '1234567890'.split('').forEach((c, i) => { t['Digit' + c] = 2 + i; });
  for (let i = 1; i <= 10; ++i) t['F' + i] = 58 + i;
  return t;
})();

const el = (id) => document.getElementById(id);

// What the page measured, for the tests and the benchmark.
const stats = { presents: 0, drawn: 0, posted: 0, played: 0, lacked: 0, audioTime: 0, ended: null };
window.tarveStats = stats;

// Fetches one data file with progress; answers { name, bytes } or { name, why }.
async function fetchData(name, onProgress) {
  let response;
  try {
    response = await fetch(name, { cache: 'no-cache' });
  } catch (e) {
    return { name, why: `${name} could not be fetched (${e.message})` };
  }
  if (!response.ok) {
    const what = response.status === 404 ? 'not found' : `refused`;
    return { name, why: `${name} was ${what} next to the page (HTTP ${response.status})` };
  }
  const length = Number(response.headers.get('Content-Length')) || 0;
  const parts = [];
  let got = 0;
  const reader = response.body.getReader();
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      got += value.length;
      onProgress(got, length);
    }
  } catch (e) {
    return { name, why: `${name} was cut short after ${got} bytes (${e.message})` };
  }
  // A length sent compressed is not the file's; only an identity transfer is checked.
  if (length > 0 && got < length && !response.headers.get('Content-Encoding'))
    return { name, why: `${name} was cut short: ${got} of ${length} bytes` };
  const bytes = new Uint8Array(got);
  let at = 0;
  for (const p of parts) { bytes.set(p, at); at += p.length; }
  return { name, bytes };
}

async function loadData() {
  const progress = el('progress'), text = el('progress-text');
  const got = {}, total = {};
  const update = () => {
    const g = Object.values(got).reduce((a, b) => a + b, 0);
    const t = Object.values(total).reduce((a, b) => a + b, 0);
    progress.value = t > 0 ? Math.min(1, g / t) : 0;
    text.textContent = `loading ${(g / 1048576).toFixed(1)} MB` + (t > 0 ? ` of ${(t / 1048576).toFixed(1)} MB` : '');
  };
  const results = await Promise.all(DataFiles.map((name) => fetchData(name, (g, t) => {
    got[name] = g; total[name] = t; update();
  })));
  progress.value = 1;
  text.textContent = 'loaded';
  return results;
}

// The line beside the program's "Error in file NAME": which file, and why.
function whyLine(closingText, results) {
  const m = /Error in file (\S+)/.exec(closingText);
  if (!m) return '';
  const r = results.find((x) => x.name === m[1]);
  if (r && r.why) return r.why;
  if (r) return `${r.name} (${r.bytes.length} bytes) is not the demo's data: the build makes it again (./run --web)`;
  // An entry of the archive.
  const archive = results.find((x) => x.name === 'TARVE.DAT');
  if (archive && archive.bytes)
    return `${m[1]} is missing or damaged in TARVE.DAT (${archive.bytes.length} bytes): the archive is cut short or not the demo's data`;
  return '';
}

function fitCanvas() {
  const c = el('screen');
  const w = window.innerWidth, h = window.innerHeight;
  const scale = Math.min(w / 4, h / 3);
  c.style.width = `${Math.floor(scale * 4)}px`;
  c.style.height = `${Math.floor(scale * 3)}px`;
}

function toggleFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  else document.documentElement.requestFullscreen().catch(() => {});
}

// The first seconds the worklet played, as base64 of 16-bit stereo frames.
let keptWanted = null;
window.tarvePlayed = () => new Promise((resolve) => {
  keptWanted = (kept) => {
    const bytes = new Uint8Array(kept.buffer);
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    resolve(btoa(s));
  };
  window.tarveAudioNode.port.postMessage({ dump: true });
});

async function openAudio() {
  const AudioContextClass = window.AudioContext || window.webkitAudioContext;
  if (!AudioContextClass) return null;
  try {
    const context = new AudioContextClass({ sampleRate: 44100, latencyHint: 'interactive' });
    await context.audioWorklet.addModule('tarve_audio.js');
    const node = new AudioWorkletNode(context, 'tarve-audio', { numberOfInputs: 0, outputChannelCount: [2] });
    node.connect(context.destination);
    window.tarveAudioNode = node;
    node.port.onmessage = (e) => {
      if (e.data.kept) {
        if (keptWanted) keptWanted(e.data.kept);
        return;
      }
      stats.played = e.data.played;
      stats.lacked = e.data.lacked;
      stats.audioTime = e.data.time;
    };
    if (context.state !== 'running') context.resume().catch(() => {});
    return { context, node };
  } catch (e) {
    console.warn('tarve: no sound:', e);
    return null;
  }
}

async function run(choice, results, modulePromise) {
  const audio = choice.sound ? await openAudio() : null;
  const keys = [];
  const canvas = el('screen');
  const context2d = canvas.getContext('2d', { alpha: false });
  const image = context2d.createImageData(320, 200);
  let fresh = false;
  let closing = '';
  const waker = new MessageChannel();
  let module;
  const draw = () => {
    if (fresh) {
      context2d.putImageData(image, 0, 0);
      fresh = false;
      ++stats.drawn;
    }
    if (stats.ended === null) requestAnimationFrame(draw);
  };
  const onKey = (e) => {
    const down = e.type === 'keydown';
    if (e.code === 'F11' || (e.code === 'Enter' && e.altKey)) {
      e.preventDefault();
      if (down && !e.repeat) toggleFullscreen();
      return;
    }
    const code = ScanCodes[e.code];
    if (!code) return;
    e.preventDefault();
    if (e.repeat) return;
    keys.push(down ? code : code + 128);
  };
  const page = {
    showScreen(open) {
      canvas.style.display = open ? 'block' : 'none';
    },
    showFrame(ptr) {
      image.data.set(module.HEAPU8.subarray(ptr, ptr + 320 * 200 * 4));
      fresh = true;
      ++stats.presents;
    },
    takeKey() { return keys.length ? keys.shift() : -1; },
    audioAvailable() { return audio !== null; },
    audioStart() { if (audio) audio.node.port.postMessage({ start: true }); },
    audioStop() { if (audio) audio.node.port.postMessage({ stop: true }); },
    audioPlayed() { return stats.played; },
    audioPost(ptr, frames) {
      if (!audio) return;
      const samples = module.HEAP16.slice(ptr >> 1, (ptr >> 1) + frames * 2);
      audio.node.port.postMessage({ samples }, [samples.buffer]);
      stats.posted += frames;
    },
    // Resumes the module at the time: on a timer until 2 ms before it (timers
    // set from timers are held 4 ms and more), then on messages to the page.
    wakeAt(ms, wake) {
      const spin = () => {
        if (performance.now() >= ms) wake();
        else waker.port2.postMessage(0);
      };
      waker.port1.onmessage = spin;
      const left = ms - performance.now();
      if (left > 2) setTimeout(spin, left - 2);
      else spin();
    },
    writeText(text) { closing += text.replace(/\r\n/g, '\n'); },
    ended(status) {
      stats.ended = status;
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('keyup', onKey);
      canvas.style.display = 'none';
      const box = el('closing');
      box.textContent = closing.replace(/\s+$/, '');
      const why = whyLine(closing, results);
      if (why) {
        const line = document.createElement('div');
        line.className = 'why';
        line.textContent = why;
        box.appendChild(line);
      }
      box.style.display = 'flex';
      if (choice.headless || choice.report) {
        try { el('report').textContent = module.FS.readFile(ReportFile, { encoding: 'utf8' }); } catch (e) {}
      }
      if (audio) setTimeout(() => audio.context.close().catch(() => {}), 200);
      document.body.dataset.ended = String(status);
    },
  };
  window.addEventListener('keydown', onKey);
  window.addEventListener('keyup', onKey);
  el('start').style.display = 'none';
  module = await modulePromise;
  module.page = page;
  window.tarveModule = module;
  module.FS.mkdir('/data');
  for (const r of results) if (r.bytes) module.FS.writeFile(`/data/${r.name}`, r.bytes);
  requestAnimationFrame(draw);
  module.callMain(commandLine(choice));
}

// The first bytes of the headless run's mixed sound (after the wave header), as base64.
window.tarveMix = (from, count) => {
  const m = window.tarveModule;
  const bytes = m.FS.readFile(MixFile);
  const part = bytes.subarray(Math.min(bytes.length, from), Math.min(bytes.length, from + count));
  let s = '';
  for (let i = 0; i < part.length; i += 0x8000) s += String.fromCharCode.apply(null, part.subarray(i, i + 0x8000));
  return btoa(s);
};

async function main() {
  const address = parseAddress(location.hash);
  window.addEventListener('resize', fitCanvas);
  fitCanvas();
  el('full').addEventListener('click', toggleFullscreen);
  const select = el('part');
  PartNames.forEach((name, i) => {
    const o = document.createElement('option');
    o.value = String(i + 1);
    o.textContent = `${i + 1}. ${name}`;
    select.appendChild(o);
  });
  select.value = String(address.part);
  el('reduce-flashing').checked = address.reduceFlashing;
  if (!address.headless) el('start').style.display = 'flex';
  const modulePromise = TarveModule({ print: (t) => console.log(t), printErr: (t) => console.warn(t) });
  modulePromise.then((m) => {
    // The choices this build offers, from its --help text: the hook of the
    // reduced-flashing choice shows it once the program has the option.
    el('reduce-flashing-choice').hidden = !m.UTF8ToString(m._tarve_usage()).includes('--reduce-flashing');
  });
  const results = await loadData();
  const failed = results.some((r) => r.why);
  const choice = (sound) => ({ headless: false, sound, part: Number(select.value), report: address.report,
    reduceFlashing: !el('reduce-flashing-choice').hidden && el('reduce-flashing').checked });
  if (address.headless)
    return run({ headless: true, part: address.part, report: true, mix: address.mix }, results, modulePromise);
  // A missing or damaged file ends the program at once, as natively.
  await modulePromise;
  if (failed || address.nosound) return run(choice(false), results, modulePromise);
  el('with-sound').disabled = false;
  el('without-sound').disabled = false;
  const start = (sound) => {
    el('with-sound').disabled = el('without-sound').disabled = true;
    run(choice(sound), results, modulePromise);
  };
  el('with-sound').addEventListener('click', () => start(true), { once: true });
  el('without-sound').addEventListener('click', () => start(false), { once: true });
  el('with-sound').focus();
}

window.addEventListener('load', main);
