// Outputs that would write one file (see output_names.h).
#include "platform/outputs/output_names.h"

#include <sys/stat.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Where a name leads: the file (device and inode) of its longest leading
// part that exists, and the rest of the name below it.
struct Place {
  dev_t device = 0;
  ino_t inode = 0;
  std::string rest;
  bool operator==(const Place&) const = default;
};

Place PlaceOf(const std::string& name) {
  struct stat st{};
  // As given first: through a link, ".." goes up from where the link leads.
  if (stat(name.c_str(), &st) == 0) return {st.st_dev, st.st_ino, ""};
  fs::path existing = fs::path(name).lexically_normal();
  fs::path rest;
  for (int depth = 0; depth < 4096; ++depth) {
    const fs::path probe = existing.empty() ? fs::path(".") : existing;
    if (stat(probe.c_str(), &st) == 0) break;
    if (existing.empty()) return {0, 0, fs::path(name).lexically_normal().string()};
    if (!existing.filename().empty()) rest = existing.filename() / rest;
    existing = existing.parent_path();
  }
  return {st.st_dev, st.st_ino, rest.lexically_normal().string()};
}

struct Named {
  std::string what;  // how the command line names it
  Place place;
  bool folder = false;  // two outputs may share a folder
};

// frame-NNNNNN.png, the name of a recorded frame.
bool FrameName(const std::string& name) {
  if (name.size() != 16 || !name.starts_with("frame-") || !name.ends_with(".png")) return false;
  for (std::size_t i = 6; i < 12; ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

}  // namespace

bool OutputNamesApart(const OutputNames& n, std::string& error) {
  std::vector<Named> outputs;
  // The files named by an option of their own, which may land among the
  // recorded frames.
  std::vector<std::pair<std::string, std::string>> given;
  for (const auto& [option, file] : {std::pair{"--report", &n.reportFile}, {"--wav", &n.wavFile},
                                     {"--video", &n.videoFile}, {"--flash-report", &n.flashReportFile}}) {
    if (file->empty()) continue;
    outputs.push_back({std::string(option) + " " + *file, PlaceOf(*file)});
    given.emplace_back(std::string(option) + " " + *file, *file);
  }
  if (!n.recordDir.empty()) {
    outputs.push_back({"--record " + n.recordDir, PlaceOf(n.recordDir), true});
    outputs.push_back({"--record " + n.recordDir + " (its audio.wav)",
                       PlaceOf((fs::path(n.recordDir) / "audio.wav").string())});
  }
  if (!n.shotsMs.empty()) {
    outputs.push_back({"--out " + n.shotsDir, PlaceOf(n.shotsDir), true});
    for (uint32_t ms : n.shotsMs) {
      const std::string shot = "shot-" + std::to_string(ms) + ".png";
      outputs.push_back({"--shots " + std::to_string(ms) + " (" + shot + " in " + n.shotsDir + ")",
                         PlaceOf((fs::path(n.shotsDir) / shot).string())});
    }
  }
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    for (std::size_t j = i + 1; j < outputs.size(); ++j) {
      if (outputs[i].place == outputs[j].place && !(outputs[i].folder && outputs[j].folder)) {
        error = outputs[i].what + " and " + outputs[j].what + " name one file; give each output a name of its own";
        return false;
      }
    }
    for (const std::string& input : n.inputs) {
      if (outputs[i].place == PlaceOf(input)) {
        error = outputs[i].what + " names " + input + ", which the run reads; give the output another name";
        return false;
      }
    }
  }
  if (!n.recordDir.empty()) {
    const Place folder = PlaceOf(n.recordDir);
    for (const auto& [what, file] : given) {
      const fs::path p = fs::path(file).lexically_normal();
      const fs::path parent = p.parent_path().empty() ? fs::path(".") : p.parent_path();
      if (FrameName(p.filename().string()) && PlaceOf(parent.string()) == folder) {
        error = what + " is one of the frames of --record " + n.recordDir +
                "; give the output a name of its own";
        return false;
      }
    }
  }
  return true;
}
