// Module rendering through libxmp (see module_render.h).
#include "module_render.h"

#include <xmp.h>

#include "control/music_mix.h"

namespace modgen {

// Returns a Rendering with loaded still false when libxmp cannot read the bytes. If only the
// player fails to start, loaded is true and samples stays empty.
Rendering RenderModule(const std::vector<uint8_t>& module, int rate, int maxSeconds) {
  Rendering r;
  r.rate = rate;
  xmp_context ctx = xmp_create_context();
  if (xmp_load_module_from_memory(ctx, module.data(), static_cast<long>(module.size())) != 0) {
    xmp_free_context(ctx);
    return r;
  }
  r.loaded = true;
  xmp_module_info info;
  xmp_get_module_info(ctx, &info);
  r.channels = info.mod->chn;
  if (xmp_start_player(ctx, rate, 0) == 0) {
    xmp_set_player(ctx, XMP_PLAYER_MIX, MusicStereoSeparation);
    // The limit counts single values, two per stereo frame: 44100 Hz for 600 s gives 52,920,000.
    // It is tested before a block is added, so the result may pass it by part of a block.
    const std::size_t limit = static_cast<std::size_t>(rate) * maxSeconds * 2;
    xmp_frame_info fi;
    while (xmp_play_frame(ctx) == 0) {
      xmp_get_frame_info(ctx, &fi);
      // The loop count rises once the song has started over, so leaving before the copy keeps the
      // repeat out.
      if (fi.loop_count > 0 || r.samples.size() >= limit) break;
      const int16_t* p = static_cast<const int16_t*>(fi.buffer);
      // buffer_size is in bytes; half of it is the number of 16-bit values.
      r.samples.insert(r.samples.end(), p, p + fi.buffer_size / 2);
    }
    xmp_end_player(ctx);
  }
  xmp_release_module(ctx);
  xmp_free_context(ctx);
  return r;
}

std::vector<uint8_t> WaveFile(const Rendering& r) {
  std::vector<uint8_t> out;
  auto u32 = [&out](uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&out](uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto tag = [&out](const char* text) {
    for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(text[i]));
  };
  const uint32_t bytes = static_cast<uint32_t>(r.samples.size() * 2);
  out.reserve(44 + bytes);
  tag("RIFF");
  // The RIFF size leaves out its own 8 leading bytes: 44 - 8 = 36, plus the data.
  u32(36 + bytes);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);
  u16(2);
  u32(static_cast<uint32_t>(r.rate));
  u32(static_cast<uint32_t>(r.rate) * 4);
  u16(4);
  u16(16);
  tag("data");
  u32(bytes);
  for (int16_t s : r.samples) u16(static_cast<uint16_t>(s));
  return out;
}

}  // namespace modgen
