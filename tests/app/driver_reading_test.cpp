// The driver's reading of its data file: a failed read ends the input where
// it happened, with its reason kept, and the output is exactly that of a
// file that ends there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/data_file.h"
#include "app/demo_driver.h"
#include "app/json_parser.h"
#include "app/read_buffer.h"
#include "orvane/scanner/token_scanner.h"
#include "testkit/cout_capture.h"
#include "tests/app/json_test_support.h"

namespace orvane {
namespace {

// Hands out `text` a few bytes at a time and then fails as a read of a
// file does on a read error: by returning -1 with errno set to `failure`;
// or, when it does not fail, ends there.
class FailingAfter : public ReadBuffer {
public:
    FailingAfter(std::string text_, int failure_, bool fails_ = true)
        : text(std::move(text_)), failureErrno(failure_), fails(fails_) {}

    // Counted before the throw, so a failing call shows up here as well as one that reports a
    // plain end.
    int readsAfterTheEnd = 0;

protected:
    std::ptrdiff_t readBlock(char* destination, std::size_t count) override {
        if (position == text.size()) {
            ++readsAfterTheEnd;
            if (!fails) return 0;
            errno = failureErrno;
            return -1;
        }
        const std::size_t piece = std::min<std::size_t>({3, count, text.size() - position});
        text.copy(destination, piece, position);
        position += piece;
        return static_cast<std::ptrdiff_t>(piece);
    }

private:
    const std::string text;
    const int failureErrno;
    const bool fails;
    std::size_t position = 0;
};

std::string printedFromText(const std::string& text) {
    std::istringstream input(text);
    return printedByTheDriver(input);
}

TEST(DriverReadingTest, AReadErrorPrintsWhatAFileEndingThereWouldAndKeepsTheReason) {
    const std::string text = "[1,2] {\"k\":\"v\"}\n\"a string\" 007 [true,";
    // Every cut: inside tokens, between values, inside a value.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        const std::string before = text.substr(0, cut);
        FailingAfter buffer(before, EIO);
        std::istream input(&buffer);
        EXPECT_EQ(printedByTheDriver(input), printedFromText(before)) << "cut at " << cut;
        EXPECT_EQ(buffer.failure(), EIO) << "cut at " << cut;
        // The failed read is not tried again.
        EXPECT_EQ(buffer.readsAfterTheEnd, 1) << "cut at " << cut;
    }
}

TEST(DriverReadingTest, TheReasonIsTheFailuresErrnoOrElseAnInputOutputError) {
    struct Case {
        int set;
        int kept;
    };
    for (const Case& c : {Case{EISDIR, EISDIR}, Case{EACCES, EACCES}, Case{0, EIO}}) {
        FailingAfter buffer("[1]", c.set);
        std::istream input(&buffer);
        EXPECT_EQ(printedByTheDriver(input), "[1]\n\nEverything's been read in and printed out.\n");
        EXPECT_EQ(buffer.failure(), c.kept) << c.set;
    }
}

TEST(DriverReadingTest, AFailedReadEndsTheInputForGood) {
    // The failure passes, and more would come: none of it is read.
    FailingAfter buffer("[1]", EIO);
    char block[64] = {};
    EXPECT_EQ(buffer.sgetn(block, sizeof block), 3);
    EXPECT_EQ(buffer.sgetn(block, sizeof block), 0);
    EXPECT_EQ(buffer.sgetc(), std::char_traits<char>::eof());
    EXPECT_EQ(buffer.readsAfterTheEnd, 1);
    EXPECT_EQ(buffer.failure(), EIO);
}

TEST(DriverReadingTest, AnInputThatEndsIsNoFailure) {
    FailingAfter buffer("[1] 2", 0, false);
    std::istream input(&buffer);
    EXPECT_EQ(printedByTheDriver(input), "[1]\n2\n\nEverything's been read in and printed out.\n");
    EXPECT_EQ(buffer.failure(), 0);
}

TEST(DriverReadingTest, ALargeReadThatFailsGivesWhatCameBefore) {
    FailingAfter buffer("0123456789", EIO);
    char block[64] = {};
    EXPECT_EQ(buffer.sgetn(block, sizeof block), 10);
    EXPECT_EQ(std::string(block, 10), "0123456789");
    EXPECT_EQ(buffer.failure(), EIO);
    EXPECT_EQ(buffer.sgetn(block, sizeof block), 0);
}

// Real files in a directory of the test's own.
class DataFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() writes the final name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/data-file-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        directory = pattern;
    }
    void TearDown() override {
        const std::string command = "rm -rf '" + directory + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    std::string path(const char* name) const { return directory + "/" + name; }

    std::string directory;
};

TEST_F(DataFileTest, AFileIsReadWholeAndAMissingOneAsEmpty) {
    // Larger than any one read of the buffer.
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "[" + std::to_string(i) + "]\n";
    std::ofstream(path("data")) << text;
    DataFile present(path("data").c_str());
    EXPECT_EQ(printedByTheDriver(present.stream()), printedFromText(text));
    EXPECT_EQ(present.failure(), 0);
    EXPECT_FALSE(present.missing());

    DataFile missing(path("missing").c_str());
    EXPECT_EQ(printedByTheDriver(missing.stream()), printedFromText(""));
    EXPECT_EQ(missing.failure(), 0);
    EXPECT_TRUE(missing.missing());
}

TEST_F(DataFileTest, AFileThatCannotBeReadReadsAsEmptyWithTheReason) {
    ASSERT_EQ(::mkdir(path("directory").c_str(), 0700), 0);
    ASSERT_EQ(::symlink("loop", path("loop").c_str()), 0);
    struct Case {
        const char* name;
        int reason;
    };
    for (const Case& c : {Case{"directory", EISDIR}, Case{"loop", ELOOP}}) {
        DataFile file(path(c.name).c_str());
        EXPECT_EQ(printedByTheDriver(file.stream()), printedFromText("")) << c.name;
        EXPECT_EQ(file.failure(), c.reason) << c.name;
        EXPECT_FALSE(file.missing()) << c.name;
    }
}

extern "C" void onInterruption(int) {}

TEST_F(DataFileTest, ASignalThatInterruptsAReadIsNoFailure) {
    // A pipe with a name, whose reads wait for the writer; a signal whose
    // handler returns, set not to restart what it interrupts, comes while
    // the driver's read waits.
    ASSERT_EQ(::mkfifo(path("data").c_str(), 0600), 0);
    struct sigaction interruption {};
    interruption.sa_handler = onInterruption;
    sigemptyset(&interruption.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ(::sigaction(SIGUSR1, &interruption, &previous), 0);
    const pthread_t reader = ::pthread_self();
    std::thread writer([this, reader] {
        // A reader that stopped early is the main thread's failure to report,
        // not a signal that ends the test.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        const int descriptor = ::open(path("data").c_str(), O_WRONLY);
        for (int i = 0; i < 10; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ::pthread_kill(reader, SIGUSR1);
        }
        const char text[] = "[1] 2";
        if (::write(descriptor, text, sizeof text - 1) < 0) std::perror("writing the pipe");
        ::close(descriptor);
    });
    {
        DataFile file(path("data").c_str());
        EXPECT_EQ(printedByTheDriver(file.stream()), printedFromText("[1] 2"));
        EXPECT_EQ(file.failure(), 0);
    }
    writer.join();
    ::sigaction(SIGUSR1, &previous, nullptr);
}

}  // namespace
}  // namespace orvane
