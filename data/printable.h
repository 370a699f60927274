// Text from outside the program (command-line arguments, file and entry
// names) made safe for a terminal before it is written there: control
// bytes, as C0 and C1 controls and DEL, and bytes that are not UTF-8 become
// \xNN, so a name can neither move the cursor nor send escape sequences.
#pragma once
#include <string>
#include <string_view>

std::string Printable(std::string_view text);
