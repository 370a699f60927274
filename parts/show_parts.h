// The show's thirteen parts put into the sequencer's part table.
#pragma once

// Row r of PartTable gets the part of row r (parts.h); the lengths stay.
// Called once before the first run of the show.
void InstallShowParts();
