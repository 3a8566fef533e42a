// Proof by replay: a submitted replay is played in the headless game, every checkpoint in it
// checked, and the score, level and car of its last finished game (a game whose last life was
// lost) read from the game state when that race ended. This is what the verifier program
// (board/verify_main.cpp) does in a process of its own for each job.
//
// The game a replay proves is named by a digest of its commands from the start of the session to
// that game's checkpoint: the game state there follows from exactly those commands, so two files
// with them are the same game, however compressed and whatever follows (the name entry of a
// record's replay, which the last game's replay lacks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/script.h"
#include "board/store.h"

namespace brumvik::board {

struct VerifyLimits {
  size_t most_text_bytes = 16u << 20;      // the replay gunzipped
  int64_t most_frames = 60 * 60 * 60 * 4;  // four hours at 60 frames a second
};

// Verifies the replay file at `path` (gzip or plain text). `make_game` makes the headless game.
Verdict VerifyReplay(const std::string& path, const std::string& version,
                     const VerifyLimits& limits, const ScriptRun::MakeGame& make_game);

// The verdict as the verifier prints it on its last line, and read back. A reason is one line.
std::string VerdictLine(const Verdict& verdict);
platform::Result<Verdict> ParseVerdictLine(const std::string& line);

// A hex SHA-256 digest of bytes.
std::string Sha256(std::string_view bytes);

}  // namespace brumvik::board
