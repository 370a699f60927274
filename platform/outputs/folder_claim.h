// A folder claimed by this run for its recorded frames: a lock on the
// folder (flock), taken at once or refused, and held until the program ends
// (the system lets it go however the program ends, so nothing stale stays).
// Two runs started together into one folder cannot both have it.
#pragma once
#include <string>

// False with the reason when the folder cannot be opened or another run
// holds it.
bool ClaimFolder(const std::string& dir, std::string& error);
