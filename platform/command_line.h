// The program's arguments and console as UTF-8 text on every system.
#pragma once

#include <string>
#include <vector>

namespace korvel::platform {

// The arguments in UTF-8. On Windows they are read again from the UTF-16 command
// line, so names the ANSI code page cannot hold arrive whole.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Makes the console show the UTF-8 we write (a no-op outside Windows). The
// console's own code pages come back when the program exits (a return from
// main, exit(), Ctrl-C or Ctrl-Break).
void UseUtf8Console();
// Puts the console's code pages back as they were before UseUtf8Console.
void RestoreConsole();

// True when standard error is a terminal (progress lines are drawn over each other).
bool StandardErrorIsTerminal();

// The width in columns of the terminal standard error writes to, now (it may
// change while the program runs); 0 when it is not a terminal or unknown.
int StandardErrorColumns();

}  // namespace korvel::platform
