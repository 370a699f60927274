// The rules the flash analysis and the reduce-flashing guard share: what is
// a flash on a 320 x 200 screen refreshed 70 times a second, after the
// broadcast and web guidelines for photosensitive viewers (three flashes in
// any one second at most).
//
// Luminance is the relative luminance of the colours shown: each 6-bit
// component is taken as an sRGB value (c / 63), linearised, and weighted
// 0.2126 R + 0.7152 G + 0.0722 B.
//
// The screen is seen in cells of 10 x 10 pixels (32 x 20 cells), each the
// mean of its pixels in linear light: a cell is about a degree of the
// viewer's field at a typical distance, the finest scale at which a flash is
// judged (a texture sliding past is not a flash; a cell going white is).
//
// A cell makes a transition when its luminance, since the last turn, has
// moved by 0.10 or more (of the maximum 1.0) against its previous
// direction; it counts as a general transition only when the darker of the
// two states is below 0.80 (a change between two bright states does not).
// A red transition is a move of more than 20 in (R - G - B) x 320 (negative
// values taken as 0, R, G, B linear) whose redder state is saturated red,
// R / (R + G + B) at least 0.80.
//
// Area: a transition of the screen is one that a quarter of the cells of
// some 16 x 10 cell area (160 x 100 pixels, a quarter of the screen,
// placed anywhere on the cell grid) make together in the same refresh and
// the same direction. The whole screen at a typical distance is far more
// than the guidelines' 10 degree field; a quarter of the screen is about
// that field, and a quarter of that is their area limit.
//
// A flash is a pair of opposing transitions; more than three flashes (more
// than six transitions) of either kind in any window of 70 refreshes (one
// second) is over the limit.
#pragma once
#include <cstdint>

namespace flash {

constexpr int ScreenWidth = 320;
constexpr int ScreenHeight = 200;
constexpr int ScreenPixels = ScreenWidth * ScreenHeight;
constexpr int PaletteBytes = 768;

constexpr int CellSize = 10;
constexpr int CellColumns = ScreenWidth / CellSize;
constexpr int CellRows = ScreenHeight / CellSize;
constexpr int Cells = CellColumns * CellRows;

constexpr int AreaColumns = CellColumns / 2;  // a quarter of the screen
constexpr int AreaRows = CellRows / 2;
constexpr int AreaCellsNeeded = AreaColumns * AreaRows / 4;  // a quarter of it

constexpr float LuminanceStep = 0.10f;  // of the maximum, 1.0
constexpr float DarkerStateBelow = 0.80f;
constexpr float RedStep = 20.0f;        // in (R - G - B) x 320, more than this
constexpr float RedScale = 320.0f;
constexpr float SaturatedRedShare = 0.80f;

constexpr int WindowRefreshes = 70;     // one second
constexpr int TransitionsAllowed = 6;   // three flashes

// What the reduce-flashing guard made of a frame: shown as the demo made
// it, its palette eased toward the one shown before, or the frame before
// held in its place.
enum class ShownAs : uint8_t { Own, Eased, Held };

// The transitions of the screen in one refresh: rising and falling, each
// made by at least one area (so 0, 1 or 2 of each kind).
struct Transitions {
  bool generalUp = false, generalDown = false;
  bool redUp = false, redDown = false;
  int General() const { return int{generalUp} + int{generalDown}; }
  int Red() const { return int{redUp} + int{redDown}; }
  bool Any() const { return General() + Red() > 0; }
};

}  // namespace flash
