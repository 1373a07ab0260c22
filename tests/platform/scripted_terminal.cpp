/*
 * Runs a piece of code in a forked child on a new pseudo-terminal, while the parent holds the
 * master end and plays the user. The parent sets the size and modes before the fork, then loops:
 * it collects output, types the answers whose cues have appeared, and checks without blocking
 * whether the child has ended. It keeps the slave end open throughout, so that the modes can still
 * be read once the child is gone.
 */
#include "tests/platform/scripted_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace orvane {

namespace {

// Reads what `descriptor` has now into `into`; false at its end.
bool readAvailable(int descriptor, std::string& into) {
    char buffer[4096];
    const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
    if (got <= 0) return false;
    into.append(buffer, static_cast<std::size_t>(got));
    return true;
}

bool sameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

[[noreturn]] void runChild(int slave, int pipeOut, const TerminalScript& script,
                           const std::function<int()>& piece) {
    // A session of its own, whose controlling terminal (and foreground) the
    // terminal is.
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    const int nothing = ::open("/dev/null", O_RDONLY);
    ::dup2(script.inputOnTerminal ? slave : nothing, STDIN_FILENO);
    ::dup2(script.outputOnTerminal ? slave : pipeOut, STDOUT_FILENO);
    ::dup2(slave, STDERR_FILENO);
    // Drops the inherited master, slave and pipe descriptors once they are duplicated, so standard
    // output is the child's only hold on the pipe's write end.
    for (int descriptor = 3; descriptor < 64; ++descriptor) ::close(descriptor);
    // A piece that ends by a signal leaves no core behind.
    struct rlimit noCore {};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // Skips exit handlers and stdio flushing, so output the test process had buffered before the
    // fork is not written twice. A piece using stdio must flush for itself.
    std::_Exit(piece());
}

}  // namespace

TerminalRun runOnTerminal(const TerminalScript& script, const std::function<int()>& piece) {
    TerminalRun run;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return run;
    }
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    struct winsize size {};
    size.ws_row = static_cast<unsigned short>(script.rows);
    size.ws_col = static_cast<unsigned short>(script.columns);
    ::ioctl(slave, TIOCSWINSZ, &size);
    // The user's own modes: not line mode, no echo, so that the piece's
    // changes show; output not flushed by a signal, so that every byte
    // written before one is seen.
    termios modes{};
    ::tcgetattr(slave, &modes);
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHOCTL);
    modes.c_lflag |= ISIG | NOFLSH;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    ::tcsetattr(slave, TCSANOW, &modes);
    // Read back and not copied from `modes`, because tcsetattr may succeed after applying only
    // part of what was asked.
    termios before{};
    ::tcgetattr(slave, &before);

    int pipeEnds[2] = {-1, -1};
    if (!script.outputOnTerminal && ::pipe(pipeEnds) != 0) ADD_FAILURE() << "no pipe";

    const pid_t child = ::fork();
    if (child == 0) runChild(slave, pipeEnds[1], script, piece);
    // While the parent held this end, the pipe would never report its end.
    if (pipeEnds[1] >= 0) ::close(pipeEnds[1]);

    std::size_t nextAnswer = 0;
    int waitStatus = 0;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        pollfd watched[2] = {{master, POLLIN, 0}, {pipeEnds[0], POLLIN, 0}};
        const nfds_t count = pipeEnds[0] >= 0 ? 2 : 1;
        const int ready = ::poll(watched, count, ended ? 0 : 50);
        bool readSome = false;
        if (ready > 0 && (watched[0].revents & POLLIN) != 0) readSome = readAvailable(master, run.shown);
        if (ready > 0 && count == 2 && (watched[1].revents & (POLLIN | POLLHUP)) != 0) {
            readSome = readAvailable(pipeEnds[0], run.piped) || readSome;
        }
        // Cues are sought in everything shown so far, not just the new bytes: two successive
        // answers with the same cue are both typed at its first appearance.
        while (nextAnswer < script.answers.size() &&
               run.shown.find(script.answers[nextAnswer].cue) != std::string::npos) {
            const std::string& typed = script.answers[nextAnswer].typed;
            if (::write(master, typed.data(), typed.size()) < 0) ADD_FAILURE() << "cannot type";
            ++nextAnswer;
        }
        // The child's end is noticed after the reads, so at least one more pass drains what it
        // left. 10000 bytes in the pipe take reads of 4096, 4096 and 1808; the next pass reads
        // nothing and stops.
        if (ended && !readSome) break;
        if (!ended && ::waitpid(child, &waitStatus, WNOHANG) == child) ended = true;
        if (!ended && std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the piece did not end; the terminal shows: " << run.shown;
            ::kill(child, SIGKILL);
            ::waitpid(child, &waitStatus, 0);
            ended = true;
        }
    }
    // An exit status of 3 gives 3; a child killed at the deadline gives -9.
    run.status = WIFSIGNALED(waitStatus) ? -WTERMSIG(waitStatus) : WEXITSTATUS(waitStatus);
    termios after{};
    ::tcgetattr(slave, &after);
    run.modesAsBefore = sameModes(before, after);
    if (pipeEnds[0] >= 0) ::close(pipeEnds[0]);
    ::close(slave);
    ::close(master);
    return run;
}

}  // namespace orvane
