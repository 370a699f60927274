// The whole show, headless, with the generated data and music: it plays
// every part to its length and ends cleanly, each part starting when the
// music expects it, every part showing the frames pinned in
// tests/frame_digests.txt, and the sound choice changes no frame. (That two
// runs show the same frames across the show is checked with the command
// line's tests.)
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "control/demo.h"
#include "control/show_timing.h"
#include "data/program_end.h"
#include "support/archive_fixture.h"
#include "support/child_process.h"

namespace {

const std::string Tarve = std::string(TARVE_BINARY_DIR) + "/tarve";

long Number(const std::string& json, const std::string& key) {
  std::smatch m;
  std::string pattern = "\"";
  pattern += key;
  pattern += "\": (-?[0-9]+)";
  const std::regex re(pattern);
  return std::regex_search(json, m, re) ? std::stol(m[1]) : -1;
}

struct PartRecord {
  long row, ticks, frames, start, end;
};

std::vector<PartRecord> Parts(const std::string& json) {
  std::vector<PartRecord> out;
  const std::regex re("\\{\"row\": ([0-9]+), \"start_ms\": ([0-9]+), \"end_ms\": ([0-9]+), \"ticks\": ([0-9]+), "
                      "\"frames\": ([0-9]+)");
  for (auto it = std::sregex_iterator(json.begin(), json.end(), re); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    out.push_back({std::stol(m[1]), std::stol(m[4]), std::stol(m[5]), std::stol(m[2]), std::stol(m[3])});
  }
  return out;
}

// The frame digest of each part, in order.
std::vector<std::string> Digests(const std::string& json) {
  std::vector<std::string> out;
  const std::regex re("\"frame_digest\": \"([0-9a-f]+)\"");
  for (auto it = std::sregex_iterator(json.begin(), json.end(), re); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1]);
  return out;
}

struct ShowRun {
  int status = -1;
  std::string out, report;
};

ShowRun RunShow(const std::string& extra) {
  TempDir io;
  const std::string report = io.path() + "/report.json", out = io.path() + "/out";
  const std::string line = Tarve + " --headless --data " + TARVE_BINARY_DIR + " --report " + report + extra + " > " +
                           out + " 2>/dev/null < /dev/null";
  const int raw = std::system(line.c_str());
  ShowRun r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = ReadFileText(out);
  r.report = ReadFileText(report);
  return r;
}

// The default run, made once for the tests that look at it.
const ShowRun& DefaultRun() {
  static const ShowRun r = RunShow(" --digest");
  return r;
}

TEST(WholeShow, EveryPartRunsItsLengthAndTheShowEndsWithTheCredits) {
  const ShowRun& r = DefaultRun();
  ASSERT_EQ(r.status, 0) << r.out << r.report;
  EXPECT_EQ(r.out, std::string(CreditLine) + "\n");
  const std::vector<PartRecord> parts = Parts(r.report);
  ASSERT_EQ(parts.size(), static_cast<std::size_t>(PartCount)) << r.report;
  long previousEnd = 0;
  for (const PartRecord& p : parts) {
    SCOPED_TRACE("row " + std::to_string(p.row));
    EXPECT_EQ(p.row, &p - parts.data());
    EXPECT_GT(p.frames, 0);
    EXPECT_GE(p.ticks, PartTable[p.row].length);
    EXPECT_EQ(p.start, previousEnd) << "parts follow each other without a gap";
    previousEnd = p.end;
  }
  EXPECT_EQ(Number(r.report, "virtual_ms"), previousEnd);
  // What the parts loaded, they gave back; the shared sprite bank and ball
  // are given back by the shutdown.
  EXPECT_EQ(Number(r.report, "blocks_in_use"), 0);
  EXPECT_EQ(Number(r.report, "bytes_in_use"), 0);
}

// The pinned digests, row by row, from tests/frame_digests.txt.
std::map<long, std::string> PinnedDigests() {
  std::ifstream f(std::string(TARVE_SOURCE_DIR) + "/tests/frame_digests.txt");
  std::map<long, std::string> pinned;
  std::string line;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    long row;
    std::string digest;
    if (fields >> row >> digest) pinned[row] = digest;
  }
  return pinned;
}

std::map<long, std::string> ReportedDigests(const std::string& json) {
  std::map<long, std::string> out;
  const std::regex re("\\{\"row\": ([0-9]+),[^}]*\"frame_digest\": \"([0-9a-f]+)\"");
  for (auto it = std::sregex_iterator(json.begin(), json.end(), re); it != std::sregex_iterator(); ++it)
    out[std::stol((*it)[1])] = (*it)[2];
  return out;
}

// Any change to a picture anywhere in the show shows here, by part. When the
// change is meant, tools/update_digests.sh writes the table anew; the commit
// says why the pictures changed.
TEST(WholeShow, EveryPartShowsItsPinnedFrames) {
  const std::map<long, std::string> pinned = PinnedDigests();
  ASSERT_EQ(pinned.size(), static_cast<std::size_t>(PartCount)) << "tests/frame_digests.txt: one line per part";
  const ShowRun& r = DefaultRun();
  ASSERT_EQ(r.status, 0) << r.out;
  const std::map<long, std::string> shown = ReportedDigests(r.report);
  ASSERT_EQ(shown.size(), static_cast<std::size_t>(PartCount)) << r.report;
  for (const auto& [row, digest] : pinned)
    EXPECT_EQ(shown.at(row), digest) << "part row " << row
                                     << " shows other frames than pinned; if that is meant, run "
                                        "tools/update_digests.sh and give the reason in the commit";
}

// The music is composed to the part start times of the whole show and a
// part started alone starts the music from its own: the table both use is
// the show's own timing, to within a timer tick.
TEST(WholeShow, PartsStartWhenTheMusicExpectsThem) {
  const ShowRun& r = DefaultRun();
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<PartRecord> parts = Parts(r.report);
  ASSERT_EQ(parts.size(), static_cast<std::size_t>(ShowParts)) << r.report;
  for (const PartRecord& p : parts) {
    SCOPED_TRACE("row " + std::to_string(p.row));
    EXPECT_NEAR(p.start, static_cast<long>(ShowPartStartMs[p.row]), 10);
  }
  EXPECT_NEAR(Number(r.report, "virtual_ms"), static_cast<long>(ShowEndMs), 10);
}

// Without sound the module is not mixed at all, yet every part shows the
// frames of the default run: the cues come from the song's clock alike.
TEST(WholeShow, SoundNoneShowsTheSameFrames) {
  const ShowRun& withSound = DefaultRun();
  const ShowRun without = RunShow(" --digest --sound none");
  ASSERT_EQ(withSound.status, 0);
  ASSERT_EQ(without.status, 0);
  const std::vector<std::string> a = Digests(withSound.report), b = Digests(without.report);
  ASSERT_EQ(a.size(), static_cast<std::size_t>(PartCount)) << withSound.report;
  EXPECT_EQ(a, b);
}

}  // namespace
