// The POSIX console layer's model of a Win32 console: its handles, the
// screen buffer and the window over it, locks, error codes and their texts.
#include "platform/posix/console_model.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>

namespace orvane {
namespace {

TEST(ConsoleModelTest, EachStandardDeviceHasAHandleOfItsOwnOverItsDescriptor) {
    std::set<std::intptr_t> seen;
    // Listed in descriptor order, so the loop index is also the expected descriptor: input 0,
    // output 1, error 2.
    const StandardDevice devices[] = {StandardDevice::input, StandardDevice::output, StandardDevice::error};
    for (int descriptor = 0; descriptor < 3; ++descriptor) {
        const ConsoleHandle handle = ConsoleModel::handleOf(devices[descriptor]);
        EXPECT_FALSE(handle.isNull());
        seen.insert(handle.value);
        EXPECT_EQ(ConsoleModel::descriptorOf(handle), descriptor);
        // The stream on it is the standard stream, which no other matches.
        EXPECT_FALSE(ConsoleModel::streamOn(descriptor).isNull());
        // Descriptors 0, 1 and 2 carry the stream values 1, 2 and 3, so the stream on descriptor 0
        // does not have the value 0.
        EXPECT_EQ(ConsoleModel::streamOn(descriptor).value, descriptor + 1);
    }
    // Three entries in the set mean that no two devices share a handle value; a shared one would
    // have been dropped as a duplicate.
    EXPECT_EQ(seen.size(), 3u);
    for (const std::intptr_t foreign : {std::intptr_t{0}, std::intptr_t{4}, std::intptr_t{-1}}) {
        EXPECT_EQ(ConsoleModel::descriptorOf(ConsoleHandle{foreign}), -1) << foreign;
    }
    for (const int foreign : {-1, 3, 17}) EXPECT_TRUE(ConsoleModel::streamOn(foreign).isNull()) << foreign;
    EXPECT_FALSE(ConsoleModel::consoleWindow().isNull());
    EXPECT_FALSE(ConsoleModel::desktopWindow().isNull());
    EXPECT_NE(ConsoleModel::consoleWindow(), ConsoleModel::desktopWindow());
}

void expectWindow(const ConsoleModel& model, CellRectangle expected) {
    const CellRectangle& window = model.screenBuffer().window;
    EXPECT_EQ(window.left, expected.left);
    EXPECT_EQ(window.top, expected.top);
    EXPECT_EQ(window.right, expected.right);
    EXPECT_EQ(window.bottom, expected.bottom);
}

TEST(ConsoleModelTest, AtFirstTheWindowIsTheTerminalOverABufferAsLarge) {
    struct Case {
        int columns;
        int rows;
        std::int16_t width;
        std::int16_t height;
    };
    // Each missing dimension falls back by itself: 0 columns become 80 and 0 rows become 25, so
    // 132 by 0 keeps its width and gives 132 by 25.
    for (const Case& c : {Case{100, 30, 100, 30}, Case{0, 0, 80, 25}, Case{132, 0, 132, 25}}) {
        ConsoleModel model;
        model.reset(c.columns, c.rows);
        EXPECT_EQ(model.screenBuffer().size.x, c.width);
        EXPECT_EQ(model.screenBuffer().size.y, c.height);
        EXPECT_EQ(model.screenBuffer().cursorPosition.x, 0);
        EXPECT_EQ(model.screenBuffer().cursorPosition.y, 0);
        // The window's edges are inclusive, so a buffer of 100 by 30 has a window from 0,0 to
        // 99,29.
        expectWindow(model, CellRectangle{0, 0, static_cast<std::int16_t>(c.width - 1),
                                          static_cast<std::int16_t>(c.height - 1)});
    }
}

TEST(ConsoleModelTest, TheBufferTakesAnySizeAboveZero) {
    ConsoleModel model;
    model.reset(100, 30);
    EXPECT_EQ(model.resizeBuffer(CellCoordinate{80, 2000}), 0);
    EXPECT_EQ(model.screenBuffer().size.x, 80);
    EXPECT_EQ(model.screenBuffer().size.y, 2000);
    for (const CellCoordinate refused :
         {CellCoordinate{0, 10}, CellCoordinate{10, 0}, CellCoordinate{-1, 5}}) {
        // A refusal is returned as the error code itself and leaves the earlier size of 2000 rows
        // in place.
        EXPECT_EQ(model.resizeBuffer(refused), EINVAL);
        EXPECT_EQ(model.screenBuffer().size.y, 2000);
    }
}

TEST(ConsoleModelTest, TheWindowMustLieInsideTheBuffer) {
    struct Case {
        bool absolute;
        CellRectangle asked;
        int refusal;
        CellRectangle after;
    };
    // Over an 80 by 2000 buffer, from a window at 0,0-79,24.
    for (const Case& c : {
             // An absolute request replaces the edges, a relative one is added to them: 0,10,0,10
             // on 0,0-79,24 gives 0,10-79,34. Since edges are inclusive, column 80 and row 2000
             // are already outside, as is the relative move of the right edge from 79 to 80. A
             // left edge of 10 with a right edge of 9 is refused as well.
             Case{true, {0, 0, 79, 20}, 0, {0, 0, 79, 20}},
             Case{true, {0, 1979, 79, 1999}, 0, {0, 1979, 79, 1999}},
             Case{false, {0, 10, 0, 10}, 0, {0, 10, 79, 34}},
             Case{true, {0, 0, 80, 20}, EINVAL, {0, 0, 79, 24}},
             Case{true, {0, 1990, 79, 2000}, EINVAL, {0, 0, 79, 24}},
             Case{true, {-1, 0, 79, 20}, EINVAL, {0, 0, 79, 24}},
             Case{true, {10, 0, 9, 20}, EINVAL, {0, 0, 79, 24}},
             Case{false, {0, 0, 1, 0}, EINVAL, {0, 0, 79, 24}},
         }) {
        // A model of its own for each case, as an accepted window would otherwise be the starting
        // point of the next relative move.
        ConsoleModel model;
        model.reset(80, 25);
        // The cases near row 1999 mean nothing unless the buffer has grown, so the test stops here
        // if it has not. Growing it leaves the window at 25 rows.
        ASSERT_EQ(model.resizeBuffer(CellCoordinate{80, 2000}), 0);
        EXPECT_EQ(model.placeWindow(c.absolute, c.asked), c.refusal);
        expectWindow(model, c.after);
    }
}

TEST(ConsoleModelTest, ALockIsMadeAndGivenBack) {
    LockHandle lock;
    ASSERT_TRUE(ConsoleModel::makeLock(lock));
    EXPECT_FALSE(lock.isNull());
    // The caller's own handle is set to null, not just the lock released.
    ConsoleModel::deleteLock(lock);
    EXPECT_TRUE(lock.isNull());
}

TEST(ConsoleModelTest, AFailureKeepsItsCodeForTheCallingThread) {
    // The result is false for either code, so a caller can store the code and return failure in
    // one expression.
    EXPECT_FALSE(ConsoleModel::fail(EBADF));
    EXPECT_EQ(ConsoleModel::lastError(), static_cast<std::uint32_t>(EBADF));
    EXPECT_FALSE(ConsoleModel::fail(EINVAL));
    EXPECT_EQ(ConsoleModel::lastError(), static_cast<std::uint32_t>(EINVAL));
}

TEST(ConsoleModelTest, TheMessageTextIsTheSystemsWithALineEnd) {
    // Code 0, which is no error, must yield a text as well and not a null pointer.
    for (const int code : {ENOENT, ENOSPC, 0}) {
        char* const text = ConsoleModel::messageText(static_cast<std::uint32_t>(code));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), std::string(std::strerror(code)) + "\n");
        // The text belongs to the caller until it is handed back here.
        ConsoleModel::freeMessageText(text);
    }
}

}  // namespace
}  // namespace orvane
