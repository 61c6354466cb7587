#include "base/thread/Logger.h"

#include <gtest/gtest.h>

TEST(Logger, ErrorLineCarriesSourcePosition)
{
    std::string line = Logger::FormatLine('E', "src/io/File.cpp", "Open", 42, "open a.bin failed", 0, false);
    EXPECT_EQ(line, "E|open a.bin failed (FILE:File.cpp FUN:Open LINE:42)\n");
}

TEST(Logger, BareAndAlwaysLines)
{
    EXPECT_EQ(Logger::FormatLine('S', "f", "g", 1, "hello", 0, true), "hello\n");
    EXPECT_EQ(Logger::FormatLine('C', "f", "g", 1, "hi", 0, false), "N|hi\n");
    EXPECT_EQ(Logger::FormatLine('W', "f", "g", 1, "x", 1, false), "W|x (discard: 1)\n");
}
