#pragma once
// The options the program answers instead of starting the clock. They are
// handled before anything else runs, so an answer needs no display and
// reads or writes no file.
#include <optional>

// The exit status when the command line asks for an answer (0 after --help
// or --version, 2 after anything else, 1 when the answer could not be
// written); nothing when there are no arguments and the clock should start.
// Where the answers go to a message box (Windows), only --help and
// --version are answered and any other arguments start the clock.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv);
