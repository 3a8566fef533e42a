// The names the board takes are the ones the game's name entry makes.
#include "board/names.h"

#include <gtest/gtest.h>

namespace brumvik::board {
namespace {

TEST(BoardNamesTest, TheNameEntrysNamesAreTaken) {
  for (const char* name : {"Player", "Игрок", "A", "Ёжик", "Zzzzzzzzzz", "Яяяяяяяяяя", "Ann"})
    EXPECT_EQ(NameProblem(name), "") << name;
}

TEST(BoardNamesTest, OtherNamesAreRefusedWithTheirReason) {
  const struct {
    std::string name;
    const char* reason;
  } cases[] = {
      {"", "empty"},
      {"Abcdefghijk", "longer than 10 letters"},
      {"Яяяяяяяяяяя", "longer than 10 letters"},
      {"anna", "does not start with a capital"},
      {"AnnA", "capital letter after its first"},
      {"Annaя", "mixes the Russian and English"},
      {"Ann 1", "not a letter"},
      {"Ann1", "not a letter"},
      {"Ann\n", "not a letter"},
      {std::string("An\0n", 4), "not a letter"},
      {"Ann\u200b", "not a letter"},        // a zero-width space
      {"Ann\xee\x80\x80", "not a letter"},  // U+E000, private use
      {"Anné", "not a letter"},
      {"Ann\xd0", "not UTF-8"},         // cut in the middle of a letter
      {"\xc1\x81nn", "not UTF-8"},      // "A" written long
      {"An\xed\xa0\x80", "not UTF-8"},  // a surrogate
  };
  for (const auto& c : cases) {
    const std::string problem = NameProblem(c.name);
    EXPECT_NE(problem.find(c.reason), std::string::npos) << c.name << ": " << problem;
  }
}

}  // namespace
}  // namespace brumvik::board
