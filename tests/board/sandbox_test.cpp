// The verifier's process: its verdict is read from its last line, a verifier that runs over its
// time is refused, one killed from outside is tried again, and it can neither write outside its
// scratch folder nor open a socket. Small shell scripts stand in for the verifier.
#include "board/sandbox.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace brumvik::board {
namespace {

namespace fs = std::filesystem;

class BoardSandboxTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("brumvik-sandbox-test-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "scratch");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Runs a verifier made of this shell script's body.
  Outcome Run(const std::string& script, SandboxLimits limits = {}) {
    const fs::path program = root_ / "verifier.sh";
    std::ofstream(program) << "#!/bin/bash\n" << script << "\n";
    fs::permissions(program, fs::perms::owner_all);
    const std::atomic<bool> stop{false};
    return RunVerifier(program.string(), (root_ / "scratch").string(), "the replay's bytes", limits,
                       stop);
  }

  fs::path root_;
};

TEST_F(BoardSandboxTest, TheVerdictIsTheLastVerdictLineAndTheReplayIsInTheScratchFolder) {
  const Outcome outcome =
      Run("[ \"$(cat replay.gz)\" = \"the replay's bytes\" ] || exit 2\n"
          "[ \"$HOME\" = \"$PWD\" ] && [ \"$TMPDIR\" = \"$PWD\" ] || exit 2\n"
          "echo 'some noise'\n"
          "echo 'accepted 150 2 1 " +
          std::string(64, 'c') + " 1.0.0'\n");
  ASSERT_EQ(outcome.kind, Outcome::kVerdict) << outcome.note;
  EXPECT_TRUE(outcome.verdict.accepted);
  EXPECT_EQ(outcome.verdict.score, 150);
  EXPECT_EQ(outcome.verdict.level, 2);
  // Each job's folder goes with it.
  EXPECT_TRUE(fs::is_empty(root_ / "scratch"));
}

TEST_F(BoardSandboxTest, TheVerifierHoldsNoneOfTheServersFiles) {
  // As a socket or a database's connection is open in the server, with no close-on-exec.
  const int held = open("/dev/null", O_RDONLY);
  ASSERT_GT(held, STDERR_FILENO);
  const Outcome outcome = Run("[ -e /proc/$$/fd/" + std::to_string(held) +
                              " ] && { echo 'refused it holds the file'; exit 1; }\n"
                              "echo 'accepted 1 1 0 " + std::string(64, 'c') + " 1.0.0'\n");
  close(held);
  ASSERT_EQ(outcome.kind, Outcome::kVerdict) << outcome.note;
  EXPECT_TRUE(outcome.verdict.accepted) << outcome.verdict.reason;
}

TEST_F(BoardSandboxTest, ARefusalComesWithItsReason) {
  const Outcome outcome = Run("echo 'refused line 3: checkpoint differs'; exit 1");
  ASSERT_EQ(outcome.kind, Outcome::kVerdict) << outcome.note;
  EXPECT_FALSE(outcome.verdict.accepted);
  EXPECT_EQ(outcome.verdict.reason, "line 3: checkpoint differs");
}

// The verdict follows much output, all written before the verifier ends: it is read from the
// pipe after the process is gone.
TEST_F(BoardSandboxTest, AVerdictAfterMuchOutputIsRead) {
  const Outcome outcome =
      Run("head -c 60000 /dev/zero | tr '\\0' n | fold -w 99; echo\n"
          "echo 'refused line 9: checkpoint differs'; exit 1");
  ASSERT_EQ(outcome.kind, Outcome::kVerdict) << outcome.note;
  EXPECT_EQ(outcome.verdict.reason, "line 9: checkpoint differs");
}

TEST_F(BoardSandboxTest, AVerdictThatDisagreesWithTheStatusOrNoVerdictIsTriedAgain) {
  for (const char* script :
       {"echo 'refused no'; exit 0", "echo 'no game files'; exit 2", "exit 1"}) {
    const Outcome outcome = Run(script);
    EXPECT_EQ(outcome.kind, Outcome::kAgain) << script;
  }
}

TEST_F(BoardSandboxTest, AVerifierKilledFromOutsideIsTriedAgain) {
  const Outcome outcome = Run("kill -KILL $$");
  EXPECT_EQ(outcome.kind, Outcome::kAgain);
  EXPECT_NE(outcome.note.find("killed"), std::string::npos) << outcome.note;
}

// A crash, and a verifier over its processor time or its wall time (a second each here), refuse
// the replay with the reason.
TEST_F(BoardSandboxTest, ACrashOrAVerifierOverItsTimeRefusesTheReplay) {
  SandboxLimits cpu, wall;
  cpu.cpu_seconds = 1;
  wall.wall_seconds = 1;
  const struct {
    const char* script;
    SandboxLimits limits;
    const char* reason;
  } cases[] = {
      {"kill -SEGV $$", {}, "the verifier failed on it (signal 11"},
      {"while :; do :; done", cpu, "more than 1 seconds of processor time"},
      {"exec sleep 600", wall, "took longer than 1 seconds"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Run(c.script, c.limits);
    ASSERT_EQ(outcome.kind, Outcome::kVerdict) << c.script << ": " << outcome.note;
    EXPECT_NE(outcome.verdict.reason.find(c.reason), std::string::npos)
        << c.script << ": " << outcome.verdict.reason;
  }
}

TEST_F(BoardSandboxTest, NoSocketCanBeOpened) {
  // bash's /dev/tcp makes a socket and connects: with none allowed it fails before connecting.
  const Outcome outcome =
      Run("if ( exec 3<>/dev/tcp/127.0.0.1/9 ) 2>err; then echo 'accepted 1 1 0 " +
          std::string(64, 'a') +
          " x'; exit 0; fi\n"
          "grep -q 'Operation not permitted' err || { cat err; exit 2; }\n"
          "echo 'refused no socket'; exit 1");
  ASSERT_EQ(outcome.kind, Outcome::kVerdict) << outcome.note;
  EXPECT_EQ(outcome.verdict.reason, "no socket");
}

TEST_F(BoardSandboxTest, WritesOutsideTheScratchFolderFail) {
  if (SandboxSummary().find("NOT fenced (no Landlock") != std::string::npos)
    GTEST_SKIP() << "this kernel has no Landlock";
  const fs::path outside = root_ / "outside";
  const Outcome outcome =
      Run("echo inside > inside.txt || exit 2\n"
          "if echo x > '" +
          outside.string() + "'; then echo 'accepted 1 1 0 " + std::string(64, 'a') +
          " x'; exit 0; fi\n"
          "echo 'refused could not write outside'; exit 1");
  ASSERT_EQ(outcome.kind, Outcome::kVerdict) << outcome.note;
  EXPECT_EQ(outcome.verdict.reason, "could not write outside");
  EXPECT_FALSE(fs::exists(outside));
}

}  // namespace
}  // namespace brumvik::board
