/*
 * Holds the process-wide host and data folder; TheHost makes a headless host when none is set.
 */
#include "platform/host.h"

#include <filesystem>
#include <memory>

#include "platform/headless/headless_host.h"

namespace {
Host* current = nullptr;
std::unique_ptr<HeadlessHost> fallback;
std::string dataDirectory = ".";
}  // namespace

Host& TheHost() {
  if (current) return *current;
  if (!fallback) fallback = std::make_unique<HeadlessHost>();
  return *fallback;
}

// The host is not owned here: the caller keeps it alive until another call replaces it.
void SetHost(Host* host) { current = host; }

void SetDataDirectory(std::string dir) { dataDirectory = dir.empty() ? std::string(".") : std::move(dir); }

std::string DataPath(std::string_view fileName) {
  return (std::filesystem::path(dataDirectory) / std::filesystem::path(fileName)).string();
}
