// The flash analysis of the whole show, headless: the exact show has its
// stretches over the limit (the tunnel's strobe among them), each said on
// standard error; the guarded show (--reduce-flashing) has none, general or
// red, and its parts' digests (of the demo's own frames) are the pinned
// ones. In the tunnel, refresh by refresh, the guarded screen is the exact
// one wherever the guard says it left the frame alone, and everywhere a
// second or more away from the exact show's last transition.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "support/archive_fixture.h"
#include "support/child_process.h"

namespace {

const std::string Tarve = std::string(TARVE_BINARY_DIR) + "/tarve";

struct TarveRun {
  int status = -1;
  std::string flash, report, err;
};

TarveRun RunTarve(const std::string& args) {
  TempDir io;
  const std::string flash = io.path() + "/flash.json", report = io.path() + "/report.json", err = io.path() + "/err";
  const std::string line = Tarve + " --headless --data " + TARVE_BINARY_DIR + " --flash-report " + flash +
                           " --report " + report + " " + args + " > /dev/null 2> " + err + " < /dev/null";
  const int raw = std::system(line.c_str());
  TarveRun r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.flash = ReadFileText(flash);
  r.report = ReadFileText(report);
  r.err = ReadFileText(err);
  return r;
}

struct PartResult {
  double general = -1, red = -1, secondsOver = -1;
  int stretches = 0;
};

std::map<int, PartResult> Parts(const std::string& json) {
  std::map<int, PartResult> out;
  const std::regex re(
      "\\{\"part\": ([0-9]+), \"refreshes\": [0-9]+, \"worst_general_flashes\": ([0-9.]+), \"worst_general_at_ms\": "
      "[0-9]+, \"worst_red_flashes\": ([0-9.]+), \"worst_red_at_ms\": [0-9]+, \"seconds_over\": ([0-9.]+)[^\\[]*"
      "\\[([^\\]]*)\\]");
  for (auto it = std::sregex_iterator(json.begin(), json.end(), re); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    PartResult p{std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), 0};
    const std::string stretches = m[5];
    for (std::size_t at = stretches.find("start_ms"); at != std::string::npos; at = stretches.find("start_ms", at + 1))
      ++p.stretches;
    out[std::stoi(m[1])] = p;
  }
  return out;
}

std::string Field(const std::string& json, const std::string& key) {
  std::smatch m;
  const std::regex re("\"" + key + "\": \"([^\"]*)\"");
  return std::regex_search(json, m, re) ? std::string(m[1]) : std::string();
}

int Lines(const std::string& text, const std::string& what) {
  int n = 0;
  std::istringstream s(text);
  for (std::string line; std::getline(s, line);) n += line.find(what) != std::string::npos;
  return n;
}

std::vector<std::string> Digests(const std::string& json) {
  std::vector<std::string> out;
  const std::regex re("\"frame_digest\": \"([0-9a-f]+)\"");
  for (auto it = std::sregex_iterator(json.begin(), json.end(), re); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1]);
  return out;
}

std::vector<std::string> PinnedDigests() {
  std::ifstream f(std::string(TARVE_SOURCE_DIR) + "/tests/frame_digests.txt");
  std::vector<std::string> out;
  for (std::string line; std::getline(f, line);) {
    std::istringstream fields(line);
    int row;
    std::string digest;
    if (line.empty() || line[0] == '#') continue;
    if (fields >> row >> digest) out.push_back(digest);
  }
  return out;
}

TEST(FlashShow, TheExactShowIsOverTheLimitAndTheGuardedShowIsNot) {
  const TarveRun exact = RunTarve("");
  ASSERT_EQ(exact.status, 0) << exact.err;
  const std::map<int, PartResult> e = Parts(exact.flash);
  ASSERT_EQ(e.size(), 13u) << exact.flash;
  // The tunnel strobes white every fourth frame, the switching effects flash
  // white between effects.
  EXPECT_GE(e.at(8).general, 10.0);
  EXPECT_GE(e.at(8).secondsOver, 4.0);
  EXPECT_GT(e.at(9).general, 3.0);
  int stretches = 0;
  for (const auto& [part, p] : e) stretches += p.stretches;
  EXPECT_EQ(Lines(exact.err, "flashes over the limit: part "), stretches);
  EXPECT_NE(exact.report.find("\"flashes\": {\"guarded\": false"), std::string::npos);

  const TarveRun guarded = RunTarve("--reduce-flashing --digest");
  ASSERT_EQ(guarded.status, 0) << guarded.err;
  const std::map<int, PartResult> g = Parts(guarded.flash);
  ASSERT_EQ(g.size(), 13u) << guarded.flash;
  for (const auto& [part, p] : g) {
    EXPECT_LE(p.general, 3.0) << "part " << part;
    EXPECT_LE(p.red, 3.0) << "part " << part;
    EXPECT_EQ(p.stretches, 0) << "part " << part;
  }
  EXPECT_EQ(Lines(guarded.err, "flashes over the limit"), 0) << guarded.err;
  EXPECT_NE(guarded.flash.find("\"guarded\": true, "), std::string::npos);
  // The demo's own frames are untouched.
  ASSERT_EQ(PinnedDigests().size(), 13u);
  EXPECT_EQ(Digests(guarded.report), PinnedDigests());

  // A second or more after the exact show's last transition, the guard has
  // nothing left to change.
  const std::string transitions = Field(exact.flash, "transitions"), guard = Field(guarded.flash, "guard");
  ASSERT_EQ(transitions.size(), guard.size());
  std::size_t quiet = 0, lastTransition = 0;
  bool seen = false;
  for (std::size_t i = 0; i < transitions.size(); ++i) {
    if (transitions[i] != '.') {
      lastTransition = i;
      seen = true;
    }
    if (seen && i - lastTransition < 70) continue;
    ++quiet;
    EXPECT_EQ(guard[i], '.') << "refresh " << i << " is a second from any transition";
  }
  EXPECT_GT(quiet, transitions.size() / 4);
}

// Each refresh of the tunnel as a shot, exact and guarded, byte for byte.
TEST(FlashShow, TheGuardedTunnelIsTheExactOneWhereTheGuardLeftItAlone) {
  constexpr int Refreshes = 420;  // 6 s from the start of the part
  std::string shots;
  for (int k = 0; k < Refreshes; ++k) {
    if (k) shots += ',';
    shots += std::to_string(k * 1000 / 70);
  }
  TempDir exactShots, guardedShots;
  const TarveRun exact = RunTarve("--part 8 --escape-at 6100 --shots " + shots + " --out " + exactShots.path());
  const TarveRun guarded =
      RunTarve("--part 8 --escape-at 6100 --reduce-flashing --shots " + shots + " --out " + guardedShots.path());
  ASSERT_EQ(exact.status, 0) << exact.err;
  ASSERT_EQ(guarded.status, 0) << guarded.err;
  const std::string guard = Field(guarded.flash, "guard");
  ASSERT_GE(guard.size(), static_cast<std::size_t>(Refreshes));
  int same = 0, changed = 0;
  for (int k = 0; k < Refreshes; ++k) {
    const std::string name = "/shot-" + std::to_string(k * 1000 / 70) + ".png";
    const std::string a = ReadFileText(exactShots.path() + name), b = ReadFileText(guardedShots.path() + name);
    ASSERT_FALSE(a.empty()) << name;
    EXPECT_EQ(a == b, guard[static_cast<std::size_t>(k)] == '.') << "refresh " << k;
    (a == b ? same : changed)++;
  }
  EXPECT_GT(same, 0);
  EXPECT_GT(changed, 0);
}

}  // namespace
