// The window host's screenshots (F12) and its tick thread, on their own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/outputs/screenshot.h"
#include "platform/tick_thread.h"

namespace {

namespace fs = std::filesystem;

// Clears its path before and after use but does not create it, which lets the first test show that
// SaveScreenshot makes missing parent folders. The process number keeps simultaneous runs apart.
struct TempDir {
  fs::path path;
  TempDir() {
    path = fs::temp_directory_path() / ("tarve-shot-" + std::to_string(::getpid()));
    fs::remove_all(path);
  }
  ~TempDir() { fs::remove_all(path); }
};

// A missing or short file reads fewer than 8 bytes and counts as no PNG. Only the letters in bytes
// 1 to 3 of the signature are compared.
bool IsPng(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  char sig[8] = {};
  in.read(sig, 8);
  return in.gcount() == 8 && std::string(sig + 1, 3) == "PNG";
}

TEST(Screenshot, TakesTheFirstFreeNumberInAFolderItMakes) {
  TempDir dir;
  // One byte for each of 320 x 200 pixels, and three for each of 256 palette entries.
  std::vector<uint8_t> pixels(64000, 7), palette(768, 63);
  const fs::path folder = dir.path / "shots";
  ASSERT_TRUE(SaveScreenshot(folder.string(), pixels.data(), palette.data()));
  EXPECT_TRUE(IsPng(folder / "tarve-0001.png"));
  // A name in use is passed over, not overwritten.
  fs::remove(folder / "tarve-0001.png");
  std::ofstream(folder / "tarve-0002.png") << "keep";
  // Number 1 is free again and 2 is taken, so the two saves must land on 1 and then 3.
  ASSERT_TRUE(SaveScreenshot(folder.string(), pixels.data(), palette.data()));
  ASSERT_TRUE(SaveScreenshot(folder.string(), pixels.data(), palette.data()));
  EXPECT_TRUE(IsPng(folder / "tarve-0001.png"));
  EXPECT_TRUE(IsPng(folder / "tarve-0003.png"));
  std::ifstream kept(folder / "tarve-0002.png");
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "keep");
}

TEST(Screenshot, AFolderThatCannotBeMadeSaysSo) {
  TempDir dir;
  fs::create_directories(dir.path);
  // A regular file stands where the folder should be, so the folder cannot be created.
  std::ofstream(dir.path / "file") << "x";
  std::vector<uint8_t> pixels(64000, 0), palette(768, 0);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(SaveScreenshot((dir.path / "file").string(), pixels.data(), palette.data()));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot write"), std::string::npos);
}

// Atomic because the tick thread adds to it while the test reads it.
std::atomic<int> ticks{0};
void CountTick() { ticks.fetch_add(1); }

TEST(TickThread, TicksUntilStoppedAndNoneAfter) {
  ticks = 0;
  TickThread thread;
  thread.Start(CountTick);
  while (ticks.load() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  thread.Stop();
  // Read only after Stop has returned; from then on the count must stay put, even over a 40 ms
  // wait.
  const int stopped = ticks.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  EXPECT_EQ(ticks.load(), stopped);
  // No tick: no thread.
  thread.Start(nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  EXPECT_EQ(ticks.load(), stopped);
}

}  // namespace
