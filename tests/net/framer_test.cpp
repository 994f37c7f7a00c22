/*
 * Checks how received chunks are cut into lines at line feeds, whatever the chunk borders are.
 * Bytes go in through append, complete lines come out of nextLine one by one, and an unfinished
 * rest waits as the tail for the next append. Only the line feed is removed; carriage returns and
 * trailing blanks stay for the parser to judge.
 */
#include "net/LineFramer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stops at the first empty result, which means no complete line is left; a tail may still be
// waiting.
std::vector<std::string> drain(zarn::net::LineFramer& framer) {
    std::vector<std::string> lines;
    while (auto line = framer.nextLine()) {
        lines.emplace_back(*line);
    }
    return lines;
}

struct FramerCase {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> lines;  // complete lines, in order
    std::string tail;                // what is still waiting for its line feed
};

class FramerCases : public ::testing::TestWithParam<FramerCase> {};

TEST_P(FramerCases, CutsChunksIntoLines) {
    const FramerCase& c = GetParam();
    zarn::net::LineFramer framer;
    std::vector<std::string> lines;
    for (const auto& chunk : c.chunks) {
        // Lines are drained after every chunk, so a split line has to survive between calls: "t
        // 0110" yields nothing until "20311" and its line feed arrive.
        ASSERT_TRUE(framer.append(chunk));
        for (auto& l : drain(framer)) {
            lines.push_back(l);
        }
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(std::string(framer.tail()), c.tail);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, FramerCases,
    ::testing::Values(
        FramerCase{"two_in_one_read_with_empty_between", {"s ab\n\ns cd\n"}, {"s ab", "", "s cd"}, ""},
        FramerCase{"split_line_is_one_line", {"t 0110", "20311\n"}, {"t 011020311"}, ""},
        FramerCase{"carriage_return_kept", {"<> 5 7 7 6\r\n"}, {"<> 5 7 7 6\r"}, ""},
        FramerCase{"unterminated_tail_waits", {"s a\ns b"}, {"s a"}, "s b"},
        FramerCase{"byte_by_byte", {"k", " ", "a", "\n", "x"}, {"k a"}, "x"},
        FramerCase{"feed_only_chunks", {"\n", "\n"}, {"", ""}, ""},
        FramerCase{"trailing_blanks_kept", {"c ali  \n"}, {"c ali  "}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineFramer, TailOverTheLimitIsAnError) {
    zarn::net::LineFramer framer;
    const std::string big(zarn::net::LineFramer::kMaxLineLength, 'x');
    EXPECT_TRUE(framer.append(big));  // exactly the limit is still a line in progress
    EXPECT_FALSE(framer.append("y"));
}

// The block is 20,000 times 14, or 280,000 bytes. It must pass because the limit is for one
// unfinished line and not for the size of a read.
TEST(LineFramer, LongBlockOfShortLinesIsFine) {
    zarn::net::LineFramer framer;
    std::string block;
    for (int i = 0; i < 20000; ++i) {
        block += "s <a> merhaba\n";
    }
    ASSERT_TRUE(framer.append(block));
    EXPECT_EQ(drain(framer).size(), 20000u);
}

TEST(LineFramer, TakeAllReturnsUnreadRemainder) {
    zarn::net::LineFramer framer;
    framer.append("a\nb\nc");
    ASSERT_EQ(std::string(*framer.nextLine()), "a");
    // One line has been read, so the remainder holds a complete line with its line feed as well as
    // the tail. Afterwards the framer is empty.
    EXPECT_EQ(framer.takeAll(), "b\nc");
    EXPECT_FALSE(framer.hasTail());
    EXPECT_FALSE(framer.nextLine().has_value());
}

}  // namespace
