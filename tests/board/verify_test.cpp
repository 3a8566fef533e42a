// Proof by replay: a real game's replay, recorded in the window, is accepted with the score its
// game reached, and each kind of forgery or damage is refused with its reason.
#include "board/verify.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "app/headless_game.h"
#include "platform/gzip_text.h"
#include "tests/files.h"

namespace brumvik::board {
namespace {

namespace fs = std::filesystem;

// The version the fixture was recorded by (its first line).
constexpr const char* kRecorded = "1.0.0";
// Two races in the window: the first left from the pause menu, the second lost on the rocks with
// 206 points at line 2435, then a name entered.
const std::string kFixture = std::string(BRUMVIK_SOURCE_DIR) + "/tests/replays/two-races.replay.gz";
// Counted from 1, as in the refusal messages; in `lines_` the line is at index 2434.
constexpr int kFinishedCheck = 2435;

std::string Gzip(const std::string& text) {
  platform::GzipText packed;
  packed.Append(text);
  return packed.Snapshot();
}

// The line ends are dropped, and a last line without one is still kept. Empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Puts a line end after every line, the last one included, whether or not the original text had it
// there.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Reads the recorded game once for the whole suite. Tests edit copies of its lines, pack them
// again and pass the bytes through Verify, which takes the same way as a file on disk.
class BoardVerifyTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const platform::TextFile file = platform::ReadTextFile(kFixture);
    ASSERT_TRUE(file.status) << file.status.message();
    lines_ = new std::vector<std::string>(Lines(file.text));
  }
  static void TearDownTestSuite() { delete lines_; }

  // Verifies these bytes as a submitted file.
  Verdict Verify(const std::string& bytes, VerifyLimits limits = {}) {
    // The name holds the process id, so parallel test processes do not share the file. Its fixed
    // part is what the forgery test looks for in the reasons; change both together.
    const fs::path path = fs::temp_directory_path() /
                          ("brumvik-verify-test-" + std::to_string(getpid()) + ".replay.gz");
    // The stream is a temporary that closes at the end of this statement, so all bytes are on disk
    // before the file is read.
    std::ofstream(path, std::ios::binary) << bytes;
    const Verdict verdict =
        VerifyReplay(path.string(), kRecorded, limits, [](const ScriptStart& start) {
          // Size and seed come from the replay's own start, so the game is played again under the
          // conditions it was recorded in.
          return std::make_unique<HeadlessGame>(start.width, start.height, start.seed);
        });
    fs::remove(path);
    return verdict;
  }
  // The fixture's lines with `edit` applied (line numbers from 1).
  static std::string Edited(const std::function<void(std::vector<std::string>&)>& edit) {
    // A copy, since the lines are shared by all tests of the suite.
    std::vector<std::string> lines = *lines_;
    edit(lines);
    return Gzip(Joined(lines));
  }

  static std::vector<std::string>* lines_;
};
std::vector<std::string>* BoardVerifyTest::lines_ = nullptr;

TEST_F(BoardVerifyTest, ARealGameIsAcceptedWithTheScoreItsGameReached) {
  const Verdict verdict = Verify(testfiles::ReadFile(kFixture));
  ASSERT_TRUE(verdict.accepted) << verdict.reason;
  // Checks the fixture itself: should it be recorded anew, this fails and shows that the line
  // number and the score need changing. A match at position 0 means the line begins with this
  // text.
  ASSERT_EQ((*lines_)[kFinishedCheck - 1].rfind("check Game.Score=206 Game.Level=1 ", 0), 0u);
  EXPECT_EQ(verdict.score, 206);
  EXPECT_EQ(verdict.level, 1);
  EXPECT_TRUE(verdict.car == 0 || verdict.car == 1);
  EXPECT_EQ(verdict.game.size(), 64u);
  EXPECT_EQ(verdict.version, kRecorded);
}

TEST_F(BoardVerifyTest, TheSameGameIsNamedTheSameInAnyFile) {
  const Verdict whole = Verify(testfiles::ReadFile(kFixture));
  // Cut after the game's checkpoint, as the last game's replay is, and compressed anew.
  const Verdict cut = Verify(Edited([](auto& lines) { lines.resize(kFinishedCheck); }));
  ASSERT_TRUE(whole.accepted && cut.accepted) << whole.reason << cut.reason;
  EXPECT_EQ(cut.game, whole.game);
  EXPECT_EQ(cut.score, whole.score);
  const Verdict plain = Verify(Joined(*lines_));  // plain text is read too
  ASSERT_TRUE(plain.accepted) << plain.reason;
  EXPECT_EQ(plain.game, whole.game);
}

TEST_F(BoardVerifyTest, ForgedAndDamagedReplaysAreRefusedWithTheirReason) {
  // Makes an edit that swaps one piece of text on one line, counted from 1. It fails when the text
  // is not there; otherwise an unchanged replay would be submitted and the case would test
  // nothing.
  const auto replace = [](int line, std::string from, std::string to) {
    return [=](std::vector<std::string>& lines) {
      std::string& text = lines[line - 1];
      const size_t at = text.find(from);
      ASSERT_NE(at, std::string::npos) << text;
      text.replace(at, from.size(), to);
    };
  };
  // The first frame of the second race made longer: the game goes another way.
  const auto slower_frame = [](std::vector<std::string>& lines) {
    for (int n = 1500; n < kFinishedCheck; ++n) {
      // Matches frames of at least 0.01 and under 0.02 seconds; 0.049 is more than twice as long,
      // so the game drifts from its recorded checkpoints.
      if (lines[n].rfind("frame 0.01", 0) == 0) {
        lines[n] = "frame 0.049";
        return;
      }
    }
    FAIL() << "no frame to edit";
  };
  // Repetitive text that packs very small. At 15 bytes a line it takes 139811 lines to reach 2 MB,
  // twice the size allowed in its case, while the frame limit there is set far higher so that size
  // is what gets refused.
  std::string huge;
  while (huge.size() < (2u << 20)) huge += "frames 1 0.016\n";
  const std::string packed = testfiles::ReadFile(kFixture);
  const struct {
    const char* what;
    std::string bytes;
    const char* reason;
    VerifyLimits limits = {};
  } cases[] = {
      {"an edited score", Edited(replace(kFinishedCheck, "Score=206", "Score=2060")),
       "line 2435: checkpoint differs"},
      {"an edited checkpoint",
       Edited(replace(753, "DistancePassed=2466.3857", "DistancePassed=2500")),
       "line 753: checkpoint differs"},
      {"an edited input", Edited(slower_frame), "checkpoint differs"},
      {"another version", Edited(replace(1, "1.0.0", "0.9.0")),
       "recorded by version 0.9.0 of the game; this board takes replays of version 1.0.0 only"},
      {"no version line", Edited([](auto& lines) { lines.erase(lines.begin()); }),
       "not a replay of the game"},
      {"a race's end without its checkpoint",
       Edited([](auto& lines) { lines.erase(lines.begin() + kFinishedCheck - 1); }),
       "a race ends here with no checkpoint after it"},
      {"no finished game", Edited([](auto& lines) { lines.resize(1500); }),
       "holds no finished game"},
      {"a shot", Edited([](auto& lines) { lines.insert(lines.begin() + 20, "shot x.png"); }),
       "line 21: a replay holds no shot or print commands"},
      {"an unknown command", Edited([](auto& lines) { lines[30] = "fly away"; }), "line 31: "},
      {"too many frames", packed, "longer than 1000 frames", {16u << 20, 1000}},
      {"a gzip bomb", Gzip(huge), "larger than 1 MB unpacked", {1u << 20, 1000000}},
      {"a truncated file", packed.substr(0, packed.size() / 2), "the compressed text is cut short"},
      {"garbage", std::string("\x01\x02garbage\xff\xfe", 12), "the bytes there are not text"},
      {"garbage compressed", Gzip(std::string("\x01\x02garbage\xff\xfe", 12)),
       "the bytes there are not text"},
      {"nothing", "", "not a replay of the game"},
  };
  for (const auto& c : cases) {
    const Verdict verdict = Verify(c.bytes, c.limits);
    EXPECT_FALSE(verdict.accepted) << c.what;
    EXPECT_NE(verdict.reason.find(c.reason), std::string::npos) << c.what << ": " << verdict.reason;
    // The reason must not give away the temporary path the file was checked under.
    EXPECT_EQ(verdict.reason.find("brumvik-verify-test"), std::string::npos)
        << c.what << " names the scratch file: " << verdict.reason;
  }
}

TEST(BoardVerdictLineTest, AVerdictReadsBackAsWritten) {
  Verdict accepted;
  accepted.accepted = true;
  accepted.score = 1234;
  accepted.level = 3;
  accepted.car = 1;
  // 64 characters, the length of the game name that a real verdict carries.
  accepted.game = std::string(64, 'a');
  accepted.version = "1.0.0";
  platform::Result<Verdict> read = ParseVerdictLine(VerdictLine(accepted));
  ASSERT_TRUE(read) << read.message();
  EXPECT_TRUE(read->accepted);
  EXPECT_EQ(read->score, 1234);
  EXPECT_EQ(read->level, 3);
  EXPECT_EQ(read->car, 1);
  EXPECT_EQ(read->game, accepted.game);
  EXPECT_EQ(read->version, "1.0.0");

  Verdict refused;
  // A verdict takes one line, so a line break within the reason cannot be kept; it reads back as a
  // space.
  refused.reason = "two\nlines";
  read = ParseVerdictLine(VerdictLine(refused));
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->accepted);
  EXPECT_EQ(read->reason, "two lines");

  // Nothing at all, an acceptance without its values, one whose game is not 64 characters long, a
  // refusal without a reason and an unknown word: each must give an error, not a half-filled
  // verdict.
  for (const char* junk : {"", "accepted", "accepted 1 2 3 short 1.0.0", "refused ", "maybe"})
    EXPECT_FALSE(ParseVerdictLine(junk)) << junk;
}

}  // namespace
}  // namespace brumvik::board
