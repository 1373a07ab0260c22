// A pseudo-terminal that a test scripts, for the pieces of the POSIX
// console: the piece runs in a child process whose controlling terminal it
// is, in that terminal's foreground, and the test sees what reached the
// terminal, how the child ended and whether the terminal's modes are as they
// were. Each answer is typed once the terminal shows its cue.
#ifndef ORVANE_TESTS_PLATFORM_SCRIPTED_TERMINAL_H
#define ORVANE_TESTS_PLATFORM_SCRIPTED_TERMINAL_H

#include <functional>
#include <string>
#include <vector>

namespace orvane {

struct TerminalScript {
    // The terminal's size; 0 by 0 for a terminal that does not tell it.
    int rows = 30;
    int columns = 100;
    // Where the child's standard input and output are: the terminal, or
    // /dev/null and a pipe whose bytes the run keeps.
    bool inputOnTerminal = true;
    bool outputOnTerminal = true;
    // Once the terminal has shown `cue`, `typed` is typed into it.
    struct Answer {
        std::string cue;
        std::string typed;
    };
    std::vector<Answer> answers;
};

struct TerminalRun {
    // What reached the terminal, as it left the terminal's line discipline
    // (a line feed written shows as carriage return and line feed).
    std::string shown;
    // What reached standard output's pipe, when it was not the terminal.
    std::string piped;
    // The child's exit status, or minus the signal that ended it.
    int status = 0;
    bool modesAsBefore = false;
};

// Runs `piece` in the child; its result is the child's exit status. The
// user's modes before the run: not line mode, no echo, signals on. Fails the
// test (and ends the child) when the run takes longer than 20 seconds.
TerminalRun runOnTerminal(const TerminalScript& script, const std::function<int()>& piece);

}  // namespace orvane

#endif
