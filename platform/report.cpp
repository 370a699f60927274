#include "platform/report.h"

#include <chrono>
#include <cstdio>
#include <fstream>

namespace {

using Clock = std::chrono::steady_clock;

std::vector<PartRecord> parts;
bool partOpen = false;
bool drawing = false;
Clock::time_point drawStart;

void Escape(std::string& out, const std::string& text) {
  out += '"';
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c >= 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

}  // namespace

void ReportReset() {
  parts.clear();
  partOpen = false;
  drawing = false;
}

void ReportPartBegin(int row, uint64_t nowMicros) {
  ReportPartEnd(nowMicros, 0);
  PartRecord r;
  r.row = row;
  r.startMs = nowMicros / 1000;
  parts.push_back(r);
  partOpen = true;
  drawing = false;
}

void ReportPartEnd(uint64_t nowMicros, uint32_t ticks) {
  if (!partOpen) return;
  parts.back().endMs = nowMicros / 1000;
  parts.back().ticks = ticks;
  partOpen = false;
  drawing = false;
}

void ReportFrameShown() {
  if (!partOpen) return;
  ++parts.back().frames;
  drawing = true;
  drawStart = Clock::now();
}

void ReportWaitBegins() {
  if (!drawing) return;
  drawing = false;
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - drawStart).count();
  PartRecord& r = parts.back();
  r.frameUsTotal += static_cast<uint64_t>(us);
  ++r.frameSamples;
  if (static_cast<uint64_t>(us) > r.worstFrameUs) r.worstFrameUs = static_cast<uint64_t>(us);
}

const std::vector<PartRecord>& ReportedParts() { return parts; }

std::string ReportJson(const RunReport& report) {
  std::string out = "{\n  \"exit_text\": ";
  Escape(out, report.exitText);
  out += ",\n  \"exit_status\": " + std::to_string(report.exitStatus);
  out += ",\n  \"virtual_ms\": " + std::to_string(report.virtualMs);
  out += ",\n  \"parts\": [";
  for (std::size_t i = 0; i < report.parts.size(); ++i) {
    const PartRecord& p = report.parts[i];
    out += i ? ",\n    " : "\n    ";
    out += "{\"row\": " + std::to_string(p.row) + ", \"start_ms\": " + std::to_string(p.startMs) +
           ", \"end_ms\": " + std::to_string(p.endMs) + ", \"ticks\": " + std::to_string(p.ticks) +
           ", \"frames\": " + std::to_string(p.frames) + ", \"mean_frame_us\": " + std::to_string(p.MeanFrameUs()) +
           ", \"worst_frame_us\": " + std::to_string(p.worstFrameUs) + "}";
  }
  out += report.parts.empty() ? "]" : "\n  ]";
  out += ",\n  \"blocks_in_use\": " + std::to_string(report.blocksInUse);
  out += ",\n  \"bytes_in_use\": " + std::to_string(report.bytesInUse);
  out += ",\n  \"peak_bytes\": " + std::to_string(report.peakBytes);
  out += "\n}\n";
  return out;
}

bool WriteReport(const std::string& path, const RunReport& report) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  const std::string json = ReportJson(report);
  f.write(json.data(), static_cast<std::streamsize>(json.size()));
  return static_cast<bool>(f);
}
