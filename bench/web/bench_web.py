"""The web edition's speed (a measurement, not a test):
 - per part, the mean and dearest frame of the headless page in Chromium
   against the native headless program, taking turns, several rounds;
 - the refreshes the real-time page misses, with sound, with the processor
   slowed by DevTools (Emulation.setCPUThrottlingRate 2 and 4), whole show;
 - the page's size: each file gzipped as a server sends it, and unpacked.

    python3 bench/web/bench_web.py --site build-web/site --tarve build/tarve --data build [--rounds 3] [--throttle 2,4]
"""
import argparse
import gzip
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tests', 'web'))
import cdp  # noqa: E402

NAMES = ['title logos', 'logo zoom and spinning disc', 'refracted picture', 'radial texture tunnel',
         'pulsing texture and flashing words', 'cave and rocks', 'bouncing balls', 'tunnel', 'switching effects',
         'spikes over the floor and credit wall', 'ring and rock with circling thumbnail',
         'donut swarm and thumbnail cross', 'greetings in the zoom trail']


def native_report(args):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, 'r.json')
        subprocess.run([args.tarve, '--headless', '--data', args.data, '--report', path], check=True,
                       stdout=subprocess.DEVNULL)
        with open(path) as f:
            return json.load(f)


CHROMIUM_ARGS = []


def page_report(server, address, throttle=1, click=None, timeout=900):
    browser = cdp.Browser(CHROMIUM_ARGS)
    try:
        if throttle != 1:
            browser.call('Emulation.setCPUThrottlingRate', rate=throttle)
        browser.goto(server.url + 'index.html' + address)
        if click:
            if not browser.wait_for("!document.getElementById('%s').disabled" % click, 60):
                raise RuntimeError('no start screen')
            browser.click('#' + click)
        text = browser.wait_for("document.body.dataset.ended !== undefined && "
                                "document.getElementById('report').textContent", timeout, poll=1)
        if not text:
            raise RuntimeError('no report from %s' % address)
        stats = json.loads(browser.evaluate('JSON.stringify(tarveStats)'))
        return json.loads(text), stats
    finally:
        browser.close()


def frame_times(args, server):
    native, web = [], []
    for r in range(args.rounds):
        native.append(native_report(args))
        web.append(page_report(server, '#headless&nomix')[0])
        print('round %d: native %.1f s of show, web done' % (r + 1, native[-1]['virtual_ms'] / 1000), file=sys.stderr)
    print('\nPer part, headless, %d rounds taking turns, median (us):' % args.rounds)
    print('| part | native mean | web mean | ratio | native dearest | web dearest | ratio |')
    print('|---|---|---|---|---|---|---|')
    worst_ratio = 0
    for row in range(13):
        def med(reports, key):
            return statistics.median(p[key] for rep in reports for p in rep['parts'] if p['row'] == row)
        nm, wm = med(native, 'mean_frame_us'), med(web, 'mean_frame_us')
        nw, ww = med(native, 'worst_frame_us'), med(web, 'worst_frame_us')
        worst_ratio = max(worst_ratio, ww / max(nw, 1))
        print('| %d %s | %d | %d | %.2f | %d | %d | %.2f |' % (row + 1, NAMES[row], nm, wm, wm / max(nm, 1), nw, ww,
                                                               ww / max(nw, 1)))
    print('dearest frame, web over native, the highest of the parts: %.2f' % worst_ratio)


def misses(args, server):
    for rate in args.throttle:
        report, stats = page_report(server, '#report', throttle=rate, click='with-sound')
        print('\nReal-time page with sound, processor slowed %gx: %d frames shown, worklet lacked %d frames' %
              (rate, stats['presents'], stats['lacked']))
        print('| part | refreshes | missed | share |')
        print('|---|---|---|---|')
        for p in report['parts']:
            share = 100.0 * p['missed_refreshes'] / max(p['refreshes'], 1)
            print('| %d %s | %d | %d | %.2f %% |' % (p['row'] + 1, NAMES[p['row']], p['refreshes'],
                                                    p['missed_refreshes'], share))


def sizes(args):
    print('\nPage size:')
    total_raw = total_gz = 0
    for name in sorted(os.listdir(args.site)):
        with open(os.path.join(args.site, name), 'rb') as f:
            data = f.read()
        gz = len(gzip.compress(data, compresslevel=6))
        total_raw += len(data)
        total_gz += gz
        print('  %-16s %9d bytes, %9d gzipped' % (name, len(data), gz))
    print('  %-16s %9d bytes, %9d gzipped' % ('all', total_raw, total_gz))


def main():
    p = argparse.ArgumentParser()
    p.add_argument('--site', required=True)
    p.add_argument('--tarve', required=True)
    p.add_argument('--data', required=True)
    p.add_argument('--rounds', type=int, default=3)
    p.add_argument('--throttle', default='2,4')
    p.add_argument('--skip', default='', help='frames, misses or sizes, comma-separated')
    p.add_argument('--chromium-arg', action='append', default=[], help='an extra argument of Chromium')
    args = p.parse_args()
    CHROMIUM_ARGS.extend(args.chromium_arg)
    args.throttle = [float(x) for x in args.throttle.split(',') if x]
    skip = set(args.skip.split(','))
    server = cdp.Server(args.site)
    try:
        if 'sizes' not in skip:
            sizes(args)
        if 'frames' not in skip:
            frame_times(args, server)
        if 'misses' not in skip:
            misses(args, server)
    finally:
        server.close()


if __name__ == '__main__':
    main()
