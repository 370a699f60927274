// The bridge to the page (see web_page.h): each call goes to Module.page,
// which tarve_page.js sets before the program starts.
#include "platform/web/web_page.h"

#include <emscripten.h>

namespace {

// Each EM_JS line defines a function callable from C++ whose body is JavaScript. Only numbers
// cross over, so a pointer arrives as an offset into the module's memory.
EM_JS(double, page_now, (), { return performance.now(); });
// Resumed by the page at the time (web_page.h: SleepUntil).
EM_JS(void, page_sleep_until, (double ms), {
  Asyncify.handleSleep(function(wakeUp) { Module.page.wakeAt(ms, wakeUp); });
});
// A double, because milliseconds since 1970 do not fit in 32 bits.
EM_JS(double, page_wall, (), { return Date.now(); });
EM_JS(void, page_show_screen, (int open), { Module.page.showScreen(open != 0); });
EM_JS(void, page_show_frame, (const uint8_t* rgba), { Module.page.showFrame(rgba); });
EM_JS(int, page_take_key, (), { return Module.page.takeKey(); });
EM_JS(int, page_audio_available, (), { return Module.page.audioAvailable() ? 1 : 0; });
EM_JS(void, page_audio_start, (), { Module.page.audioStart(); });
EM_JS(void, page_audio_stop, (), { Module.page.audioStop(); });
EM_JS(double, page_audio_played, (), { return Module.page.audioPlayed(); });
EM_JS(void, page_audio_post, (const int16_t* stereo, int frames), { Module.page.audioPost(stereo, frames); });
// The length is an upper limit: UTF8ToString also stops at a zero byte, so text after one would be
// lost.
EM_JS(void, page_write_text, (const char* text, int length), { Module.page.writeText(UTF8ToString(text, length)); });
EM_JS(void, page_ended, (int status), { Module.page.ended(status); });

}  // namespace

namespace web_page {

double NowMs() { return page_now(); }
// Goes through 64 bits because converting a double too large for uint32_t directly is undefined.
// The low 32 bits are kept, and these change every millisecond.
uint32_t WallClockSeed() { return static_cast<uint32_t>(static_cast<uint64_t>(page_wall())); }
// Asyncify unwinds the C++ stack here and rebuilds it when the page calls wakeUp, so to the caller
// this looks like an ordinary blocking call.
void SleepUntil(double pageMs) { page_sleep_until(pageMs); }
void ShowScreen(bool open) { page_show_screen(open ? 1 : 0); }
void ShowFrame(const uint8_t* rgba) { page_show_frame(rgba); }
int TakeKey() { return page_take_key(); }
bool AudioAvailable() { return page_audio_available() != 0; }
void AudioStart() { page_audio_start(); }
void AudioStop() { page_audio_stop(); }
uint64_t AudioPlayed() {
  // JavaScript counts arrive as doubles; a negative value or NaN fails the test and becomes 0.
  const double played = page_audio_played();
  return played > 0 ? static_cast<uint64_t>(played) : 0;
}
void AudioPost(const int16_t* stereo, int frames) { page_audio_post(stereo, frames); }
void WriteText(const std::string& text) { page_write_text(text.data(), static_cast<int>(text.size())); }
void Ended(int status) { page_ended(status); }

}  // namespace web_page
