/*
 * Judges a replay by playing it again. VerifyReplay checks the first line's version, parses every
 * line and adds up the frames, and only then runs the commands, watching Game's mode to see where
 * races end. The verdict describes the last finished game, identified by a hash of the commands
 * that led to it. VerdictLine and ParseVerdictLine turn a verdict into one line of text and back.
 */
#include "board/verify.h"

#include <openssl/evp.h>

#include <sstream>
#include <string_view>

#include "app/headless_game.h"
#include "core/my_game.h"
#include "platform/gzip_text.h"

namespace brumvik::board {

namespace {

Verdict Refused(std::string reason) {
  Verdict verdict;
  verdict.reason = std::move(reason);
  return verdict;
}

std::string At(int line) { return "line " + std::to_string(line) + ": "; }

// A failure's message without the scratch file's path, which means nothing to the player.
std::string WithoutPath(const std::string& message, const std::string& path) {
  if (message.compare(0, path.size() + 1, path + ":") != 0) return message;
  std::string rest = message.substr(path.size() + 1);
  // "12: why" -> "line 12: why"
  const size_t colon = rest.find(": ");
  // True only when nothing but digits stands before the first ": ".
  if (colon != std::string::npos && colon > 0 && rest.find_first_not_of("0123456789") == colon)
    return "line " + rest;
  return rest.starts_with(" ") ? rest.substr(1) : rest;
}

}  // namespace

// The 32 bytes become 64 lower-case digits, the length ParseVerdictLine checks for.
std::string Sha256(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

Verdict VerifyReplay(const std::string& path, const std::string& version,
                     const VerifyLimits& limits, const ScriptRun::MakeGame& make_game) {
  const platform::TextFile file = platform::ReadTextFile(path, limits.most_text_bytes);
  if (!file.status)
    return Refused("the replay cannot be read: " + WithoutPath(file.status.message(), path));
  const std::string_view text = file.text;
  const size_t first_end = text.find('\n');
  const std::string_view first = text.substr(0, first_end);
  // "# Brumvik! 1.0.0 replay": a replay of another version plays another game, so it is refused
  // rather than played by this one. (Older versions' programs are not kept.)
  constexpr std::string_view kHead = "# Brumvik! ", kTail = " replay";
  // The size check asks for at least one character between head and tail, which may otherwise
  // share a space: "# Brumvik! replay" passes both tests with 17 characters, but 19 are needed.
  if (!first.starts_with(kHead) || !first.ends_with(kTail) ||
      first.size() < kHead.size() + kTail.size() + 1)
    return Refused("this is not a replay of the game (its first line is not the game's)");
  const std::string recorded(
      first.substr(kHead.size(), first.size() - kHead.size() - kTail.size()));
  if (recorded != version)
    return Refused("the replay was recorded by version " + recorded.substr(0, 40) +
                   " of the game; this board takes replays of version " + version + " only");

  // Parsed whole, and its frames counted, before anything is played.
  struct Line {
    int number;
    // Points into file.text, which must outlive the lines.
    std::string_view text;
    ScriptCommand command;
  };
  std::vector<Line> lines;
  int64_t frames = 0;
  int number = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    platform::Result<ScriptCommand> command = ParseScriptLine(line);
    if (!command) return Refused(At(number) + command.message());
    switch (command->kind) {
      case ScriptCommand::kNothing:
        // Goes on to the next line of the replay, so lines without a command are neither played
        // nor part of the game's hash.
        continue;
      case ScriptCommand::kShot:
      case ScriptCommand::kPrint:
        // The recorder writes neither; they would write files or print in the verifier.
        return Refused(At(number) + "a replay holds no shot or print commands");
      case ScriptCommand::kFrames:
        frames += command->count;
        if (frames > limits.most_frames)
          return Refused("the replay is longer than " + std::to_string(limits.most_frames) +
                         " frames");
        break;
      default:
        break;
    }
    lines.push_back({number, line, std::move(*command)});
  }

  ScriptRun run(make_game, ".", [](const std::string&) {});
  // The game's mode after the previous command; a race has ended when this is _gmPlay and
  // Game.GameMode no longer is.
  TMyGameMode mode = _gmNone;
  // The race that ended without its checkpoint yet, and the last finished game.
  int unchecked_end = 0;
  bool finished = false;
  Verdict game;
  std::string commands;  // of the session so far, one a line
  for (const Line& line : lines) {
    commands.append(line.text).append("\n");
    if (line.command.kind == ScriptCommand::kCheck) {
      if (const platform::Status held = run.Run(line.command); !held)
        return Refused(At(line.number) + held.message());
      // The first checkpoint after a race settles it. If a game has finished, its identity is
      // fixed here, from all commands up to and including this one; later checkpoints leave it
      // alone because it is no longer empty.
      if (unchecked_end != 0) {
        unchecked_end = 0;
        if (finished && game.game.empty()) game.game = Sha256(commands);
      }
      continue;
    }
    // Anything but a checkpoint right after a race's end is refused, so a result is not accepted
    // before a checkpoint has held.
    if (unchecked_end != 0)
      return Refused(At(unchecked_end) + "a race ends here with no checkpoint after it");
    if (const platform::Status done = run.Run(line.command); !done)
      return Refused(At(line.number) + done.message());
    if (!run.started() || Game.GameMode == mode) continue;
    if (mode == _gmPlay) {
      unchecked_end = line.number;
      // A game is over when its last life is lost; a race left from the pause menu is no
      // finished game.
      if (Game.Lifes <= 0 && Game.PlayMode == _pmDead) {
        finished = true;
        // Starts afresh, so a later finished game replaces an earlier one. Its hash is then empty
        // and is made at the next checkpoint, covering the earlier game's commands too.
        game = Verdict{};
        game.accepted = true;
        game.score = Game.Score;
        game.level = Game.Level;
        game.car = Game.SelectObject.SelectIndex;
        game.version = version;
      }
    }
    mode = Game.GameMode;
  }
  if (unchecked_end != 0)
    return Refused(At(unchecked_end) + "a race ends here with no checkpoint after it");
  if (!finished) return Refused("the replay holds no finished game (one played to its last life)");
  return game;
}

std::string VerdictLine(const Verdict& verdict) {
  if (!verdict.accepted) {
    std::string reason = verdict.reason;
    // A line break in the reason would split the answer, which has to stay one line.
    for (char& c : reason)
      if (c == '\n' || c == '\r') c = ' ';
    return "refused " + reason;
  }
  return "accepted " + std::to_string(verdict.score) + " " + std::to_string(verdict.level) + " " +
         std::to_string(verdict.car) + " " + verdict.game + " " + verdict.version;
}

platform::Result<Verdict> ParseVerdictLine(const std::string& line) {
  Verdict verdict;
  // "refused " is 8 characters, so a refusal without a reason is not taken as a verdict.
  if (line.starts_with("refused ") && line.size() > 8) {
    verdict.reason = line.substr(8);
    return verdict;
  }
  std::istringstream in(line);
  std::string word;
  // Words are split at white space, in the order VerdictLine writes them; a missing or non-numeric
  // field fails the whole line.
  if (!(in >> word) || word != "accepted" ||
      !(in >> verdict.score >> verdict.level >> verdict.car >> verdict.game >> verdict.version) ||
      verdict.game.size() != 64)
    return platform::Status::Error("the verifier's answer is not a verdict");
  verdict.accepted = true;
  return verdict;
}

}  // namespace brumvik::board
