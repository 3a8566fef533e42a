// Failures as values, and the one line a player sees for each.
#include "platform/status.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(Status, AFailureKeepsItsMessageAndSuccessHasNone) {
  const Status ok;
  EXPECT_TRUE(ok);
  EXPECT_EQ(ok.message(), "");
  EXPECT_TRUE(ok.Prefixed("scene.txt:3"));

  const Status failed = Status::Error("picture is 16384x16384");
  EXPECT_FALSE(failed);
  EXPECT_EQ(failed.Prefixed("scene.txt:3").message(), "scene.txt:3: picture is 16384x16384");
  // An empty message is still a failure.
  EXPECT_FALSE(Status::Error(""));

  const Result<std::string> made = std::string("made");
  ASSERT_TRUE(made);
  EXPECT_EQ(*made, "made");
  EXPECT_TRUE(made.status());
  EXPECT_EQ(made.message(), "");
  const Result<std::string> refused = failed;
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.message(), "picture is 16384x16384");
}

TEST(Report, OneLineWithThePrefixWhateverTheMessageHolds) {
  std::string cyrillic;
  for (int i = 0; i < 300; ++i) cyrillic += "Ж";  // two bytes each: 600 bytes
  const struct {
    std::string message;
    std::string line;
  } cases[] = {
      {"no sound output", "Brumvik!: no sound output\n"},
      {std::string("a\0b", 3), "Brumvik!: a?b\n"},  // a NUL does not end the message
      {"two\nlines\r", "Brumvik!: two?lines?\n"},
      {std::string(kReportMaxBytes, 'x'), "Brumvik!: " + std::string(kReportMaxBytes, 'x') + "\n"},
      {std::string(kReportMaxBytes + 1, 'x'),
       "Brumvik!: " + std::string(kReportMaxBytes, 'x') + "...\n"},
      // After "x", 400 bytes end inside the 200th two-byte letter, which is dropped whole.
      {"x" + cyrillic, "Brumvik!: x" + cyrillic.substr(0, 398) + "...\n"},
      {"Игрок 1", "Brumvik!: Игрок 1\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReportLine(c.message), c.line) << c.message.size();
}

}  // namespace
}  // namespace platform
