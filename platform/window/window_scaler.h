// The window's picture: the 320x200 frame in the largest 4:3 rectangle of
// the window (each pixel 1 wide by 1.2 high), enlarged first by a whole
// factor without smoothing and that scaled smoothly to the rectangle, so that
// the pixels stay sharp and only their edges are blended. The window host
// has this done by the graphics card when it has one; WindowScaler does it
// on the processor, for displays whose graphics are drawn in software.
#pragma once
#include <cstdint>
#include <vector>

struct PictureRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The largest 4:3 rectangle of a width x height window, centred.
PictureRect FitPicture(int width, int height);
// The whole factor the frame is enlarged by before the smooth scaling: the
// smallest that gives at least the picture's height, 1 to 8.
int SharpFactor(const PictureRect& picture);

class WindowScaler {
 public:
  // A window of width x height pixels; the tables are rebuilt when the size
  // changes (the only time this allocates).
  void SetOutput(int width, int height);
  const PictureRect& Picture() const { return picture_; }
  // The frame's 64000 colour indices through `colours` (256 pixel values)
  // into `out`, rows `pitch` pixels apart; the border is black.
  void Draw(const uint8_t* pixels, const uint32_t* colours, uint32_t* out, int pitch);

 private:
  // An output pixel's two source pixels along one axis and the second's
  // weight out of 256 (0: the first alone).
  struct Tap {
    uint16_t first = 0, second = 0;
    uint32_t weight = 0;
  };
  static void MakeTaps(std::vector<Tap>& taps, int outputs, int sources, int factor);
  const uint32_t* SourceRow(int row, int keep, const uint8_t* pixels, const uint32_t* colours);

  int width_ = 0, height_ = 0;
  PictureRect picture_;
  std::vector<Tap> columns_, rows_;
  std::vector<uint32_t> resampled_[2];  // source rows scaled to the picture's width
  int held_[2] = {-1, -1};              // which source row each holds in this frame
};
