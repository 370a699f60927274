// The sound and video outputs: the wave file, the headless host's sound
// from time 0, and the video maker with and without ffmpeg.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <algorithm>

#include "platform/early_end.h"
#include "platform/headless/headless_host.h"
#include "platform/outputs/png_queue.h"
#include "platform/outputs/png_writer.h"
#include "platform/outputs/video_frames.h"
#include "platform/outputs/video_pipe.h"
#include "platform/outputs/wav_writer.h"
#include "support/archive_fixture.h"
#include "support/child_process.h"

namespace {

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

uint32_t Le32(const std::vector<uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}
uint16_t Le16(const std::vector<uint8_t>& b, std::size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

void Tick() {}
void Sound(int16_t* stereo, int frames) {
  for (int f = 0; f < frames; f++) {
    stereo[2 * f] = 1000;
    stereo[2 * f + 1] = -1000;
  }
}

}  // namespace

TEST(WavWriter, HeaderDescribesTheData) {
  TempDir dir;
  const std::string path = dir.path() + "/a.wav";
  const struct {
    uint32_t rate;
    uint16_t channels;
    std::vector<uint32_t> writes;  // frames per write
  } cases[] = {{44100, 2, {441, 1, 0, 1000}}, {22050, 1, {7}}, {44100, 2, {}}};
  for (const auto& c : cases) {
    WavWriter w;
    ASSERT_TRUE(w.Open(path, c.rate, c.channels));
    std::vector<int16_t> all;
    int16_t next = -300;
    for (uint32_t frames : c.writes) {
      std::vector<int16_t> chunk(frames * c.channels);
      for (int16_t& v : chunk) v = next += 7;
      w.Write(chunk.data(), frames);
      all.insert(all.end(), chunk.begin(), chunk.end());
    }
    ASSERT_TRUE(w.Close());
    const std::vector<uint8_t> b = ReadBytes(path);
    const uint32_t dataBytes = static_cast<uint32_t>(all.size() * 2);
    ASSERT_EQ(b.size(), 44u + dataBytes);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(Le32(b, 4), 36 + dataBytes);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Le32(b, 16), 16u);
    EXPECT_EQ(Le16(b, 20), 1);
    EXPECT_EQ(Le16(b, 22), c.channels);
    EXPECT_EQ(Le32(b, 24), c.rate);
    EXPECT_EQ(Le32(b, 28), c.rate * c.channels * 2);
    EXPECT_EQ(Le16(b, 32), c.channels * 2);
    EXPECT_EQ(Le16(b, 34), 16);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(Le32(b, 40), dataBytes);
    if (dataBytes > 0) {
      EXPECT_EQ(std::memcmp(b.data() + 44, all.data(), dataBytes), 0);
    }
  }
  WavWriter w;
  EXPECT_FALSE(w.Open(dir.path() + "/no/such/folder/a.wav", 44100, 2));
}

// The recordings start at the host's time 0: silence until the sound is
// opened and whenever there is none, then exactly what the sound renders.
TEST(HeadlessRecording, SoundLinesUpWithTheClock) {
  TempDir dir;
  HeadlessSettings s;
  s.recording.recordDir = dir.path() + "/frames";
  s.recording.wavFile = dir.path() + "/sound.wav";
  {
    HeadlessHost host(s);
    std::string error;
    ASSERT_TRUE(host.StartRecording(error)) << error;
    host.Advance(100 * HeadlessHost::UnitsPerAudioFrame);  // nothing open
    host.StartTicks(Tick);
    host.Advance(441 * HeadlessHost::UnitsPerAudioFrame);  // ticks only
    host.StopTicks();
    host.OpenAudio(Sound);
    host.SleepMs(10);
    host.CloseAudio();
    host.WaitRefresh();
  }
  const uint64_t total = (HeadlessHost::UnitsPerRefresh * 2) / HeadlessHost::UnitsPerAudioFrame;  // time 1/70 s rounded up to refresh 2
  for (const std::string& path : {dir.path() + "/frames/audio.wav", dir.path() + "/sound.wav"}) {
    const std::vector<uint8_t> b = ReadBytes(path);
    ASSERT_EQ(b.size(), 44 + 4 * total) << path;
    auto left = [&](std::size_t f) {
      int16_t v;
      std::memcpy(&v, b.data() + 44 + 4 * f, 2);
      return v;
    };
    for (std::size_t f = 0; f < total; f++) {
      const bool heard = f >= 541 && f < 541 + 441;
      ASSERT_EQ(left(f), heard ? 1000 : 0) << path << " frame " << f;
    }
  }
}

TEST(VideoPipe, MissingFfmpegIsAClearError) {
  TempDir dir;
  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath != nullptr ? oldPath : "";
  setenv("PATH", dir.path().c_str(), 1);  // a folder without ffmpeg
  EXPECT_FALSE(VideoPipe::FfmpegInstalled());
  VideoPipe v;
  std::string error;
  EXPECT_FALSE(v.Open(dir.path() + "/show.mp4", error));
  EXPECT_NE(error.find("ffmpeg"), std::string::npos) << error;
  EXPECT_FALSE(v.IsOpen());

  HeadlessSettings s;
  s.recording.videoFile = dir.path() + "/show.mp4";
  HeadlessHost host(s);
  std::string hostError;
  EXPECT_FALSE(host.StartRecording(hostError));
  EXPECT_EQ(hostError, error);
  setenv("PATH", saved.c_str(), 1);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // nothing left behind
}

// One second of the headless host as a video: a real file, and the passing
// files gone. Needs ffmpeg, which the build machine may not have.
TEST(VideoPipe, MakesAVideoWithFfmpeg) {
  if (!VideoPipe::FfmpegInstalled()) GTEST_SKIP() << "ffmpeg is not installed";
  TempDir dir;
  HeadlessSettings s;
  s.recording.videoFile = dir.path() + "/show.mkv";
  {
    HeadlessHost host(s);
    std::string error;
    ASSERT_TRUE(host.StartRecording(error)) << error;
    host.OpenAudio(Sound);
    uint8_t pixels[64000], palette[768] = {};
    palette[3] = 63;
    for (int frame = 0; frame < RefreshRate; frame++) {
      for (int i = 0; i < 64000; i++) pixels[i] = (i % 320 + frame) % 64 < 32;
      host.Present(pixels, palette);
      host.WaitRefresh();
    }
  }
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
  ASSERT_EQ(names, std::vector<std::string>{"show.mkv"});
  EXPECT_GT(std::filesystem::file_size(dir.path() + "/show.mkv"), 1000u);
}

namespace {

std::vector<uint8_t> calls;
void RecordKeyCall(uint8_t code) { calls.push_back(code); }

// PATH set to a folder of its own for the life of the object.
class PathTo {
 public:
  explicit PathTo(const std::string& dir) : saved_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    setenv("PATH", (dir + ":" + saved_).c_str(), 1);
  }
  ~PathTo() { setenv("PATH", saved_.c_str(), 1); }

 private:
  std::string saved_;
};

bool WritePngForTest(const std::string& path, const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& palette) {
  return WriteIndexedPng(path, pixels.data(), 320, 200, palette.data());
}

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// An ffmpeg that stops taking the picture, one that ends at once, one that
// never ends after its input did: each time the wait is bounded, the video
// is given up with one message, its files are removed, and the host holds
// Escape so the show ends through its normal end.
TEST(VideoPipe, AStuckOrDeadFfmpegEndsTheShowWithoutLeavingFiles) {
  struct Case {
    const char* what;
    const char* script;
    const char* message;
  } cases[] = {
      {"reads nothing and never ends", "exec sleep 30", "ffmpeg took no picture for 0.3 s"},
      {"ends at once", "exit 1", "ffmpeg stopped before the show's end"},
      {"never ends after its input", "cat > /dev/null; exec sleep 30", "ffmpeg could not encode"},
      // Its own lines are not passed on: the last one is the cause given.
      {"says seven lines and ends",
       "for n in 1 2 3 4 5 6; do echo \"[libx264] line $n\" >&2; done; echo 'Unknown encoder libx264' >&2; exit 1",
       "ffmpeg stopped before the show's end; the video "},
  };
  VideoPipe::SetWaitLimits(300, 300);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tools, out;
    WriteFakeFfmpeg(tools.path(), c.script);
    PathTo path(tools.path());
    ResetEarlyEnd();
    testing::internal::CaptureStderr();
    {
      HeadlessSettings s;
      s.recording.videoFile = out.path() + "/show.mp4";
      HeadlessHost host(s);
      std::string error;
      ASSERT_TRUE(host.StartRecording(error)) << error;
      calls.clear();
      host.SetKeyHandler(RecordKeyCall);
      host.OpenAudio(Sound);
      uint8_t pixels[64000] = {}, palette[768] = {};
      // Two seconds of show, unless the host asks for the end before.
      for (int frame = 0; frame < 2 * RefreshRate && calls.empty(); frame++) {
        host.Present(pixels, palette);
        host.WaitRefresh();
      }
      // Given up during the show: its files are gone at once.
      if (!calls.empty()) {
        EXPECT_EQ(Names(out.path()), std::vector<std::string>{});
      }
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(OutputFailed());
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "said once: " << said;
    if (std::string(c.what) == "says seven lines and ends") {
      EXPECT_NE(said.find("(ffmpeg: Unknown encoder libx264)"), std::string::npos) << said;
    }
    if (std::string(c.what) != "never ends after its input") {
      EXPECT_FALSE(calls.empty()) << "the show is asked to end";
    }
    EXPECT_EQ(Names(out.path()), std::vector<std::string>{});
  }
  VideoPipe::SetWaitLimits(20000, 120000);
  ResetEarlyEnd();
}

// Names that ffmpeg would take for an option ("-x.mp4") or a protocol
// ("a:b.mp4") reach it as files, and the video appears under its own name.
TEST(VideoPipe, GivesFfmpegEveryNameAsAFile) {
  TempDir tools, out;
  const std::string log = tools.path() + "/args";
  WriteFakeFfmpeg(tools.path(),
                  "for a; do last=$a; echo \"$a\" >> " + log + "; done\n"
                  "out=${last#file:}\n"
                  "case \" $* \" in *' pipe:0 '*) cat > /dev/null ;; esac\n"
                  "printf 'made by ffmpeg' > \"$out\"");
  PathTo path(tools.path());
  const std::string here = std::filesystem::current_path().string();
  std::filesystem::current_path(out.path());
  for (const std::string name : {"-x.mp4", "a:b.mp4"}) {
    SCOPED_TRACE(name);
    std::filesystem::remove(log);
    VideoPipe v;
    std::string error;
    ASSERT_TRUE(v.Open(name, error)) << error;
    uint8_t pixels[64000] = {}, palette[768] = {};
    int16_t sound[2 * 100] = {};
    ASSERT_TRUE(v.Frame(pixels, palette));
    ASSERT_TRUE(v.Audio(sound, 100));
    ASSERT_TRUE(v.Close(error)) << error;
    EXPECT_EQ(ReadFileText(name), "made by ffmpeg");
    // Every argument that names a file of ours is a file: name.
    std::istringstream args(ReadFileText(log));
    int files = 0;
    for (std::string a; std::getline(args, a);) {
      if (a.find(name) == std::string::npos) continue;
      EXPECT_EQ(a.rfind("file:", 0), 0u) << a;
      ++files;
    }
    EXPECT_EQ(files, 5);  // the two encoders' outputs; the muxer's two inputs and its output
  }
  EXPECT_EQ(Names(out.path()), (std::vector<std::string>{"-x.mp4", "a:b.mp4"}));
  std::filesystem::current_path(here);
}

namespace {

// A frame of its own for each number: pixels and palette both differ.
void MakeFrame(int n, std::vector<uint8_t>& pixels, std::vector<uint8_t>& palette) {
  pixels.resize(64000);
  palette.resize(768);
  for (int i = 0; i < 64000; ++i) pixels[i] = static_cast<uint8_t>((i / 320 * (n + 1) + i % 320 + n * 7) & 255);
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>((i * 5 + n) & 63);
}

}  // namespace

// Frames written by the workers are the files WriteIndexedPng makes of the
// same frames, each under the name it was handed over with, although the
// caller's buffers are written over at once.
TEST(PngQueue, WritesEveryFrameAsTheSameFileUnderItsName) {
  TempDir queued, direct;
  constexpr int Frames = 40;
  std::vector<uint8_t> pixels, palette;
  {
    PngQueue queue(4);
    ASSERT_EQ(queue.Workers(), 4);
    std::string error;
    for (int n = 0; n < Frames; ++n) {
      MakeFrame(n, pixels, palette);
      ASSERT_TRUE(queue.Add(queued.path() + "/f" + std::to_string(n) + ".png", pixels.data(), palette.data(), error))
          << error;
      std::fill(pixels.begin(), pixels.end(), 0);
      std::fill(palette.begin(), palette.end(), 0);
    }
    ASSERT_TRUE(queue.Finish(error)) << error;
  }
  for (int n = 0; n < Frames; ++n) {
    SCOPED_TRACE(n);
    MakeFrame(n, pixels, palette);
    const std::string name = "/f" + std::to_string(n) + ".png";
    ASSERT_TRUE(WritePngForTest(direct.path() + name, pixels, palette));
    const std::vector<uint8_t> a = ReadBytes(queued.path() + name), b = ReadBytes(direct.path() + name);
    ASSERT_GT(a.size(), 100u);
    EXPECT_TRUE(a == b);
  }
  EXPECT_EQ(Names(queued.path()).size(), static_cast<std::size_t>(Frames)) << "no temporary files left";
}

// A frame that cannot be written: the frames before it are whole, those
// after it are not left, its message comes back once, and the queue takes
// no more frames.
TEST(PngQueue, TheFirstFailureStopsTheQueueAndIsSaidOnce) {
  TempDir dir;
  std::vector<uint8_t> pixels, palette;
  MakeFrame(3, pixels, palette);
  PngQueue queue(4);
  std::string error, said;
  int refusedAt = -1;
  for (int n = 0; n < 200 && refusedAt < 0; ++n) {
    const std::string folder = n == 5 ? dir.path() + "/missing" : dir.path();
    if (!queue.Add(folder + "/f" + std::to_string(n) + ".png", pixels.data(), palette.data(), error)) {
      refusedAt = n;
      said += error;
    }
  }
  std::string more;
  EXPECT_FALSE(queue.Finish(more));
  said += more;
  EXPECT_NE(said.find("missing/f5.png"), std::string::npos) << said;
  EXPECT_EQ(said.find("f5.png"), said.rfind("f5.png")) << "said once: " << said;
  std::string late;
  EXPECT_FALSE(queue.Add(dir.path() + "/late.png", pixels.data(), palette.data(), late));
  EXPECT_EQ(late, "");
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/late.png"));
  for (int n = 0; n < 5; ++n) EXPECT_TRUE(std::filesystem::exists(dir.path() + "/f" + std::to_string(n) + ".png")) << n;
  // The frames other workers wrote after the missing one are gone: what is
  // left is an unbroken run from the first.
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"f0.png", "f1.png", "f2.png", "f3.png", "f4.png"}));
}

namespace {

// The niceness of each thread of this process, by thread id.
std::map<std::string, int> ThreadNiceness() {
  std::map<std::string, int> nice;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream in(task.path() / "stat");
    std::string line;
    std::getline(in, line);
    // The fields after the name (in parentheses): niceness is the 17th.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int i = 0; i < 17 && rest >> field; ++i) {
    }
    nice[task.path().filename().string()] = std::stoi(field);
  }
  return nice;
}

}  // namespace

// The show's thread is the one every recorded frame waits for: the writers
// run at a lower priority, so that they take only the processors it leaves
// idle. The thread that made the queue keeps its own.
TEST(PngQueue, WritersGiveWayToTheShow) {
  const std::string self = std::to_string(gettid());
  const int before = ThreadNiceness().at(self);
  TempDir dir;
  std::vector<uint8_t> pixels, palette;
  MakeFrame(1, pixels, palette);
  PngQueue queue(3);
  std::string error;
  for (int n = 0; n < 30; ++n)
    ASSERT_TRUE(queue.Add(dir.path() + "/f" + std::to_string(n) + ".png", pixels.data(), palette.data(), error));
  ASSERT_TRUE(queue.Finish(error)) << error;
  const std::map<std::string, int> nice = ThreadNiceness();
  EXPECT_EQ(nice.at(self), before) << "the show's thread keeps its priority";
  int lower = 0;
  for (const auto& [tid, n] : nice) lower += tid != self && n > before;
  EXPECT_GE(lower, queue.Workers()) << "writers at a lower priority than the show";
}

// The native video's planes: every screen pixel has its own brightness and
// colour samples, so neighbours of other colours never mix.
TEST(VideoFrames, EachScreenPixelKeepsItsOwnColour) {
  using namespace video_frames;
  struct Case {
    uint8_t r, g, b;
    Yuv expected;  // BT.601, limited range
  } cases[] = {{0, 0, 0, {16, 128, 128}},     {255, 255, 255, {235, 128, 128}}, {255, 0, 0, {81, 90, 240}},
               {0, 255, 0, {145, 54, 34}},    {0, 0, 255, {41, 240, 110}},     {128, 128, 128, {126, 128, 128}}};
  for (const Case& c : cases) {
    const Yuv got = ToYuv(c.r, c.g, c.b);
    EXPECT_EQ(got.y, c.expected.y) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    EXPECT_EQ(got.u, c.expected.u) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    EXPECT_EQ(got.v, c.expected.v) << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
  std::vector<uint8_t> pixels(64000), palette(768, 0), planes(YuvBytes);
  for (int i = 0; i < 256; ++i) {
    palette[3 * i] = static_cast<uint8_t>(i & 63);
    palette[3 * i + 1] = static_cast<uint8_t>((i * 7) & 63);
    palette[3 * i + 2] = static_cast<uint8_t>((255 - i) & 63);
  }
  for (int i = 0; i < 64000; ++i) pixels[i] = static_cast<uint8_t>((i * 37 + i / 320 * 11) & 255);
  ToYuv444(pixels.data(), palette.data(), planes.data());
  const uint8_t* u = planes.data() + ScreenWidth * ScreenHeight;
  const uint8_t* v = u + ScreenWidth * ScreenHeight;
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      const uint8_t* c = &palette[3 * pixels[y * ScreenWidth + x]];
      const Yuv want = ToYuv(Spread6(c[0]), Spread6(c[1]), Spread6(c[2]));
      ASSERT_EQ(planes[y * ScreenWidth + x], want.y) << x << "," << y;
      ASSERT_EQ(u[y * ScreenWidth + x], want.u) << x << "," << y;
      ASSERT_EQ(v[y * ScreenWidth + x], want.v) << x << "," << y;
    }
  }
}

namespace {

// Frame n of a video, decoded by ffmpeg at 320 x 200, as RGB.
std::vector<uint8_t> DecodedFrame(const std::string& video, int n) {
  const std::string command = "ffmpeg -v error -nostdin -i '" + video + "' -vf 'select=eq(n\\," + std::to_string(n) +
                              "),scale=320:200:flags=neighbor' -frames:v 1 -f rawvideo -pix_fmt rgb24 pipe:1";
  std::vector<uint8_t> out;
  if (FILE* p = popen(command.c_str(), "r")) {
    uint8_t buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.insert(out.end(), buffer, buffer + n);
    pclose(p);
  }
  return out;
}

}  // namespace

// A picture of one-pixel stripes of strong colours, through the video and
// back: decoded, each pixel has its own colour (4:2:0 colour planes would
// blend the stripes into one colour).
TEST(VideoPipe, DecodedFramesKeepOnePixelStripesApart) {
  if (!VideoPipe::FfmpegInstalled()) GTEST_SKIP() << "ffmpeg is not installed";
  TempDir dir;
  const std::string video = dir.path() + "/stripes.mkv";
  std::vector<uint8_t> pixels(64000), palette(768, 0);
  palette[3 * 1 + 0] = 63;                          // 1: red
  palette[3 * 2 + 2] = 63;                          // 2: blue
  palette[3 * 3 + 1] = 63, palette[3 * 3 + 0] = 40;  // 3: yellow-green
  for (int i = 0; i < 64000; ++i) {
    const int x = i % 320, y = i / 320;
    pixels[i] = static_cast<uint8_t>(y < 100 ? 1 + x % 2 : (x + y) % 2 ? 3 : 2);
  }
  {
    VideoPipe v;
    std::string error;
    ASSERT_TRUE(v.Open(video, error)) << error;
    int16_t sound[2 * 630] = {};
    for (int frame = 0; frame < 10; ++frame) {
      ASSERT_TRUE(v.Frame(pixels.data(), palette.data()));
      ASSERT_TRUE(v.Audio(sound, 630));
    }
    ASSERT_TRUE(v.Close(error)) << error;
  }
  const std::vector<uint8_t> decoded = DecodedFrame(video, 5);
  ASSERT_EQ(decoded.size(), 64000u * 3);
  uint64_t total = 0, far = 0;
  for (int i = 0; i < 64000; ++i) {
    for (int k = 0; k < 3; ++k) {
      const int want = video_frames::Spread6(palette[3 * pixels[i] + k]);
      const int diff = std::abs(int(decoded[3 * i + k]) - want);
      total += static_cast<uint64_t>(diff);
      if (diff > 40) ++far;
    }
  }
  EXPECT_LT(total / (64000.0 * 3), 8.0);
  EXPECT_LT(far, 64000u * 3 / 100) << "components more than 40 levels off";
}

// The container is chosen by the name's ending before the show: MP4 or
// Matroska, given to ffmpeg by name; any other ending is refused at once,
// with the endings it takes, and nothing is started or left.
TEST(VideoPipe, TheContainerIsDecidedByTheNameBeforeTheShow) {
  TempDir tools, out;
  const std::string log = tools.path() + "/args";
  WriteFakeFfmpeg(tools.path(),
                  "echo \"$*\" >> " + log + "\n"
                  "for a; do last=$a; done\n"
                  "out=${last#file:}\n"
                  "case \" $* \" in *' pipe:0 '*) cat > /dev/null ;; esac\n"
                  "printf 'made by ffmpeg' > \"$out\"");
  PathTo path(tools.path());
  const struct {
    const char* name;
    const char* container;  // nullptr: refused
  } cases[] = {
      {"show.mp4", "mp4"}, {"show.M4V", "mp4"},  {"show.mov", "mp4"}, {"show.mkv", "matroska"},
      {"full.txt", nullptr}, {"show", nullptr},  {"show.png", nullptr}, {"show.gif", nullptr},
      {"show.webm", nullptr}, {"show.avi", nullptr}, {"show.wav", nullptr}, {"mp4", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(log);
    const std::string file = out.path() + "/" + c.name;
    VideoPipe v;
    std::string error;
    if (c.container == nullptr) {
      EXPECT_FALSE(v.Open(file, error));
      EXPECT_NE(error.find(".mp4, .m4v or .mov (MP4) or .mkv (Matroska)"), std::string::npos) << error;
      EXPECT_FALSE(std::filesystem::exists(log)) << "no ffmpeg started";
      continue;
    }
    ASSERT_TRUE(v.Open(file, error)) << error;
    uint8_t pixels[64000] = {}, palette[768] = {};
    int16_t sound[2 * 100] = {};
    ASSERT_TRUE(v.Frame(pixels, palette));
    ASSERT_TRUE(v.Audio(sound, 100));
    ASSERT_TRUE(v.Close(error)) << error;
    // The muxer's line ends with the container and the output.
    const std::string said = ReadFileText(log);
    const std::string mux = said.substr(said.rfind('\n', said.size() - 2) + 1);
    EXPECT_NE(mux.find(std::string("-f ") + c.container + " file:"), std::string::npos) << mux;
    EXPECT_EQ(ReadFileText(file), "made by ffmpeg");
  }
  EXPECT_EQ(LeftoverTemporaries(out.path()), std::vector<std::string>{});
}
