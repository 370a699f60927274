// modwav IN.MOD OUT.WAV: plays a module once through with the module player
// and writes what it hears (44100 Hz, 16-bit stereo), for listening checks.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "module_render.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: modwav IN.MOD OUT.WAV\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<uint8_t> module((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const modgen::Rendering r = modgen::RenderModule(module, 44100, 600);
  if (!r.loaded) {
    std::fprintf(stderr, "modwav: %s is not a module the player reads\n", argv[1]);
    return 1;
  }
  const std::vector<uint8_t> wave = modgen::WaveFile(r);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(wave.data()), static_cast<std::streamsize>(wave.size()));
  if (!out) {
    std::fprintf(stderr, "modwav: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("modwav: %d channels, %.2f s written to %s\n", r.channels,
              static_cast<double>(r.samples.size() / 2) / r.rate, argv[2]);
  return 0;
}
