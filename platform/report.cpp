/*
 * Gathers the cost and timing of each part of a run and turns a finished report into JSON. Between
 * ReportPartBegin and ReportPartEnd, each ReportFrameShown ends one measured frame and starts the
 * next, while the wait calls cut waiting out of its time. The state is shared by the whole file
 * without a lock, and spans are read from the calling thread's own clock, so these calls belong on
 * one thread.
 */
#include "platform/report.h"

#include <time.h>

#include <cstdio>
#include <cstring>

#include "data/memory.h"
#include "platform/alloc_count.h"

namespace {

// The open part is the last element; partOpen is true only while there is one, which makes
// parts.back() valid behind that check.
std::vector<PartRecord> parts;
bool partOpen = false;
bool frameOpen = false;  // a frame of the open part has been shown; the next is being made
bool drawing = false;    // inside the frame, and not waiting
bool presentSeen = false;  // the open part has had a Present
bool timing = true;      // frames are timed (ReportTimeFrames)
uint64_t spanStart = 0;  // ThreadMicros() when the running span began
uint64_t frameUs = 0;    // the frame's cost so far, waits left out
uint64_t blocksMark = 0, newsMark = 0;

// The calling thread's processor time: a frame's cost without the time
// other programs on the machine take from it. Where there is no such clock
// (a browser's page), the monotonic clock: the page's thread runs alone.
uint64_t ThreadMicros() {
  timespec t{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000u + static_cast<uint64_t>(t.tv_nsec) / 1000u;
}

// Adds the running span to the frame's cost.
void CloseSpan() {
  // The flag lets a span be added once only: a second ReportWaitBegins in a row changes nothing.
  if (!drawing) return;
  drawing = false;
  if (timing) frameUs += ThreadMicros() - spanStart;
}

void Escape(std::string& out, const std::string& text) {
  out += '"';
  // Unsigned, so that a byte such as 0xE9 prints as four hex digits; a negative char would widen
  // to eight and be cut short by the buffer.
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

void ReportTimeFrames(bool on) { timing = on; }

// Leaves the timing switch as it was set.
void ReportReset() {
  parts.clear();
  partOpen = false;
  frameOpen = false;
  drawing = false;
  presentSeen = false;
}

void ReportPartBegin(int row, uint64_t nowMicros) {
  // Ends a part still open, with a tick count of 0; to record its ticks, call ReportPartEnd first.
  ReportPartEnd(nowMicros, 0);
  PartRecord r;
  r.row = row;
  r.startMs = nowMicros / 1000;
  parts.push_back(r);
  partOpen = true;
  frameOpen = false;
  drawing = false;
  presentSeen = false;
}

// The frame being made is dropped, not sampled, as it was never shown.
void ReportPartEnd(uint64_t nowMicros, uint32_t ticks) {
  if (!partOpen) return;
  parts.back().endMs = nowMicros / 1000;
  parts.back().ticks = ticks;
  partOpen = false;
  frameOpen = false;
  drawing = false;
}

void ReportFrameShown() {
  if (!partOpen) return;
  PartRecord& r = parts.back();
  ++r.frames;
  const uint64_t blocks = BlockRequests(), news = OperatorNewCalls();
  // The first frame shown in a part has no measured start, so it is counted but not sampled: three
  // frames shown give two samples.
  if (frameOpen) {
    CloseSpan();
    r.frameUsTotal += frameUs;
    ++r.frameSamples;
    if (frameUs > r.worstFrameUs) r.worstFrameUs = frameUs;
    // Unlike the time, these counts run from one shown frame to the next with the waits included.
    r.blocksInFrames += blocks - blocksMark;
    r.allocationsInFrames += news - newsMark;
  }
  blocksMark = blocks;
  newsMark = news;
  frameOpen = true;
  frameUs = 0;
  drawing = true;
  // Read last, so the bookkeeping above falls outside the new frame's time.
  spanStart = timing ? ThreadMicros() : 0;
}

void ReportWaitBegins() { CloseSpan(); }

// Resumes the same frame: spans of 3000 and 4000 us around a wait make a cost of 7000. A call
// while already drawing is ignored, as it would move the span's start and lose time.
void ReportWaitEnds() {
  if (!frameOpen || drawing) return;
  drawing = true;
  spanStart = timing ? ThreadMicros() : 0;
}

namespace {

// 64-bit words folded by multiply and rotate: fast enough to run over every
// frame of the show, and any changed pixel changes the result.
uint64_t Fold(uint64_t h, const uint8_t* bytes, std::size_t n) {
  constexpr uint64_t K = 0x9E3779B97F4A7C15u;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    // Copied because the bytes need not be aligned for a 64-bit read. The word takes the machine's
    // byte order, so digests compare only between machines of the same order.
    std::memcpy(&w, bytes + i, 8);
    h = ((h ^ w) * K);
    h ^= h >> 29;
  }
  for (; i < n; ++i) h = (h ^ bytes[i]) * K;
  return h;
}

}  // namespace

void ReportFrameImage(const uint8_t* pixels, const uint8_t* palette) {
  if (!partOpen) return;
  // Each frame folds onto the digest so far, so the order of the frames counts as well as their
  // content.
  uint64_t& h = parts.back().frameDigest;
  h = Fold(h, pixels, 64000);
  h = Fold(h, palette, 768);
}

void ReportPresentTiming(uint32_t refreshes, uint32_t missed) {
  if (!partOpen) return;
  // The first Present's counts reach back to a Present before this part, so they are left out of
  // its sums.
  if (presentSeen) {
    parts.back().refreshes += refreshes;
    parts.back().missedRefreshes += missed;
  }
  presentSeen = true;
}

const std::vector<PartRecord>& ReportedParts() { return parts; }

std::string ReportJson(const RunReport& report) {
  std::string out = "{\n  \"exit_text\": ";
  Escape(out, report.exitText);
  out += ",\n  \"exit_status\": " + std::to_string(report.exitStatus);
  out += ",\n  \"virtual_ms\": " + std::to_string(report.virtualMs);
  out += ",\n  \"parts\": [";
  uint64_t blocks = 0, news = 0, refreshes = 0, missed = 0;
  for (std::size_t i = 0; i < report.parts.size(); ++i) {
    const PartRecord& p = report.parts[i];
    out += i ? ",\n    " : "\n    ";
    out += "{\"row\": " + std::to_string(p.row) + ", \"start_ms\": " + std::to_string(p.startMs) +
           ", \"end_ms\": " + std::to_string(p.endMs) + ", \"ticks\": " + std::to_string(p.ticks) +
           ", \"frames\": " + std::to_string(p.frames) + ", \"mean_frame_us\": " + std::to_string(p.MeanFrameUs()) +
           ", \"worst_frame_us\": " + std::to_string(p.worstFrameUs) +
           ", \"blocks_in_frames\": " + std::to_string(p.blocksInFrames) +
           ", \"allocations_in_frames\": " + std::to_string(p.allocationsInFrames);
    // Written as a string of 16 digits, since many JSON readers hold numbers as doubles and would
    // round a 64-bit value.
    if (report.digest) {
      char hex[20];
      std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(p.frameDigest));
      out += std::string(", \"frame_digest\": \"") + hex + "\"";
    }
    out += ", \"refreshes\": " + std::to_string(p.refreshes) +
           ", \"missed_refreshes\": " + std::to_string(p.missedRefreshes) + "}";
    blocks += p.blocksInFrames;
    news += p.allocationsInFrames;
    refreshes += p.refreshes;
    missed += p.missedRefreshes;
  }
  out += report.parts.empty() ? "]" : "\n  ]";
  out += ",\n  \"blocks_in_frames\": " + std::to_string(blocks);
  out += ",\n  \"allocations_in_frames\": " + std::to_string(news);
  out += ",\n  \"allocations_counted\": ";
  out += OperatorNewCounted() ? "true" : "false";
  out += ",\n  \"blocks_in_use\": " + std::to_string(report.blocksInUse);
  out += ",\n  \"bytes_in_use\": " + std::to_string(report.bytesInUse);
  out += ",\n  \"peak_bytes\": " + std::to_string(report.peakBytes);
  out += ",\n  \"refreshes\": " + std::to_string(refreshes);
  out += ",\n  \"missed_refreshes\": " + std::to_string(missed);
  // Goes in unescaped, so it must already be a whole JSON value.
  if (!report.flashJson.empty()) out += ",\n  \"flashes\": " + report.flashJson;
  out += "\n}\n";
  return out;
}

bool WriteReport(OutputFile& file, const RunReport& report, std::string& error) {
  const std::string json = ReportJson(report);
  file.Write(json.data(), json.size());
  return file.Commit(error);
}
