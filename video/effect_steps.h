// The steps the effect output modes are made of. Every buffer is a whole
// 65280-byte buffer (VideoMemory may be larger); the in-place steps run over
// offsets 320 to 64959 in increasing order, so the left and upper neighbours
// they read already hold new values.
#pragma once
#include <cstdint>

// T[p] := (left + right + below + above) div 4, less one unless 0.
void Smooth(uint8_t* t);
// Smooth on the 99 rows parity+1, parity+3, ..., parity+197; toggles parity.
void SmoothInterlaced(uint8_t* t);
// Every one of the 65280 bytes through DimTable.
void DimScreen(uint8_t* t);
// DimTable on the 100 rows parity, parity+2, ..., parity+198; toggles parity.
void DimInterlaced(uint8_t* t);
// T[p] := DimTable[(left + right + below + above) div 4], in place.
void SmoothDim(uint8_t* t);
// dest[p] := (the four neighbours of src) div 4 where that is not 0; src is
// left as it is.
void SmoothOver(const uint8_t* src, uint8_t* dest);

// The interlaced rows parity, parity+2, ..., parity+198 of src to dest;
// toggles parity.
void InterlacedCopy(const uint8_t* src, uint8_t* dest);
// On the interlaced rows: dest := t, then t := restore; toggles parity.
void InterlacedShowRestore(uint8_t* t, const uint8_t* restore, uint8_t* dest);
// On the interlaced rows: dest := t, then t := fill; toggles parity.
void InterlacedShowClear(uint8_t* t, uint8_t fill, uint8_t* dest);
// All 65280 bytes: dest := t, then t := fill.
void ShowAndClear(uint8_t* t, uint8_t fill, uint8_t* dest);
// The first 64000 bytes: dest[p] := src[p] where src[p] is not 0.
void OverlayNonZero(const uint8_t* src, uint8_t* dest);

// Jitter of rows 1..197, columns 1..318 of src into dest, then the seed mixing.
void Jitter(const uint8_t* src, uint8_t* dest);

// The PixelColumns by PixelRows block grid: each block takes its top-left
// src pixel; the uncovered right and bottom remainders are not written.
void Pixelate(const uint8_t* src, uint8_t* dest);
// 64 by 40 cells of 5x5: each cell's top-left src pixel goes to the 13 pixels
// of a diamond in dest; with clear, the sampled src pixel becomes fill.
void Diamonds(uint8_t* src, uint8_t* dest, bool clear, uint8_t fill);

// The checker copies over the 200 spans (even rows from y*320 + 1, odd rows
// from y*320), in 32-bit units, with the pattern of one mode:
//   CheckerMask:    dest := t AND pattern
//   CheckerClear:   dest := t AND pattern, then t := fill (four times)
//   CheckerRestore: dest := t, then t := restore AND pattern
enum class CheckerKind { Mask, Clear, Restore };
void CheckerCopy(CheckerKind kind, uint8_t* t, const uint8_t* restore, uint8_t fill,
                 uint32_t pattern, uint8_t* dest);

// The zoom of mode 25: for each destination pixel pair 2k, 2k+1 of row y,
// pixel 2k takes src[ZoomRows[y] + ZoomColumns[2k+1]] and pixel 2k+1 takes
// src[ZoomRows[y] + ZoomColumns[2k]]. Rows 200..203 of dest are not written.
void ZoomFrame(const uint8_t* src, uint8_t* dest);

// Screen := mix[0][b]; BackBuffer and dest := mix[s][b], over the 64000
// visible bytes (s the Screen pixel, b the BackBuffer pixel).
void MixFrame(uint8_t* screen, uint8_t* back, const uint8_t* mix, uint8_t* dest);
