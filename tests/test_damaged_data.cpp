// The demo over damaged data: the built TARVE.DAT and TARVE.MOD damaged in
// many ways (cut at many offsets, wrong magics, huge or zero counts, indices
// out of range, packed data that runs past its end), each played headless by
// the real program in a process of its own. Every run must end in one of
// the program's own ways: "Error in file " and the file's name (status 1),
// or the run-time error report (status 2); a module the player still reads
// may also just play. Never a signal, never a hang.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "control/module_cues.h"
#include "control/sound_music.h"
#include "data/archive.h"
#include "data/archive_index.h"
#include "data/archive_writer.h"
#include "support/archive_fixture.h"
#include "support/module_fixture.h"

extern char** environ;

namespace {

const std::string BinaryDir = TARVE_BINARY_DIR;
constexpr auto RunLimit = std::chrono::seconds(120);  // a whole show takes a few seconds

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadText(const std::string& path) {
  const auto bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// The built data, read once.
struct RealData {
  std::vector<uint8_t> archive, module;
  std::vector<IndexedEntry> entries;
  std::vector<ArchiveInput> plain;  // every entry's plain bytes, in archive order
};

const RealData& Real() {
  static const RealData data = [] {
    RealData d;
    d.archive = ReadFile(BinaryDir + "/TARVE.DAT");
    d.module = ReadFile(BinaryDir + "/TARVE.MOD");
    std::string error;
    if (!IndexArchive(d.archive, d.entries, error)) d.entries.clear();
    for (const IndexedEntry& e : d.entries) {
      ArchiveInput in;
      in.name = e.name;
      if (!ExtractEntry(d.archive, e, in.data, error)) in.data.clear();
      d.plain.push_back(in);
    }
    return d;
  }();
  return data;
}

const IndexedEntry& Entry(const std::string& name) {
  for (const IndexedEntry& e : Real().entries)
    if (e.name == name) return e;
  static const IndexedEntry none;
  ADD_FAILURE() << name << " is not in the built archive";
  return none;
}

uint32_t HeaderOffset(const std::string& name) { return Entry(name).dataOffset - 26; }

void PutLe32(std::vector<uint8_t>& image, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) image[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The archive rebuilt with one entry's plain bytes changed.
std::vector<uint8_t> WithEntry(const std::string& name, const std::function<void(std::vector<uint8_t>&)>& change) {
  std::vector<ArchiveInput> entries = Real().plain;
  bool found = false;
  for (ArchiveInput& e : entries)
    if (e.name == name) {
      change(e.data);
      found = true;
    }
  EXPECT_TRUE(found) << name;
  return BuildArchive(entries);
}

void PutLe16(std::vector<uint8_t>& bytes, std::size_t at, uint16_t v) {
  bytes[at] = static_cast<uint8_t>(v);
  bytes[at + 1] = static_cast<uint8_t>(v >> 8);
}

struct Outcome {
  bool timedOut = false;
  bool signalled = false;
  int signal = 0;
  int status = -1;
  std::string out, err;
};

// Runs the program headless over a data folder, with a time limit.
Outcome RunDemo(const std::string& dataDir, const std::vector<std::string>& extra) {
  std::vector<std::string> args = {BinaryDir + "/tarve", "--headless", "--data", dataDir};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string outPath = dataDir + "/stdout", errPath = dataDir + "/stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  Outcome o;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(spawned);
    return o;
  }
  const auto deadline = std::chrono::steady_clock::now() + RunLimit;
  int wstatus = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &wstatus, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      o.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!o.timedOut && WIFSIGNALED(wstatus)) {
    o.signalled = true;
    o.signal = WTERMSIG(wstatus);
  } else if (!o.timedOut && WIFEXITED(wstatus)) {
    o.status = WEXITSTATUS(wstatus);
  }
  o.out = ReadText(outPath);
  o.err = ReadText(errPath);
  return o;
}

// How a damaged run may end.
enum class End {
  FileError,        // status 1, "Error in file <name>" (name given)
  AnyFileError,     // status 1, "Error in file " and one of the data files' names
  RuntimeReport,    // status 2, the run-time error report on standard error
  Failure,          // AnyFileError or RuntimeReport
  FileErrorOrPlays  // FileError, or the show plays to its end (a module the player still reads)
};

std::set<std::string> KnownNames() {
  std::set<std::string> names = {"TARVE.DAT", "TARVE.MOD"};
  for (const IndexedEntry& e : Real().entries) names.insert(e.name);
  return names;
}

void ExpectEnd(const Outcome& o, End end, const std::string& name, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_FALSE(o.timedOut) << "hangs";
  ASSERT_FALSE(o.signalled) << "killed by signal " << o.signal << "\n" << o.err;
  // In a sanitizer build, a report of the sanitizers is a fault as well.
  ASSERT_EQ(o.err.find("Sanitizer"), std::string::npos) << o.err;
  ASSERT_EQ(o.err.find("runtime error:"), std::string::npos) << o.err;
  const std::string prefix = "Error in file ";
  const std::size_t at = o.out.find(prefix);
  std::string named;
  if (at != std::string::npos) {
    named = o.out.substr(at + prefix.size());
    named = named.substr(0, named.find_first_of("\r\n"));
  }
  const bool fileError = o.status == 1 && at != std::string::npos && KnownNames().count(named) == 1;
  const bool runtime = o.status == 2 && o.err.find("Runtime error") != std::string::npos &&
                       o.out.find("TARVE by Mossy Gate") != std::string::npos;
  const bool played = o.status == 0 && o.out.find("TARVE by Mossy Gate") != std::string::npos;
  switch (end) {
    case End::FileError:
      EXPECT_TRUE(fileError && named == name) << "status " << o.status << ", out: " << o.out << "\nerr: " << o.err;
      break;
    case End::AnyFileError:
      EXPECT_TRUE(fileError) << "status " << o.status << ", out: " << o.out << "\nerr: " << o.err;
      break;
    case End::RuntimeReport:
      EXPECT_TRUE(runtime) << "status " << o.status << ", out: " << o.out << "\nerr: " << o.err;
      break;
    case End::Failure:
      EXPECT_TRUE(fileError || runtime) << "status " << o.status << ", out: " << o.out << "\nerr: " << o.err;
      break;
    case End::FileErrorOrPlays:
      EXPECT_TRUE((fileError && named == name) || played)
          << "status " << o.status << ", out: " << o.out << "\nerr: " << o.err;
      break;
  }
}

struct DamageCase {
  std::string what;
  std::function<std::vector<uint8_t>()> archive;  // empty function: the built one
  std::function<std::vector<uint8_t>()> module;   // empty function: the built one
  End end;
  std::string name;                                // for FileError
  std::vector<std::string> options = {};
  bool withoutArchive = false, withoutModule = false;
};

void PlayCase(const DamageCase& c) {
  ASSERT_FALSE(Real().archive.empty()) << "the built TARVE.DAT is missing";
  ASSERT_FALSE(Real().module.empty()) << "the built TARVE.MOD is missing";
  ASSERT_FALSE(Real().entries.empty()) << "the built TARVE.DAT cannot be read";
  TempDir dir;
  if (!c.withoutArchive) WriteFile(dir.path() + "/TARVE.DAT", c.archive ? c.archive() : Real().archive);
  if (!c.withoutModule) WriteFile(dir.path() + "/TARVE.MOD", c.module ? c.module() : Real().module);
  ExpectEnd(RunDemo(dir.path(), c.options), c.end, c.name, c.what);
}

std::string CaseName(const std::string& what) {
  std::string s;
  for (char ch : what) s += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return s;
}

// ---- the archive, damaged in its layout and in its entries ----

std::vector<uint8_t> Damaged(const std::function<void(std::vector<uint8_t>&)>& change) {
  std::vector<uint8_t> image = Real().archive;
  change(image);
  return image;
}

std::vector<DamageCase> ArchiveCases() {
  std::vector<DamageCase> cases;
  auto add = [&](DamageCase c) { cases.push_back(std::move(c)); };
  add({"no archive", {}, {}, End::FileError, "TARVE.DAT", {}, true});
  add({"empty archive", [] { return std::vector<uint8_t>{}; }, {}, End::FileError, "TARVE.DAT"});
  add({"wrong magic", [] { return Damaged([](auto& im) { im[2] = 'H'; }); }, {}, End::FileError, "TARVE.DAT"});
  add({"magic in lower case", [] { return Damaged([](auto& im) { im[0] = 'b'; }); }, {}, End::FileError,
       "TARVE.DAT"});
  add({"magic only", [] { return std::vector<uint8_t>{'B', 'I', 'G'}; }, {}, End::FileError, "TARVE.SPR"});
  // The chain of headers: an end offset before the entry, one past the end
  // of the file, one of all ones, and a name longer than a name can be.
  add({"end offset pointing back", [] {
         return Damaged([](auto& im) { PutLe32(im, HeaderOffset("MG1.IMG") + 21, 2); });
       }, {}, End::AnyFileError, ""});
  add({"end offset past the file", [] {
         return Damaged([](auto& im) { PutLe32(im, HeaderOffset("MG1.IMG") + 21, 0x7FFFFFF0u); });
       }, {}, End::AnyFileError, ""});
  add({"end offset of all ones", [] {
         return Damaged([](auto& im) { PutLe32(im, HeaderOffset("MG.IMG") + 21, 0xFFFFFFFFu); });
       }, {}, End::AnyFileError, ""});
  add({"name length 255", [] { return Damaged([](auto& im) { im[HeaderOffset("TARVE.SPR")] = 255; }); }, {},
       End::FileError, "TARVE.SPR"});
  // Packed entries: stored length past the decode block, past the end of
  // the file, a plain length of zero or past the decode block.
  add({"packed sprite bank stored length huge", [] {
         return Damaged([](auto& im) { PutLe32(im, HeaderOffset("TARVE.SPR") + 17, 0x7FFFFFFFu); });
       }, {}, End::RuntimeReport, ""});
  add({"packed sample runs past the end of the file", [] {
         std::vector<uint8_t> im = Real().archive;
         const IndexedEntry& e = Entry("REBOTE.WAV");
         if (e.dataOffset + e.storedLength == im.size()) PutLe32(im, e.dataOffset - 26 + 17, 60000);
         else ADD_FAILURE() << "REBOTE.WAV is not the last entry";
         return im;
       }, {}, End::RuntimeReport, ""});
  add({"packed sprite bank of length zero", [] {
         return Damaged([](auto& im) { PutLe32(im, HeaderOffset("TARVE.SPR") + 13, 0); });
       }, {}, End::FileError, "TARVE.SPR"});
  add({"packed ball with its stored length zero", [] {
         return Damaged([](auto& im) { PutLe32(im, HeaderOffset("BOLA.3DN") + 17, 0); });
       }, {}, End::FileError, "BOLA.3DN"});
  add({"packed ball cut by its own runs", [] {
         // Runs that fill the decode block at once: the object's counts are
         // then nonsense or its arrays short.
         return Damaged([](auto& im) {
           const IndexedEntry& e = Entry("BOLA.3DN");
           for (uint32_t i = 3; i + 1 < 40; i += 2) {
             im[e.dataOffset + i] = 0xFF;
             im[e.dataOffset + i + 1] = 0xFF;
           }
         });
       }, {}, End::FileError, "BOLA.3DN"});
  // Plain entries whose length runs past the end of the file.
  add({"last plain map longer than the file", [] {
         return Damaged([](auto& im) {
           const IndexedEntry& e = Entry("RAIZ.BIN");
           if (e.packed) ADD_FAILURE() << "RAIZ.BIN is packed";
           // Everything after RAIZ.BIN goes; its end offset still claims the rest.
           im.resize(e.dataOffset + 1000);
         });
       }, {}, End::Failure, ""});
  // Wrong magics, one entry of every kind.
  struct Magic {
    const char* entry;
  } magics[] = {{"TARVE.SPR"}, {"BOLA.3DN"}, {"MG1.IMG"}, {"ORO.TEX"}, {"PARANOIA.LGT"}, {"PARANOIA.TRN"},
                {"COLORES.RGB"}, {"REBOTE.WAV"}, {"DONUT.3DN"}};
  for (const Magic& m : magics) {
    const std::string name = m.entry;
    add({"wrong magic in " + name, [name] { return WithEntry(name, [](auto& d) { d[1] ^= 0x20; }); }, {},
         End::FileError, name});
  }
  // Objects: zero meshes, counts over the limits, an entry shorter than its
  // counts, and face indices outside the vertices.
  add({"ball with no meshes", [] { return WithEntry("BOLA.3DN", [](auto& d) { PutLe16(d, 3, 0); }); }, {},
       End::FileError, "BOLA.3DN"});
  add({"ball with 65535 vertices", [] { return WithEntry("BOLA.3DN", [](auto& d) { PutLe16(d, 5, 65535); }); },
       {}, End::FileError, "BOLA.3DN"});
  add({"ball with 65535 faces", [] { return WithEntry("BOLA.3DN", [](auto& d) { PutLe16(d, 7, 65535); }); }, {},
       End::FileError, "BOLA.3DN"});
  add({"ball with 200 meshes", [] { return WithEntry("BOLA.3DN", [](auto& d) { PutLe16(d, 3, 200); }); }, {},
       End::FileError, "BOLA.3DN"});
  add({"ball face pointing past its vertices", [] {
         return WithEntry("BOLA.3DN", [](auto& d) {
           const uint16_t vertices = static_cast<uint16_t>(d[5] | d[6] << 8);
           const std::size_t faces = 9 + std::size_t{vertices} * 26;
           PutLe16(d, faces + 16 * 3 + 6, vertices);
         });
       }, {}, End::FileError, "BOLA.3DN"});
  add({"ball shorter than its counts", [] { return WithEntry("BOLA.3DN", [](auto& d) { d.resize(d.size() / 2); }); },
       {}, End::FileError, "BOLA.3DN"});
  add({"cave shorter than its counts", [] { return WithEntry("CUEVA.3DN", [](auto& d) { d.resize(d.size() - 7); }); },
       {}, End::FileError, "CUEVA.3DN"});
  add({"sample shorter than its header", [] { return WithEntry("REBOTE.WAV", [](auto& d) { d.resize(20); }); }, {},
       End::FileError, "REBOTE.WAV"});
  return cases;
}

class DamagedArchive : public ::testing::TestWithParam<DamageCase> {};

// Each case ends with the file's name or the run-time report, as it states.
TEST_P(DamagedArchive, Ends) { PlayCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Case, DamagedArchive, ::testing::ValuesIn(ArchiveCases()),
                         [](const auto& info) { return CaseName(info.param.what); });

// ---- the archive cut short: inside every entry's header and its data ----

TEST(CutArchive, EveryCutEndsWithTheFilesNameOrTheRunTimeReport) {
  ASSERT_FALSE(Real().entries.empty()) << "the built TARVE.DAT cannot be read";
  std::vector<uint32_t> cuts;
  for (const IndexedEntry& e : Real().entries) {
    const uint32_t stored = e.packed ? e.storedLength : e.plainLength;
    cuts.push_back(e.dataOffset - 26 + 13);       // inside the header
    cuts.push_back(e.dataOffset + stored / 2);    // inside the data
  }
  cuts.push_back(static_cast<uint32_t>(Real().archive.size() - 1));  // the last byte gone

  // A few runs at a time; most end at the start-up, where the first entry
  // it loads is missing.
  std::vector<Outcome> outcomes(cuts.size());
  std::vector<std::thread> workers;
  std::atomic<std::size_t> next{0};
  const unsigned width = std::max(2u, std::min(6u, std::thread::hardware_concurrency()));
  for (unsigned w = 0; w < width; ++w)
    workers.emplace_back([&] {
      for (std::size_t i = next++; i < cuts.size(); i = next++) {
        TempDir dir;
        std::vector<uint8_t> im(Real().archive.begin(), Real().archive.begin() + cuts[i]);
        WriteFile(dir.path() + "/TARVE.DAT", im);
        WriteFile(dir.path() + "/TARVE.MOD", Real().module);
        outcomes[i] = RunDemo(dir.path(), {});
      }
    });
  for (std::thread& t : workers) t.join();
  for (std::size_t i = 0; i < cuts.size(); ++i)
    ExpectEnd(outcomes[i], End::Failure, "", "archive cut at " + std::to_string(cuts[i]));
}

// ---- the module ----

std::vector<uint8_t> ModuleWith(const std::function<void(std::vector<uint8_t>&)>& change) {
  std::vector<uint8_t> m = Real().module;
  change(m);
  return m;
}

std::vector<DamageCase> ModuleCases() {
  // The module either cannot be read ("Error in file TARVE.MOD") or still
  // plays; Escape after two seconds of show ends the ones that play.
  const std::vector<std::string> shortRun = {"--escape-at", "2000"};
  std::vector<DamageCase> cases;
  auto add = [&](std::string what, std::function<void(std::vector<uint8_t>&)> change, End end) {
    cases.push_back({what, {}, [change] { return ModuleWith(change); }, end, "TARVE.MOD", shortRun});
  };
  cases.push_back({"no module", {}, {}, End::FileError, "TARVE.MOD", shortRun, false, true});
  add("empty module", [](auto& m) { m.clear(); }, End::FileError);
  for (std::size_t cut : {1u, 20u, 600u, 951u, 1083u, 1084u, 1084u + 1024u, 5000u, 50000u, 300000u})
    add("module cut at " + std::to_string(cut), [cut](auto& m) { m.resize(cut); }, End::FileErrorOrPlays);
  add("module with 15 channels", [](auto& m) { std::memcpy(m.data() + 1080, "15CH", 4); }, End::FileError);
  add("module with 99 channels", [](auto& m) { std::memcpy(m.data() + 1080, "99CH", 4); }, End::FileError);
  add("module with an unknown tag", [](auto& m) { std::memcpy(m.data() + 1080, "ZZZZ", 4); },
      End::FileErrorOrPlays);
  add("module with song length 0", [](auto& m) { m[950] = 0; }, End::FileErrorOrPlays);
  add("module with song length 255", [](auto& m) { m[950] = 255; }, End::FileErrorOrPlays);
  add("module order naming pattern 127", [](auto& m) { m[952] = 127; }, End::FileErrorOrPlays);
  add("module with huge sample lengths", [](auto& m) {
        for (int s = 0; s < 31; ++s) m[20 + s * 30 + 22] = m[20 + s * 30 + 23] = 0xFF;
      }, End::FileErrorOrPlays);
  add("module with sample loops past their ends", [](auto& m) {
        for (int s = 0; s < 31; ++s) {
          m[20 + s * 30 + 26] = m[20 + s * 30 + 27] = 0xF0;
          m[20 + s * 30 + 28] = m[20 + s * 30 + 29] = 0xF0;
        }
      }, End::FileErrorOrPlays);
  return cases;
}

class DamagedModule : public ::testing::TestWithParam<DamageCase> {};

// Each case ends with the file's name or plays, as it states.
TEST_P(DamagedModule, EndsOrPlays) { PlayCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Case, DamagedModule, ::testing::ValuesIn(ModuleCases()),
                         [](const auto& info) { return CaseName(info.param.what); });

// The module player is handed only what our own reader takes whole: a
// module whose sample data is cut short (a looped sample with no data at
// all, which the player does not survive) plays the missing part as silence.
TEST(DamagedModule, SampleDataCutShortPlaysAsSilence) {
  FixtureModule m(4);
  // A looped note whose loop the invert-loop effect (EFx) then works on.
  m.add_pattern().at(0, 0) = Note();
  m.patterns[0].at(0, 1) = Effect(0xF, 1);
  for (int row = 1; row < 64; ++row) m.patterns[0].at(row, 0) = Effect(ExtendedCommand, 0xFF);
  m.orders = {0};
  std::vector<uint8_t> whole = BuildModule(m);
  // Sample 1 loops over words 512..767 of its 1024.
  whole[20 + 26] = 0x02;
  whole[20 + 27] = 0x00;
  whole[20 + 28] = 0x01;
  whole[20 + 29] = 0x00;
  ModuleLayout layout;
  ASSERT_TRUE(ParseModuleLayout(whole.data(), whole.size(), layout));
  const std::size_t patternsEnd = layout.patternOffset + std::size_t{ModuleRows} * layout.channels * 4;
  for (std::size_t cut : {patternsEnd, patternsEnd + 1, patternsEnd + 100, whole.size() - 1}) {
    SCOPED_TRACE(cut);
    ModulePlayer player;
    ASSERT_TRUE(player.Load(std::vector<uint8_t>(whole.begin(), whole.begin() + cut), 14));
    ASSERT_TRUE(player.Start(44100));
    std::vector<int16_t> sound(2 * 4410);
    for (int k = 0; k < 20; ++k) player.Render(sound.data(), 4410);  // two seconds
  }
  // Cut inside the patterns, it is not a module of this family any more.
  ModulePlayer player;
  EXPECT_FALSE(player.Load(std::vector<uint8_t>(whole.begin(), whole.begin() + patternsEnd - 1), 14));
}

}  // namespace
