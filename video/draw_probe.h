// A window on what the 2D drawing routines are asked to do: sprites, text,
// boxes, lines, thumbnails, the output mode and the effect settings. Tests
// set a probe to see a part's choices (which sprite where, opaque or
// transparent, which rectangle) rather than only the pixels they make. In the
// demo no probe is set, and each routine pays one test of a pointer.
#pragma once
#include <cstdint>
#include <string_view>

enum class Draw2D : uint8_t {
  Sprite,                      // slot at (x1, y1), hot spot (x2, y2)
  SpriteStretched,             // slot onto x1..x2, y1..y2, opaque
  SpriteStretchedTransparent,  // slot onto x1..x2, y1..y2, colour 0 left out
  SpriteScaled,                // slot at (x1, y1), value percent
  Text,                        // text at (x1, y1)
  Box,                         // FillBox x1..x2, y1..y2, value colour
  FrameBox,                    // FrameBox x1..x2, y1..y2, value colour
  Line,                        // DrawLine (x1, y1) to (x2, y2), value colour
  Thumbnail,                   // the shrunk screen at (x1, y1), value frame colour (its frame is a FrameBox too)
  CopyCorner,                  // the top-left block copied to (x1, y1)
  OutputMode,                  // value: the mode set
  ZoomBorder,                  // value: the border the zoom tables were built with
  Pixelation,                  // value: the columns asked for
};

struct Draw2DRecord {
  Draw2D call;
  int16_t slot = 0;
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int32_t value = 0;
  std::string_view text;  // valid only during the call
};

using Draw2DProbe = void (*)(const Draw2DRecord&);
extern Draw2DProbe ActiveDraw2DProbe;

inline void Probe2D(Draw2D call, int16_t slot, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                    int32_t value = 0, std::string_view text = {}) {
  if (ActiveDraw2DProbe != nullptr) [[unlikely]]
    ActiveDraw2DProbe(Draw2DRecord{call, slot, x1, y1, x2, y2, value, text});
}
// The calls that carry only a number.
inline void Probe2D(Draw2D call, int32_t value) { Probe2D(call, 0, 0, 0, 0, 0, value); }
