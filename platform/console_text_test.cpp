#include "platform/console_text.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// A console program's output, in the console's code page, reads back as the
// text it wrote, also when it arrives one byte at a time. (Letters that
// both common OEM pages, 437 and 850, hold.)
TEST(ConsoleText, WhatAConsoleProgramWritesReadsBackAsWritten) {
  for (const std::string text : {"Compilación correcta", "C:\\Fuentes\\Año Ñandú\\Unión.pas(3): error", ""}) {
    const std::string bytes = ToConsoleText(text);
    ConsoleDecoder whole;
    EXPECT_EQ(whole.Feed(bytes) + whole.Finish(), text);
    ConsoleDecoder piecewise;
    std::string got;
    for (char c : bytes) got += piecewise.Feed(std::string_view(&c, 1));
    EXPECT_EQ(got + piecewise.Finish(), text);
  }
}

}  // namespace
}  // namespace platform
