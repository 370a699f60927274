// The audio worklet of the page: plays the interleaved 16-bit stereo frames
// the module posts, in order, and tells the page how many it has played and
// how many it lacked (frames of silence played while the show's sound ran
// dry), every few blocks of 128 frames. It plays from the host's start
// message on (what is posted before waits for it).
class TarveAudio extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];
    this.offset = 0;     // frames of chunks[0] already played
    this.played = 0;
    this.lacked = 0;
    this.playing = false;
    this.blocks = 0;
    // The first seconds played, kept for a comparison with the native mix.
    this.kept = new Int16Array(2 * 44100 * 8);
    this.keptFrames = 0;
    this.port.onmessage = (e) => {
      if (e.data.samples) {
        this.chunks.push(e.data.samples);
      } else if (e.data.dump) {
        this.port.postMessage({ kept: this.kept.slice(0, this.keptFrames * 2) });
      } else if (e.data.start) {
        this.playing = true;
      } else if (e.data.stop) {
        this.chunks = [];
        this.offset = 0;
        this.playing = false;
      }
    };
  }
  process(inputs, outputs) {
    const out = outputs[0];
    const left = out[0], right = out[1] || out[0];
    const n = left.length;
    let i = 0;
    while (this.playing && i < n && this.chunks.length > 0) {
      const c = this.chunks[0];
      const frames = c.length >> 1;
      const take = Math.min(n - i, frames - this.offset);
      const keep = Math.min(take, (this.kept.length >> 1) - this.keptFrames);
      if (keep > 0) {
        this.kept.set(c.subarray(this.offset * 2, (this.offset + keep) * 2), this.keptFrames * 2);
        this.keptFrames += keep;
      }
      for (let k = 0; k < take; ++k) {
        const s = (this.offset + k) * 2;
        left[i + k] = c[s] / 32768;
        right[i + k] = c[s + 1] / 32768;
      }
      i += take;
      this.offset += take;
      this.played += take;
      if (this.offset >= frames) {
        this.chunks.shift();
        this.offset = 0;
      }
    }
    if (i < n) {
      left.fill(0, i);
      if (right !== left) right.fill(0, i);
      if (this.playing) this.lacked += n - i;
    }
    if (++this.blocks % 4 === 0) this.port.postMessage({ played: this.played, lacked: this.lacked, time: currentTime });
    return true;
  }
}
registerProcessor('tarve-audio', TarveAudio);
