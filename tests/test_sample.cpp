// The sound sample entry: the name rule, the 40-byte header, the 16-bit
// rate and length, and what the effect channel then plays.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "control/setup_menu.h"
#include "control/sound.h"
#include "data/memory.h"
#include "control/sample.h"
#include "platform/headless/headless_host.h"
#include "support/archive_fixture.h"

namespace {

// A wave file as a tool writes it: RIFF header, format chunk, then a data
// chunk whose 4-byte length sits at offsets 40 to 43.
std::vector<uint8_t> WaveFile(uint32_t rate, const std::vector<uint8_t>& samples, const char* magic = "RIFF") {
  // Samples are 8-bit mono, so the byte rate equals the sample rate and a frame is one byte.
  // Header bytes not set below stay zero. Another magic changes the first four bytes and nothing
  // else.
  std::vector<uint8_t> w(44, 0);
  auto put32 = [&](std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) w[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  std::memcpy(w.data(), magic, 4);
  // The RIFF size counts what follows its own first 8 bytes: 44 + n - 8 = 36 + n.
  put32(4, static_cast<uint32_t>(36 + samples.size()));
  std::memcpy(w.data() + 8, "WAVEfmt ", 8);
  put32(16, 16);
  w[20] = 1;
  w[22] = 1;
  put32(24, rate);
  put32(28, rate);
  w[32] = 1;
  w[34] = 8;
  std::memcpy(w.data() + 36, "data", 4);
  put32(40, static_cast<uint32_t>(samples.size()));
  w.resize(44 + samples.size());
  // An empty vector may return a null pointer, which memcpy must not get even for 0 bytes.
  if (!samples.empty()) std::memcpy(w.data() + 44, samples.data(), samples.size());
  return w;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> v, std::size_t size) {
  v.resize(size);
  return v;
}

// Keeps the first two bytes of each 4-byte stereo frame after the 44-byte header. An incomplete
// last frame is dropped, and a file that cannot be opened gives an empty vector, which the frame
// count check then reports.
std::vector<int16_t> LeftChannel(const std::string& wav) {
  std::ifstream f(wav, std::ios::binary);
  std::vector<char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<int16_t> left;
  for (std::size_t at = 44; at + 4 <= b.size(); at += 4) {
    int16_t v;
    std::memcpy(&v, b.data() + at, 2);
    left.push_back(v);
  }
  return left;
}

}  // namespace

TEST(Sample, LoadsAndPlaysAsTheHeaderSays) {
  const std::vector<uint8_t> tone(300, 200);
  std::vector<uint8_t> huge(65536 + 10 - 4, 60);  // with the 4 length bytes: 65546 bytes after the header
  struct Case {
    const char* what;
    const char* entry;   // stored name
    std::vector<uint8_t> data;
    const char* asked;   // name passed to LoadSample
    bool loads;
    uint16_t rate;
    // The 4 length bytes are played too, so 300 samples give 304 frames. A rate of 70000 keeps its
    // low 16 bits, 70000 - 65536 = 4464, which stretches the sound to 304 * 44100 / 4464 = 3003
    // frames. A length of 65546 becomes 10.
    uint32_t playedFrames;  // at the output rate, 0 for nothing
  };
  const Case cases[] = {
      {"plain name", "REBOTE.WAV", WaveFile(44100, tone), "REBOTE", true, 44100, 304},
      {"name with the extension", "REBOTE.WAV", WaveFile(44100, tone), "REBOTE.WAV", true, 44100, 304},
      {"lower-case extension", "REBOTE.WAV", WaveFile(44100, tone), "rebote.wav", false, 0, 0},
      {"missing entry", "OTHER.WAV", WaveFile(44100, tone), "REBOTE", false, 0, 0},
      {"not RIFF", "REBOTE.WAV", WaveFile(44100, tone, "RIFX"), "REBOTE", false, 0, 0},
      {"header only", "REBOTE.WAV", Cut(WaveFile(22050, {}), 40),
       "REBOTE", true, 22050, 0},
      {"shorter than the header", "REBOTE.WAV", Cut(WaveFile(22050, {}), 30),
       "REBOTE", false, 0, 0},
      {"rate above 16 bits", "REBOTE.WAV", WaveFile(70000, tone), "REBOTE", true, 4464, 304 * 44100 / 4464},
      {"length above 16 bits", "REBOTE.WAV", WaveFile(44100, huge), "REBOTE", true, 44100, 10},
  };
  TempDir dir;
  for (const Case& c : cases) {
    TempArchive archive({{c.entry, c.data}, {"OTHER.IMG", std::vector<uint8_t>(100, 1)}});
    ASSERT_TRUE(archive.open()) << c.what;
    const std::string wav = dir.path() + "/out.wav";
    HeadlessSettings settings;
    settings.recording.wavFile = wav;
    {
      HeadlessHost host(settings);
      std::string error;
      ASSERT_TRUE(host.StartRecording(error)) << error;
      SetHost(&host);
      PreselectSound(SoundSetup::Device);
      ASSERT_TRUE(InitSound(SoundChannels));
      // Counted after InitSound, so the comparison below sees the effect of LoadSample alone.
      const uint32_t blocks = BlocksInUse();
      SoundSample s;
      EXPECT_EQ(LoadSample(c.asked, s), c.loads) << c.what;
      EXPECT_EQ(BlocksInUse(), blocks) << c.what;
      if (c.loads) {
        EXPECT_EQ(s.rate, c.rate) << c.what;
        EXPECT_EQ(s.channel, 14) << c.what;
        EXPECT_EQ(s.volume, 63) << c.what;
        EXPECT_EQ(s.panning, 0) << c.what;
        PlaySample(s);
      }
      // 20000 frames hold the longest case, about 3003 frames, with silence after it.
      host.Advance(20000 * HeadlessHost::UnitsPerAudioFrame);
      if (c.loads) FreeSample(s);
      CloseSound();
      // The host dies at the end of this block, so the global pointer to it must be cleared first.
      SetHost(nullptr);
      PreselectSound(SoundSetup::Ask);
    }
    const std::vector<int16_t> left = LeftChannel(wav);
    ASSERT_EQ(left.size(), 20000u) << c.what;
    // Ends as one past the last non-zero frame, so silence gives 0.
    uint32_t last = 0;
    for (uint32_t f = 0; f < left.size(); f++)
      if (left[f] != 0) last = f + 1;
    EXPECT_NEAR(last, c.playedFrames, 1) << c.what;
    // The data chunk's length bytes come first: 300 is 2C 01 00 00.
    if (c.loads && c.rate == 44100 && c.playedFrames == 304) {
      // A byte is centred on 128 and scaled by the volume: 0x2C is 44 and gives (44 - 128) * 63 =
      // -5292, while 200 gives 4536.
      const int expected[5] = {0x2C, 0x01, 0x00, 0x00, 200};
      for (int i = 0; i < 5; i++) EXPECT_EQ(left[i], (expected[i] - 128) * 63) << c.what << " " << i;
    }
  }
}
