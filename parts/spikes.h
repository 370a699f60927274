// The spikes part's tables that live for the whole run of the demo.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

constexpr int CreditPictureCount = 6;
// The makers' pictures flashed before each switch; entry 3 is kept for the
// closing credits at the end of the part and never flashes.
constexpr std::array<std::string_view, CreditPictureCount> CreditPictureNames = {
    "X", "MG", "LICHEN", "QUILLON", "FERNBY", "SORREL"};
constexpr int ClosingCreditPicture = 3;

constexpr int SpikeTextureCount = 5;
constexpr std::array<std::string_view, SpikeTextureCount> SpikeTextureNames = {
    "PARANOIA", "HUECO", "4KZ04", "7KZ04", "8KZ04"};

// Frames between two switches: 128 at program start, replaced at every
// switch and never reset, so a second run of the part carries it on.
constexpr uint16_t FirstSwitchPeriod = 128;
extern uint16_t CreditSwitchPeriod;
