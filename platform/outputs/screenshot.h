// A screenshot of the frame shown: the first free name tarve-0001.png ..
// tarve-9999.png in the folder (made when missing), said on standard error.
#pragma once
#include <cstdint>
#include <string>

// pixels: 320x200 palette indices; palette: 256 entries of 6-bit RGB.
// False when no name is free or the file cannot be written.
bool SaveScreenshot(const std::string& dir, const uint8_t* pixels, const uint8_t* palette);
