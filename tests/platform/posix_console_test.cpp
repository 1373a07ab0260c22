// The pieces of the POSIX console on a scripted terminal: what each sends
// the terminal, what it changes there, and that every change is undone once.
#include <fcntl.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "platform/console.h"
#include "platform/posix/control_signals.h"
#include "platform/posix/terminal_message_box.h"
#include "platform/posix/terminal_session.h"
#include "tests/platform/scripted_terminal.h"

namespace orvane {
namespace {

const TerminalColours blackOnBrightWhite{TerminalColour::black, TerminalColour::brightWhite};

const std::string pushTitle = "\x1b[22;0t";
const std::string popTitle = "\x1b[23;0t";
const std::string coloursOff = "\x1b[0m\x1b[J";

// What a piece reports back as its exit status.
const int passed = 0;
const int failed = 1;

TEST(TerminalSessionTest, EachChangeIsUndoneOnceAtTheEnd) {
    const TerminalRun run = runOnTerminal({}, [] {
        openTerminalSession();
        setTextColours(blackOnBrightWhite);
        requestWindowSize(80, 25);
        setWindowTitle("One");
        setWindowTitle("Two");
        setLineModeInput();
        restoreTerminal();
        restoreTerminal();
        return passed;
    });
    EXPECT_EQ(run.status, passed);
    // The user's title is kept on the stack once, and the user's size
    // (100 by 30) asked for again.
    EXPECT_EQ(run.shown, "\x1b[30;107m\x1b[8;25;80t" + pushTitle + "\x1b]2;One\a\x1b]2;Two\a" + coloursOff +
                             "\x1b[8;30;100t" + popTitle);
    EXPECT_TRUE(run.modesAsBefore);
}

TEST(TerminalSessionTest, NothingChangedIsNothingToUndo) {
    const TerminalRun run = runOnTerminal({}, [] {
        openTerminalSession();
        restoreTerminal();
        return passed;
    });
    EXPECT_EQ(run.status, passed);
    EXPECT_EQ(run.shown, "");
}

TEST(TerminalSessionTest, PaintingGoesBackToTheTextColours) {
    const TerminalRun run = runOnTerminal({}, [] {
        openTerminalSession();
        paintFromCursor(blackOnBrightWhite);
        setTextColours(TerminalColours{TerminalColour::brightWhite, TerminalColour::blue});
        paintFromCursor(blackOnBrightWhite);
        return passed;
    });
    // Erasing fills with the background of the colours it is given; the
    // terminal's own colours, then the text's, come back after it.
    EXPECT_EQ(run.shown, "\x1b[30;107m\x1b[J\x1b[0m\x1b[97;44m\x1b[30;107m\x1b[J\x1b[97;44m");
}

TEST(TerminalSessionTest, ATerminalOfUnknownSizeIsAskedForNone) {
    TerminalScript script;
    script.rows = 0;
    script.columns = 0;
    const TerminalRun run = runOnTerminal(script, [] {
        openTerminalSession();
        requestWindowSize(80, 21);
        restoreAppearance();
        return initialColumns() == 0 && initialRows() == 0 ? passed : failed;
    });
    EXPECT_EQ(run.status, passed);
    EXPECT_EQ(run.shown, "");
}

TEST(TerminalSessionTest, TheTitleShowsControlCharactersAsQuestionMarks) {
    const TerminalRun run = runOnTerminal({}, [] {
        openTerminalSession();
        setWindowTitle("a\x1b]0;b\ac");
        return passed;
    });
    EXPECT_EQ(run.shown, pushTitle + "\x1b]2;a?]0;b?c\a");
}

TEST(TerminalSessionTest, LineModeInputIsEchoedWholeLinesWithTheInterruptKeys) {
    const TerminalRun run = runOnTerminal({}, [] {
        openTerminalSession();
        // Set twice: the user's modes are the ones kept.
        if (!setLineModeInput() || !setLineModeInput()) return failed;
        termios modes{};
        ::tcgetattr(STDIN_FILENO, &modes);
        const tcflag_t wanted = ICANON | ECHO | ECHOE | ECHOK | ISIG;
        if ((modes.c_lflag & wanted) != wanted || (modes.c_iflag & ICRNL) == 0 || modes.c_cc[VINTR] != 0x03 ||
            modes.c_cc[VQUIT] != 0x1C) {
            return failed;
        }
        restoreInputModes();
        return passed;
    });
    EXPECT_EQ(run.status, passed);
    EXPECT_TRUE(run.modesAsBefore);
}

TEST(TerminalSessionTest, WithoutATerminalOnStandardInputNoModeIsSet) {
    TerminalScript script;
    script.inputOnTerminal = false;
    const TerminalRun run = runOnTerminal(script, [] {
        openTerminalSession();
        const bool set = setLineModeInput();
        return !set && errno == ENOTTY && !consoleInputAvailable() ? passed : failed;
    });
    EXPECT_EQ(run.status, passed);
}

TEST(TerminalSessionTest, WithOutputRedirectedTheConsoleIsStandardErrorsTerminal) {
    TerminalScript script;
    script.outputOnTerminal = false;
    const TerminalRun run = runOnTerminal(script, [] {
        openTerminalSession();
        setWindowTitle("t");
        const char line[] = "printed\n";
        if (::write(STDOUT_FILENO, line, sizeof line - 1) < 0) return failed;
        return consoleDescriptor() == STDERR_FILENO ? passed : failed;
    });
    EXPECT_EQ(run.status, passed);
    EXPECT_EQ(run.shown, pushTitle + "\x1b]2;t\a");
    EXPECT_EQ(run.piped, "printed\n");
}

TEST(TerminalMessageBoxTest, AFramedBlockThatWaitsForEnter) {
    TerminalScript script;
    script.answers.push_back({"press Enter |", "\r"});
    const TerminalRun run = runOnTerminal(script, [] {
        openTerminalSession();
        return showTerminalMessageBox("Caption", "First line\nsecond\tline") ? passed : failed;
    });
    EXPECT_EQ(run.status, passed);
    EXPECT_EQ(run.shown,
              "\r\n"
              "+---------------------+\r\n"
              "| Caption             |\r\n"
              "+---------------------+\r\n"
              "| First line          |\r\n"
              "| second?line         |\r\n"
              "|                     |\r\n"
              "| [ OK ]  press Enter |\r\n"
              "+---------------------+\r\n");
}

TEST(TerminalMessageBoxTest, NobodyToPressEnterMeansNoWait) {
    TerminalScript script;
    script.inputOnTerminal = false;
    const TerminalRun run = runOnTerminal(script, [] {
        openTerminalSession();
        return showTerminalMessageBox("Caption", "Text") ? passed : failed;
    });
    EXPECT_EQ(run.status, passed);
    EXPECT_NE(run.shown.find("| Text "), std::string::npos);
}

// A handler that returns, set not to restart the read it interrupts: it
// says on the terminal that it came.
extern "C" void markInterruption(int) {
    const char mark[] = "interrupted\n";
    while (::write(STDERR_FILENO, mark, sizeof mark - 1) < 0 && errno == EINTR) {
    }
}

TEST(TerminalSessionTest, AWaitForEnterOutlastsASignalAndEndsAtAFailedRead) {
    // Enter is typed once the signal has interrupted the wait.
    TerminalScript script;
    script.answers.push_back({"interrupted", "\r"});
    const TerminalRun interrupted = runOnTerminal(script, [] {
        openTerminalSession();
        struct sigaction interruption {};
        interruption.sa_handler = markInterruption;
        sigemptyset(&interruption.sa_mask);
        ::sigaction(SIGALRM, &interruption, nullptr);
        itimerval soon{};
        soon.it_value.tv_usec = 100000;
        ::setitimer(ITIMER_REAL, &soon, nullptr);
        return waitForEnter() == WaitEnd::lineTyped ? passed : failed;
    });
    EXPECT_EQ(interrupted.status, passed);
    // Standard input that cannot be read: the wait ends at the first read.
    const TerminalRun unreadable = runOnTerminal({}, [] {
        openTerminalSession();
        ::dup2(::open("/dev/null", O_WRONLY), STDIN_FILENO);
        return waitForEnter() == WaitEnd::readFailed ? passed : failed;
    });
    EXPECT_EQ(unreadable.status, passed);
}

// The control routine of the tests: a mark on the terminal, written as a
// signal handler may.
void markClosing() {
    const char mark[] = "closing\n";
    while (::write(STDERR_FILENO, mark, sizeof mark - 1) < 0 && errno == EINTR) {
    }
}

TEST(ControlSignalsTest, EachRunsTheRoutineThenPutsTheTerminalBackAndEndsByItsDefaultAction) {
    struct Case {
        int signalNumber;
        bool isControlEvent;
    };
    for (const Case& c : {Case{SIGINT, true}, Case{SIGQUIT, true}, Case{SIGHUP, true}, Case{SIGTERM, true},
                          Case{SIGPIPE, false}}) {
        const int signalNumber = c.signalNumber;
        const TerminalRun run = runOnTerminal({}, [signalNumber] {
            openTerminalSession();
            restoreTerminalOnSignals();
            setWindowTitle("x");
            setLineModeInput();
            routeControlSignals(markClosing);
            ::raise(signalNumber);
            return failed;
        });
        EXPECT_EQ(run.status, -signalNumber) << signalNumber;
        EXPECT_EQ(run.shown, pushTitle + "\x1b]2;x\a" + (c.isControlEvent ? "closing\r\n" : "") + popTitle)
            << signalNumber;
        EXPECT_TRUE(run.modesAsBefore) << signalNumber;
    }
}

TEST(ControlSignalsTest, ASignalIgnoredAtTheStartStaysIgnored) {
    const TerminalRun run = runOnTerminal({}, [] {
        std::signal(SIGTERM, SIG_IGN);
        openTerminalSession();
        restoreTerminalOnSignals();
        routeControlSignals(markClosing);
        ::raise(SIGTERM);
        return passed;
    });
    EXPECT_EQ(run.status, passed);
    EXPECT_EQ(run.shown, "");
}

const std::string setUp =
    "\x1b[30;107m\x1b[J\x1b[0m\x1b[30;107m\x1b[8;25;80t" + pushTitle + "\x1b]2;Orvane console\a\x1b[8;21;80t";
const std::string restored = coloursOff + "\x1b[8;30;100t" + popTitle;

TEST(PosixConsoleTest, TheStreamsCloseOnceWithOneLineFeed) {
    const TerminalRun run = runOnTerminal({}, [] {
        if (!openConsoleWindow()) return failed;
        closeConsoleStreams();
        closeConsoleStreams();
        return passed;
    });
    EXPECT_EQ(run.status, passed);
    EXPECT_EQ(run.shown, setUp + "\r\n" + restored);
    EXPECT_TRUE(run.modesAsBefore);
}

// The exit prompt on the screen: index, back up, the cursor saved, the
// prompt at the start of the line below, the cursor back.
const std::string escape = "\x1b";
const std::string cursorBack = escape + "8";
std::string promptOnScreen(const std::string& text) {
    return escape + "D" + escape + "[A" + escape + "7" + escape + "[B\r" + text + cursorBack;
}

TEST(PosixConsoleTest, TheExitPromptShowsBelowTheCursorWaitsForEnterAndGoes) {
    struct Case {
        int columns;
        std::string shown;
    };
    // On a terminal too narrow for it the prompt is cut, so that it keeps to
    // one line.
    for (const Case& c : {Case{100, "Press [Enter] to exit"}, Case{12, "Press [Ente"}}) {
        TerminalScript script;
        script.columns = c.columns;
        script.answers.push_back({cursorBack, "rest of the line\r"});
        const TerminalRun run = runOnTerminal(script, [] {
            if (!openConsoleWindow()) return failed;
            pauseBeforeExit();
            // Nothing typed is left for the next reader.
            ::fcntl(STDIN_FILENO, F_SETFL, O_NONBLOCK);
            char left = 0;
            const bool nothingLeft = ::read(STDIN_FILENO, &left, 1) < 0 && errno == EAGAIN;
            closeConsoleStreams();
            return nothingLeft ? passed : failed;
        });
        EXPECT_EQ(run.status, passed);
        // The line is echoed as it is typed, on the cursor's line; Enter takes
        // the cursor to the prompt's line, which is then erased.
        const std::string restoredHere =
            coloursOff + "\x1b[8;30;" + std::to_string(c.columns) + "t" + popTitle;
        EXPECT_EQ(run.shown, setUp + "\x1b]2;Press [Enter] to exit\a" + promptOnScreen(c.shown) +
                                 "rest of the line\r\n" + "\x1b[J" + "\r\n" + restoredHere)
            << c.columns;
        EXPECT_TRUE(run.modesAsBefore);
    }
}

TEST(PosixConsoleTest, SetConsoleRowsAsksForTheRowsThatFitTheBuffer) {
    const TerminalRun run = runOnTerminal({}, [] {
        openTerminalSession();
        setConsoleRows(0);
        setConsoleRows(1999);
        // Beyond the 2000-row buffer, or before its top: refused, nothing
        // asked.
        setConsoleRows(2000);
        setConsoleRows(-1);
        return passed;
    });
    EXPECT_EQ(run.shown, "\x1b[8;1;80t\x1b[8;2000;80t");
}

}  // namespace
}  // namespace orvane
