"""The web edition in headless Chromium, driven through the DevTools protocol:
the headless page's frame digests against tests/frame_digests.txt and its mix
against the native program's; the real-time page (start screen, sound through
the worklet, Escape, the 4:3 screen); a missing or damaged data file.

    python3 tests/web/test_web.py --site build-web/site --tarve build/tarve --data build
"""
import argparse
import base64
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
ARGS = None
WAV_HEADER = 44
BYTES_A_SECOND = 44100 * 4


def pinned_digests():
    table = {}
    with open(os.path.join(ROOT, 'tests', 'frame_digests.txt')) as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith('#'):
                row, digest = line.split()
                table[int(row)] = digest
    return table


def decode_png(data):
    """Width, height and rows of RGB(A) bytes of an 8-bit PNG (no interlace)."""
    assert data[:8] == b'\x89PNG\r\n\x1a\n'
    pos, idat, width, height, channels = 8, b'', 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour = struct.unpack('>IIBB', body[:10])
            assert depth == 8 and colour in (2, 6)
            channels = 3 if colour == 2 else 4
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, channels, rows


class Page(unittest.TestCase):
    """One browser and one server of the site for the class."""

    site = None

    @classmethod
    def setUpClass(cls):
        cls.server = cdp.Server(cls.site or ARGS.site)
        cls.browser = cdp.Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.close()

    def console(self):
        lines = []
        for e in self.browser.events:
            if e.get('method') == 'Runtime.exceptionThrown':
                lines.append('exception: %s' % e['params']['exceptionDetails'].get('text'))
            elif e.get('method') == 'Runtime.consoleAPICalled':
                lines.append(' '.join(str(a.get('value')) for a in e['params']['args']))
        return '\n'.join(lines)


class HeadlessPage(Page):
    def test_digests_and_mix_equal_the_native_program(self):
        b = self.browser
        b.goto(self.server.url + 'index.html#headless')
        text = b.wait_for("document.body.dataset.ended !== undefined && document.getElementById('report').textContent",
                          600)
        self.assertTrue(text, 'no report on the headless page\n' + self.console())
        report = json.loads(text)
        self.assertEqual(report['exit_status'], 0, report['exit_text'])
        digests = {p['row']: p['frame_digest'] for p in report['parts']}
        self.assertEqual(digests, pinned_digests())

        # The first seconds of the mix, byte for byte the native --wav.
        seconds = 10
        with tempfile.TemporaryDirectory() as tmp:
            wav = os.path.join(tmp, 'native.wav')
            subprocess.run([ARGS.tarve, '--headless', '--data', ARGS.data, '--wav', wav, '--escape-at',
                            str(seconds * 1000 + 100)], check=True, stdout=subprocess.DEVNULL)
            with open(wav, 'rb') as f:
                native = f.read()[WAV_HEADER:WAV_HEADER + seconds * BYTES_A_SECOND]
        self.assertEqual(len(native), seconds * BYTES_A_SECOND)
        self.assertTrue(any(native[i] for i in range(0, len(native), 97)), 'the native mix is silent')
        web = base64.b64decode(b.evaluate('tarveMix(%d, %d)' % (WAV_HEADER, len(native))))
        self.assertEqual(len(web), len(native))
        first = next((i for i in range(len(web)) if web[i] != native[i]), None)
        self.assertIsNone(first, 'the mixes differ from byte %s (%.3f s)' % (first, (first or 0) / BYTES_A_SECOND))


class RealTimePage(Page):
    def test_start_screen_sound_escape_and_screen(self):
        b = self.browser
        b.goto(self.server.url + 'index.html#part=7')
        self.assertTrue(b.wait_for("!document.getElementById('with-sound').disabled", 60), self.console())
        self.assertEqual(b.evaluate("document.getElementById('part').value"), '7')
        b.click('#with-sound')
        self.assertTrue(b.wait_for('tarveStats.presents > 0', 20), 'no frame shown\n' + self.console())
        start = json.loads(b.evaluate('JSON.stringify(tarveStats)'))
        t0 = time.monotonic()
        time.sleep(10)
        end = json.loads(b.evaluate('JSON.stringify(tarveStats)'))
        elapsed = time.monotonic() - t0
        self.assertIsNone(end['ended'], 'the show ended early\n' + self.console())
        # The bouncing balls show a frame every refresh: 70 a second.
        rate = (end['presents'] - start['presents']) / elapsed
        self.assertGreater(rate, 63, 'frames a second; the page: %s' % end)
        self.assertLess(rate, 72, 'frames a second; the page: %s' % end)
        # The worklet played the sound of the whole time, and never ran dry.
        played = (end['played'] - start['played']) / 44100
        audio = end['audioTime'] - start['audioTime']
        self.assertGreater(audio, 9, 'the audio context ran %.2f s' % audio)
        self.assertAlmostEqual(played, audio, delta=0.1)
        self.assertEqual(end['lacked'], 0, 'frames of sound the worklet lacked; the page: %s' % end)
        self.assertGreater(end['posted'], end['played'])

        with tempfile.TemporaryDirectory() as tmp:
            shot = os.path.join(tmp, 'page.png')
            b.screenshot(shot)
            if ARGS.shots:
                shutil.copy(shot, os.path.join(ARGS.shots, 'page-part-7.png'))
            with open(shot, 'rb') as f:
                width, height, channels, rows = decode_png(f.read())
        rect = b.evaluate("(() => { const r = document.getElementById('screen').getBoundingClientRect();"
                          " return [r.x, r.y, r.width, r.height, devicePixelRatio]; })()")
        x, y, w, h = rect[:4]  # CSS pixels; the screenshot has devicePixelRatio 1
        self.assertAlmostEqual(w / h, 4 / 3, delta=0.01)
        self.assertTrue(abs(w - width) <= 1 or abs(h - height) <= 1, 'the screen fills the window one way')
        lit_inside = lit_outside = 0
        for row in range(0, height, 4):
            for col in range(0, width, 4):
                px = rows[row][col * channels:col * channels + 3]
                inside = x + 2 <= col < x + w - 2 and y + 2 <= row < y + h - 2
                if max(px) > 24:
                    if inside:
                        lit_inside += 1
                    elif not (x - 2 <= col < x + w + 2 and y - 2 <= row < y + h + 2):
                        if row < height - 40 or col < width - 200:  # the full-screen button
                            lit_outside += 1
        self.assertGreater(lit_inside, 1000, 'the frame is on the screen')
        self.assertEqual(lit_outside, 0, 'the letterbox is black')

        b.key('Escape', 'Escape', 27)
        self.assertEqual(b.wait_for('document.body.dataset.ended', 10), '0', self.console())
        self.assertEqual(b.evaluate("document.getElementById('closing').innerText").strip(),
                         'TARVE by Mossy Gate\n\nMIDAS by Sahara Surfers')
        self.assertEqual(b.evaluate("getComputedStyle(document.getElementById('screen')).display"), 'none')


class RealTimeSound(Page):
    def test_the_worklet_plays_the_native_mix(self):
        """From the start of the show, what the worklet played is the native --wav, byte for byte."""
        seconds = 8  # what the worklet keeps
        with tempfile.TemporaryDirectory() as tmp:
            wav = os.path.join(tmp, 'native.wav')
            subprocess.run([ARGS.tarve, '--headless', '--data', ARGS.data, '--wav', wav, '--escape-at',
                            str(seconds * 1000 + 1000)], check=True, stdout=subprocess.DEVNULL)
            with open(wav, 'rb') as f:
                native = f.read()[WAV_HEADER:]
        b = self.browser
        b.goto(self.server.url + 'index.html')
        self.assertTrue(b.wait_for("!document.getElementById('with-sound').disabled", 60), self.console())
        b.click('#with-sound')
        self.assertTrue(b.wait_for('tarveStats.played >= %d' % (seconds * 44100), seconds + 20), self.console())
        played = base64.b64decode(b.evaluate('tarvePlayed()', await_promise=True))
        self.assertEqual(len(played), seconds * BYTES_A_SECOND)
        # The worklet's stream begins where the sound opens; the native file
        # holds silence before that.
        first = next(i for i in range(0, len(played), 4) if played[i:i + 4] != bytes(4))
        at = native.find(played[first:first + 4096])
        self.assertGreaterEqual(at, 0, 'the first sound played is not in the native mix')
        start = at - first
        self.assertGreaterEqual(start, 0)
        self.assertEqual(played, native[start:start + len(played)])


class StartChoices(Page):
    """The address and the start screen's choices become the program's own options."""

    CASES = [
        ('#part=7', True, ['--data', '/data', '--sound', 'default', '--part', '7']),
        ('#nosound', False, ['--data', '/data', '--sound', 'none']),
        ('#part=12&nosound&report', False, ['--data', '/data', '--sound', 'none', '--report', '/report.json',
                                            '--part', '12']),
        ('#part=14', True, ['--data', '/data', '--sound', 'default']),
        ('#reduce-flashing', True, ['--data', '/data', '--sound', 'default', '--reduce-flashing']),
        ('#headless', False, ['--data', '/data', '--headless', '--report', '/report.json', '--digest', '--wav',
                              '/mix.wav']),
        ('#headless&nomix', False, ['--data', '/data', '--headless', '--report', '/report.json', '--digest']),
    ]

    def test_address_to_command_line(self):
        b = self.browser
        b.goto(self.server.url + 'index.html')
        self.assertTrue(b.wait_for("!document.getElementById('with-sound').disabled", 60), self.console())
        for address, sound, expected in self.CASES:
            with self.subTest(address=address):
                args = b.evaluate('(() => { const a = parseAddress(%s); return commandLine({ ...a, sound: %s }); })()'
                                  % (json.dumps(address), json.dumps(sound)))
                self.assertEqual(args, expected)
        # The reduced-flashing choice is offered exactly when the program has the option.
        offered = b.evaluate("!document.getElementById('reduce-flashing-choice').hidden")
        has = b.evaluate("(async () => { const m = await TarveModule({ print() {}, printErr() {} });"
                         " return m.UTF8ToString(m._tarve_usage()).includes('--reduce-flashing'); })()", await_promise=True)
        self.assertIsInstance(has, bool)
        self.assertEqual(offered, has)


class BadData(unittest.TestCase):
    """A data file missing or damaged: the program's failure text and one line why."""

    CASES = [
        ('TARVE.DAT', 'remove', 'Error in file TARVE.DAT', 'TARVE.DAT was not found'),
        ('TARVE.MOD', 'remove', 'Error in file TARVE.MOD', 'TARVE.MOD was not found'),
        ('TARVE.DAT', 'cut', 'Error in file TARVE.SPR', 'TARVE.DAT (1000 bytes): the archive is cut short'),
        ('TARVE.MOD', 'cut', 'Error in file TARVE.MOD', "TARVE.MOD (1000 bytes) is not the demo's data"),
    ]

    def test_failure_text(self):
        for name, how, text, why in self.CASES:
            with self.subTest(file=name, how=how), tempfile.TemporaryDirectory() as tmp:
                for f in os.listdir(ARGS.site):
                    if f != name:
                        os.symlink(os.path.abspath(os.path.join(ARGS.site, f)), os.path.join(tmp, f))
                if how == 'cut':
                    with open(os.path.join(ARGS.site, name), 'rb') as src, open(os.path.join(tmp, name), 'wb') as dst:
                        dst.write(src.read(1000))
                server = cdp.Server(tmp)
                browser = cdp.Browser()
                try:
                    browser.goto(server.url + 'index.html')
                    # A file that arrives whole starts the show from the start screen.
                    state = browser.wait_for("document.body.dataset.ended || "
                                             "(!document.getElementById('without-sound').disabled && 'start')", 60)
                    if state == 'start':
                        browser.click('#without-sound')
                    status = browser.wait_for('document.body.dataset.ended', 60)
                    closing = browser.evaluate("document.getElementById('closing').innerText")
                finally:
                    browser.close()
                    server.close()
                self.assertEqual(status, '1')
                lines = closing.strip().split('\n')
                self.assertEqual(lines[0], text)
                self.assertEqual(len(lines), 2, closing)
                self.assertIn(why, lines[1])


def main():
    global ARGS
    p = argparse.ArgumentParser()
    p.add_argument('--site', required=True)
    p.add_argument('--tarve', required=True)
    p.add_argument('--data', required=True)
    p.add_argument('--shots', help='keep the screenshot here')
    ARGS, rest = p.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == '__main__':
    main()
