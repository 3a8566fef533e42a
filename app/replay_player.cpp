/*
 * Reads a replay into numbered commands and plays them on a headless game in step with the
 * window's time. The first Frame sets things up: Check runs the whole list once on a game of its
 * own, then a second ScriptRun is hurried up to live_from_. From there Frame adds the window's
 * time to owed_ and Advance spends it, one recorded frame at a time. Until that first Frame run_
 * is null, so game() and Scene() may be called only after it.
 */
#include "app/replay_player.h"

#include <algorithm>

#include "app/headless_game.h"
#include "core/my_game.h"
#include "platform/gzip_text.h"
#include "platform/keys.h"
#include "platform/status.h"

namespace brumvik {

namespace {
// The window's time the replay may fall behind by and still catch up (a slow frame, a drag).
constexpr double kMostOwedSeconds = 0.25;

// What a replay's player leaves out: nothing is written and nothing printed.
bool LeftOut(const ScriptCommand& c) {
  return c.kind == ScriptCommand::kShot || c.kind == ScriptCommand::kPrint ||
         c.kind == ScriptCommand::kNothing;
}
}  // namespace

platform::Result<Replay> ReadReplay(const std::string& path) {
  const platform::TextFile file = platform::ReadTextFile(path);
  // A failure with a bad_line still goes on to the parsing, so a line that does not parse is
  // reported ahead of the file's own status below.
  if (file.bad_line == 0 && !file.status) return file.status;
  Replay replay{path, {}};
  int n = 0;
  for (size_t start = 0; start < file.text.size(); ++n) {
    size_t end = file.text.find('\n', start);
    if (end == std::string::npos) end = file.text.size();
    platform::Result<ScriptCommand> command =
        ParseScriptLine(std::string_view(file.text).substr(start, end - start));
    if (!command) return command.status().Prefixed(path + ":" + std::to_string(n + 1));
    // Dropped lines still count in n, so the stored numbers match the file's lines, from 1.
    if (!LeftOut(*command)) replay.commands.emplace_back(n + 1, std::move(*command));
    start = end + 1;
  }
  if (!file.status) return file.status;
  if (replay.commands.empty()) return platform::Status::Error(path + ": nothing to play");
  return replay;
}

ReplayPlayer::ReplayPlayer(platform::Host& window, Replay replay, ScriptRun::MakeGame make_game,
                           platform::WavePlayer* live_sound)
    : window_(window),
      replay_(std::move(replay)),
      make_game_(std::move(make_game)),
      live_sound_(live_sound) {}

ReplayPlayer::~ReplayPlayer() = default;

HeadlessGame& ReplayPlayer::game() { return run_->Game(); }

void ReplayPlayer::Check() {
  ScriptRun check(make_game_, ".", [](const std::string&) {});
  bool told = false;
  TMyGameMode mode = _gmNone;
  for (size_t i = 0; i < replay_.commands.size(); ++i) {
    const auto& [line, command] = replay_.commands[i];
    if (const platform::Status done = check.Run(command); !done && !told) {
      // The first difference is told; the replay still plays, to show what the game does now.
      platform::Report(replay_.path + ":" + std::to_string(line) + ": " + done.message());
      told = true;
    }
    // Only a change of mode counts, by the index of the whole command: entering play at commands 4
    // and 12, with another mode between, leaves 12.
    if (check.started() && Game.GameMode != mode) {
      if (Game.GameMode == _gmPlay) live_from_ = i;
      mode = Game.GameMode;
    }
  }
  checkpoints_held_ = check.checkpoints_held();
}

void ReplayPlayer::RunCommand(size_t index) {
  // The second pass's checkpoints were told by the first.
  (void)run_->Run(replay_.commands[index].second);
}

void ReplayPlayer::Frame(double seconds) {
  if (!run_) {
    Check();
    run_ = std::make_unique<ScriptRun>(make_game_, ".", [](const std::string&) {});
    for (next_ = 0; next_ < live_from_; ++next_) RunCommand(next_);
    // Set after the hurried part, whose sounds would otherwise go to the live player.
    game().form().DXSound1 = live_sound_;
    repaint_ = true;
  }
  if (ended_ || paused_ || !window_.IsActive()) return;
  // Time spent paused or inactive never gets here, so it is not made up later. With 0.01 owed, a 2
  // second frame leaves 0.25.
  owed_ = std::min(owed_ + std::max(seconds, 0.0), kMostOwedSeconds);
  Advance();
}

void ReplayPlayer::Advance() {
  for (;;) {
    if (frames_left_ > 0) {
      // next_ is already past the kFrames command. With 0.05 owed and three frames of 0.016, all
      // three play and 0.002 stays owed.
      const double step = replay_.commands[next_ - 1].second.seconds;
      if (owed_ < step) return;
      owed_ -= step;
      --frames_left_;
      game().GameFrame(step);
      continue;
    }
    // Reached only with no frames left, so the last command's frames are played out before the
    // end.
    if (next_ >= replay_.commands.size() || game().host().closed) {
      ended_ = true;
      repaint_ = true;
      return;
    }
    const ScriptCommand& command = replay_.commands[next_++].second;
    if (command.kind == ScriptCommand::kFrames) {
      frames_left_ = command.count;
    } else {
      RunCommand(next_ - 1);
    }
  }
}

void ReplayPlayer::KeyDown(int virtual_key) {
  if (ended_ || virtual_key == platform::vk::kEscape) {
    window_.Close();
  } else if (virtual_key == platform::vk::kSpace) {
    paused_ = !paused_;
  }
}

const platform::Node& ReplayPlayer::Scene() const { return run_->Game().application().Scene(); }
int ReplayPlayer::ViewWidth() const { return run_ ? run_->Game().application().ViewWidth() : 0; }
int ReplayPlayer::ViewHeight() const { return run_ ? run_->Game().application().ViewHeight() : 0; }

bool ReplayPlayer::TakeRepaint() {
  if (!run_) return false;
  // The game is asked first: with repaint_ in front, the || could skip the call and leave the
  // game's own request standing.
  const bool asked = game().application().TakeRepaint() || repaint_;
  repaint_ = false;
  return asked;
}

}  // namespace brumvik
