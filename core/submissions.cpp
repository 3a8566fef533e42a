// The queue of submissions to the world table and their files.
#include "core/submissions.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

#include "platform/file.h"
#include "platform/status.h"
#include "platform/store.h"

namespace brumvik {

namespace {

// Keeps a small queue of finished games' replays, one file per slot, and carries each to a server
// until it is accepted or refused. OfferRecord hands a replay to Add, which picks a slot and saves
// it; Tick, called over and over, collects the answer to the one request in flight and then starts
// the next one due. Answered moves a submission from unsent to pending to a verdict, rewriting its
// file at each such change, while Failed only puts off the next try. Load must run before the rest
// so that earlier submissions resume, as OpenWorldTable sees to. Line and WorldLineText turn the
// newest submission into a text for the player.
constexpr std::string_view kHeader = "# Brumvik! world table submission\n";
constexpr std::string_view kSuffix = ".submission";
// A failed send is tried again after 5 s, then twice as long each time, up to ten minutes; a
// pending one is asked after 1 s, then twice as long each time, up to half a minute.
constexpr double kFirstRetry = 5, kLongestRetry = 600;
constexpr double kFirstAsk = 1, kLongestAsk = 30;

// The wait before try number `times`, counted from 1: Backoff(5, 600, 1) is 5, the third gives 20,
// the seventh 320, and the eighth would be 640 but is cut to 600. The loop stops once the limit is
// reached, so a large count costs nothing and cannot overflow.
double Backoff(double first, double longest, int times) {
  double wait = first;
  for (int i = 1; i < times && wait < longest; ++i) wait *= 2;
  return std::min(wait, longest);
}

// These words are the file format: SubmissionText writes them and ReadSubmission compares against
// them, so changing one makes the files already stored unreadable.
std::string_view StateName(Submission::State state) {
  switch (state) {
    case Submission::kUnsent:
      return "unsent";
    case Submission::kPending:
      return "pending";
    case Submission::kAccepted:
      return "accepted";
    case Submission::kRefused:
      return "refused";
  }
  return "unsent";
}

// A line's value as one line: what a server says may hold anything.
std::string OneLine(std::string_view text) {
  // A line feed left in a name or reason would start a new field when the file is read back. The
  // cast keeps UTF-8 bytes from 0x80 up from counting as negative, and so as control characters,
  // where char is signed.
  std::string line;
  for (const char c : text) line += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
  return line;
}

// A submission's id as the server gives it: kept in its file and sent back in a path, so only
// letters, digits, '-' and '_', and not too many of them. Anything else is an answer not
// understood.
bool IsId(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (const char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
          c == '-' || c == '_'))
      return false;
  return true;
}

// The whole text must be the number: an empty text, "+5" or "12 " fails, as does a value too big
// for the type of *out. "12x" also fails but has already stored 12, so callers must go by the
// result and not by *out.
bool ReadNumber(std::string_view text, auto* out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return error == std::errc() && end == text.data() + text.size();
}

// Handles codes up to 0xFFFF, all that four hex digits can give, so there is no four-byte form.
// Code 0x416 takes the two-byte branch: 0xC0 | 0x10 is D0 and 0x80 | 0x16 is 96.
void AppendUtf8(uint32_t code, std::string* text) {
  if (code < 0x80) {
    *text += static_cast<char>(code);
  } else if (code < 0x800) {
    *text += static_cast<char>(0xC0 | (code >> 6));
    *text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *text += static_cast<char>(0xE0 | (code >> 12));
    *text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *text += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// A query's or a path's piece with everything but unreserved characters %-escaped.
std::string Escaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (const char c : text) {
    // Unsigned, because the value is shifted and masked into indexes of kHex; a negative char
    // would index outside it. UTF-8 is escaped byte by byte: C3 A9 becomes "%C3%A9", and a space
    // "%20".
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      escaped += c;
    } else {
      escaped += '%';
      escaped += kHex[u >> 4];
      escaped += kHex[u & 15];
    }
  }
  return escaped;
}

// The server's answers are one flat JSON object of strings and numbers. The value of `key` (a
// string decoded, a number as written), or nothing when the text is no such object or lacks it.
std::optional<std::string> JsonField(std::string_view json, std::string_view key) {
  // The one reading position, shared by both lambdas and the loop below: each piece leaves it just
  // past what it has read.
  size_t i = 0;
  const auto skip = [&] {
    while (i < json.size() &&
           (json[i] == ' ' || json[i] == '\n' || json[i] == '\r' || json[i] == '\t'))
      ++i;
  };
  // Reads a quoted string starting at i and leaves i after the closing quote. Nothing comes back
  // when there is no opening quote or the text ends before the closing one.
  const auto string = [&]() -> std::optional<std::string> {
    if (i >= json.size() || json[i] != '"') return std::nullopt;
    std::string text;
    for (++i; i < json.size(); ++i) {
      const char c = json[i];
      if (c == '"') {
        ++i;
        return text;
      }
      if (c != '\\') {
        text += c;
        continue;
      }
      if (++i >= json.size()) return std::nullopt;
      // Escaped control characters turn into spaces, so these escapes cannot break a reason over
      // several lines.
      switch (json[i]) {
        case 'n':
        case 'r':
        case 't':
        case 'b':
        case 'f':
          text += ' ';
          break;
        case 'u': {
          // Asks for the four digits and at least one character more, since the closing quote has
          // to follow anyway.
          if (i + 4 >= json.size()) return std::nullopt;
          uint32_t code = 0;
          for (size_t k = 1; k <= 4; ++k) {
            const char h = json[i + k];
            const int digit = h >= '0' && h <= '9'   ? h - '0'
                              : h >= 'a' && h <= 'f' ? h - 'a' + 10
                              : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                     : -1;
            if (digit < 0) return std::nullopt;
            code = code * 16 + static_cast<uint32_t>(digit);
          }
          // Stops on the last digit; the loop's own ++i steps past it. Each half of a surrogate
          // pair comes through here separately and gives its own U+FFFD.
          i += 4;
          // A character outside the first plane (a surrogate pair) is not worth the reading.
          AppendUtf8(code >= 0xD800 && code <= 0xDFFF ? 0xFFFD : code, &text);
          break;
        }
        default:
          text += json[i];  // \" \\ \/
      }
    }
    return std::nullopt;
  };
  skip();
  if (i >= json.size() || json[i] != '{') return std::nullopt;
  ++i;
  for (;;) {
    skip();
    const std::optional<std::string> name = string();
    // An empty object ends here, and so does a comma with no further name after it.
    if (!name) return std::nullopt;
    skip();
    if (i >= json.size() || json[i] != ':') return std::nullopt;
    ++i;
    skip();
    std::optional<std::string> value;
    if (i < json.size() && json[i] == '"') {
      value = string();
    } else {
      // A bare value runs up to a comma, a brace or a space and is not checked to be a number;
      // ReadNumber does that where one is wanted. A nested object or array stops the scan at its
      // first character, leaves the value empty and so fails the whole reading.
      const size_t from = i;
      while (i < json.size() && json[i] != ',' && json[i] != '}' && json[i] != ' ' &&
             json[i] != '\n' && json[i] != '{' && json[i] != '[')
        ++i;
      if (i > from) value = std::string(json.substr(from, i - from));
    }
    if (!value) return std::nullopt;
    // The first match wins and what follows it is not looked at, so a text cut off after the
    // wanted field still gives its value.
    if (*name == key) return value;
    skip();
    if (i < json.size() && json[i] == ',') {
      ++i;
      continue;
    }
    return std::nullopt;  // the end of the object, or no object
  }
}

}  // namespace

Submissions* WorldTable = nullptr;

// "/games/brumvik/records" gives "/games/brumvik/world-table"; a bare file name gives the relative
// "world-table". The slash is kept from the original path, whichever kind it is.
std::string SubmissionsFolder(const std::string& table_path) {
  // By hand, as SettingsPathBeside does: the paths are UTF-8 everywhere.
  const size_t slash = table_path.find_last_of("/\\");
  return (slash == std::string::npos ? std::string() : table_path.substr(0, slash + 1)) +
         "world-table";
}

// The slot is not written, as the file's name carries it, nor are due, failures and asks, which
// belong to the running game. The replay comes last as raw bytes after its length, since it may
// itself contain line feeds.
std::string SubmissionText(const Submission& s) {
  std::string text(kHeader);
  text += "order " + std::to_string(s.order) + "\n";
  text += "state ";
  text += StateName(s.state);
  text += "\nscore " + std::to_string(s.score) + "\n";
  text += "place " + std::to_string(s.place) + "\n";
  text += "name " + OneLine(s.name) + "\n";
  text += "id " + OneLine(s.id) + "\n";
  text += "reason " + OneLine(s.reason) + "\n";
  text += "replay " + std::to_string(s.replay.size()) + "\n";
  text += s.replay;
  return text;
}

// Strict on purpose of the format: an unknown field, a line without a space or a missing required
// field refuses the whole file. The fields may come in any order, except that "replay" ends the
// reading and must therefore be last.
std::optional<Submission> ReadSubmission(std::string_view text) {
  if (!text.starts_with(kHeader)) return std::nullopt;
  text.remove_prefix(kHeader.size());
  Submission s;
  bool has_order = false, has_state = false, has_score = false, has_name = false;
  for (;;) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    const size_t space = line.find(' ');
    // Empty values still pass, because the writer puts the space after the field's name even when
    // nothing follows: "id " is a valid line.
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view field = line.substr(0, space), value = line.substr(space + 1);
    if (field == "order") {
      has_order = ReadNumber(value, &s.order);
    } else if (field == "state") {
      for (const Submission::State state : {Submission::kUnsent, Submission::kPending,
                                            Submission::kAccepted, Submission::kRefused}) {
        if (value == StateName(state)) {
          s.state = state;
          has_state = true;
        }
      }
      if (!has_state) return std::nullopt;
    } else if (field == "score") {
      has_score = ReadNumber(value, &s.score) && s.score >= 0;
    } else if (field == "place") {
      if (!ReadNumber(value, &s.place) || s.place < 0) return std::nullopt;
    } else if (field == "name") {
      has_name = !value.empty();
      s.name = value;
    } else if (field == "id") {
      s.id = value;
    } else if (field == "reason") {
      s.reason = value;
    } else if (field == "replay") {
      size_t bytes = 0;
      // The length must equal what is left exactly, so a file cut short or with bytes added at its
      // end is refused.
      if (!ReadNumber(value, &bytes) || bytes != text.size() ||
          bytes > Submissions::kMostReplayBytes)
        return std::nullopt;
      s.replay = text;
      break;
    } else {
      return std::nullopt;
    }
  }
  if (!has_order || !has_state || !has_score || !has_name) return std::nullopt;
  // What each state needs: something to send, an id to ask about, a place.
  if ((s.state == Submission::kUnsent && s.replay.empty()) ||
      (s.state == Submission::kPending && s.id.empty()) ||
      (s.state == Submission::kAccepted && s.place <= 0))
    return std::nullopt;
  return s;
}

Submissions::Submissions(std::string folder, std::unique_ptr<platform::HttpClient> client,
                         Clock clock)
    : folder_(std::move(folder)), client_(std::move(client)), clock_(std::move(clock)) {}

std::string Submissions::PathOf(const Submission& s) const {
  return folder_ + "/" + std::to_string(s.slot) + std::string(kSuffix);
}

void Submissions::Load(std::vector<std::string>* complaints) {
  // Starts from nothing, including any request in flight: its slot number would mean nothing for
  // the newly read list.
  submissions_.clear();
  asking_ = -1;
  ++revision_;
  for (int slot = 0; slot < kSlots; ++slot) {
    Submission probe;
    probe.slot = slot;
    const std::string path = PathOf(probe);
    std::FILE* file = platform::OpenFile(path, "rb");
    if (file == nullptr) continue;  // none kept there
    std::string text;
    char buffer[16384];
    size_t got = 0;
    // Stops soon after the largest replay plus 4096 bytes for the lines before it, so an oversized
    // file is not read whole into memory.
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 &&
           text.size() <= kMostReplayBytes + 4096)
      text.append(buffer, got);
    std::fclose(file);
    std::optional<Submission> read = ReadSubmission(text);
    if (!read) {
      // The file stays on disk, but its slot counts as free, so a later Add may overwrite it.
      complaints->push_back(path + " is damaged; that submission to the world table is lost");
      continue;
    }
    read->slot = slot;
    // Clock readings do not carry over from one run to the next, so whatever was waiting is due at
    // once.
    read->due = 0;
    submissions_.push_back(std::move(*read));
  }
}

// An error returned here does not mean the new submission was turned down: it is queued either
// way, and the message tells of an older one pushed out to make room.
platform::Status Submissions::Add(const std::string& name, int score, std::string replay) {
  // The free slot, or the oldest with a verdict, or else the oldest of all (told: it is lost).
  std::vector<bool> taken(kSlots, false);
  uint64_t newest = 0;
  for (const Submission& s : submissions_) {
    taken[static_cast<size_t>(s.slot)] = true;
    newest = std::max(newest, s.order);
  }
  // With every slot taken, find gives the end, and the slot comes out as kSlots.
  int slot = static_cast<int>(std::find(taken.begin(), taken.end(), false) - taken.begin());
  platform::Status lost;
  if (slot == kSlots) {
    auto oldest = submissions_.end();
    for (auto it = submissions_.begin(); it != submissions_.end(); ++it) {
      // Answered finds its submission by slot alone, so reusing this slot now would apply the old
      // request's answer to the new submission.
      if (it->slot == asking_) continue;  // its answer is on its way
      const bool done = it->state == Submission::kAccepted || it->state == Submission::kRefused;
      const bool oldest_done =
          oldest != submissions_.end() &&
          (oldest->state == Submission::kAccepted || oldest->state == Submission::kRefused);
      // A verdict outweighs age, and age decides between equals: among a pending one of order 3,
      // an accepted one of order 9 and a refused one of order 7, the one of order 7 goes.
      if (oldest == submissions_.end() || (done && !oldest_done) ||
          (done == oldest_done && it->order < oldest->order))
        oldest = it;
    }
    if (oldest->state == Submission::kUnsent || oldest->state == Submission::kPending)
      lost =
          platform::Status::Error("the world table's queue is full: the record of " + oldest->name +
                                  " (" + std::to_string(oldest->score) + ") will not be sent");
    // Taken before the erase, which leaves the iterator invalid.
    slot = oldest->slot;
    submissions_.erase(oldest);
  }
  Submission s;
  s.slot = slot;
  // One above the highest order still in the queue, which makes this the newest for Line and the
  // last in turn for Tick.
  s.order = newest + 1;
  s.name = name;
  s.score = score;
  s.replay = std::move(replay);
  s.due = 0;
  submissions_.push_back(std::move(s));
  ++revision_;
  Keep(submissions_.back());
  return lost;
}

// A failed save does not stop the sending, as the submission stays in memory. told_ holds the last
// message reported, so the same trouble is not reported again at every change.
void Submissions::Keep(const Submission& s) {
  if (platform::Status kept = platform::SaveFile(PathOf(s), SubmissionText(s));
      !kept && kept.message() != told_) {
    told_ = kept.message();
    platform::Report(kept.message() + "; the world table's submission is kept only while the " +
                     "game runs");
  }
}

void Submissions::Tick(const Settings& settings) {
  // Comes before the settings check, so that an answer already under way is still collected after
  // the player switches the world table off. While it is outstanding no other request starts.
  if (asking_ >= 0) {
    std::optional<platform::HttpAnswer> answer = client_->Take();
    if (!answer) return;
    Answered(*answer);
  }
  if (!settings.world_table || !client_) return;
  const double now = clock_();
  Submission* next = nullptr;
  for (Submission& s : submissions_) {
    if (s.state != Submission::kUnsent && s.state != Submission::kPending) continue;
    // One that is waiting does not hold up the others: among those due, the lowest order goes
    // first.
    if (s.due > now) continue;
    if (next == nullptr || s.order < next->order) next = &s;
  }
  if (next) Start(*next, settings);
}

void Submissions::Start(Submission& s, const Settings& settings) {
  platform::HttpRequest request;
  const std::string address = WorldAddressOrDefault(settings.world_address);
  if (s.state == Submission::kUnsent) {
    request.method = platform::HttpRequest::kPost;
    request.url = address + "/api/v1/submissions?name=" + Escaped(s.name);
    request.body = s.replay;
    request.content_type = "application/gzip";
  } else {
    request.url = address + "/api/v1/submissions/" + Escaped(s.id);
  }
  // When the client does not take the request, asking_ stays -1 and the due time is untouched, so
  // the next Tick tries again.
  if (client_->Start(std::move(request))) asking_ = s.slot;
}

// Counting first makes the first failure wait the shortest time: 5 s for a sending, 1 s for an
// asking. The file is not rewritten, because it holds neither the count nor the time.
void Submissions::Failed(Submission& s, bool sending) {
  ++s.failures;
  s.due = clock_() + Backoff(sending ? kFirstRetry : kFirstAsk,
                             sending ? kLongestRetry : kLongestAsk, s.failures);
  ++revision_;
}

void Submissions::Answered(const platform::HttpAnswer& answer) {
  // Cleared before anything else, so that each early return below leaves the queue ready for
  // another request.
  const int slot = std::exchange(asking_, -1);
  const auto found = std::find_if(submissions_.begin(), submissions_.end(),
                                  [slot](const Submission& s) { return s.slot == slot; });
  if (found == submissions_.end()) return;
  Submission& s = *found;
  const int status = answer.status;
  // No answer, the server's trouble, or "not now": the same request again later.
  const bool again = status == 0 || status >= 500 || status == 408 || status == 429 ||
                     (status < 400 && (status < 200 || status >= 300));
  if (s.state == Submission::kUnsent) {
    if (again) return Failed(s, true);
    // Past the check for another try, only 2xx and the 4xx codes other than 408 and 429 remain,
    // and such a 4xx is final for a sending.
    if (status >= 400) {
      s.state = Submission::kRefused;
      s.reason = JsonField(answer.body, "error")
                     .value_or("the server refused it (status " + std::to_string(status) + ")");
    } else {
      const std::optional<std::string> id = JsonField(answer.body, "id");
      // A success without a usable id leaves nothing to ask about later, so the replay is sent
      // again after the usual wait.
      if (!id || !IsId(*id)) return Failed(s, true);
      s.state = Submission::kPending;
      s.id = *id;
      s.failures = 0;
      s.due = clock_() + kFirstAsk;
    }
  } else {
    // This is why a pending submission keeps its replay: it may have to be sent a second time.
    if (status == 404) {
      // The server has forgotten it (a table started afresh): the same replay again.
      s.state = Submission::kUnsent;
      s.id.clear();
      s.failures = 0;
      s.due = clock_();
    } else if (again || status >= 400) {
      return Failed(s, false);
    } else {
      const std::string state = JsonField(answer.body, "state").value_or("");
      int place = 0;
      // "accepted" without a place above zero matches none of the branches below either, so it
      // ends as an answer not understood.
      if (state == "accepted" && ReadNumber(JsonField(answer.body, "place").value_or(""), &place) &&
          place > 0) {
        s.state = Submission::kAccepted;
        s.place = place;
      } else if (state == "refused") {
        s.state = Submission::kRefused;
        s.reason = JsonField(answer.body, "reason").value_or("");
      } else if (state == "pending") {
        s.failures = 0;
        // asks grows with each "pending", so the waits run 1, 2, 4, 8, 16 and then 30 s. Nothing
        // stored in the file has changed, hence the return without saving.
        s.due = clock_() + Backoff(kFirstAsk, kLongestAsk, ++s.asks);
        return;
      } else {
        return Failed(s, false);  // an answer not understood: asked again
      }
    }
  }
  // After a verdict the replay is not needed any more, and dropping it keeps the file and the
  // memory small.
  if (s.state == Submission::kAccepted || s.state == Submission::kRefused) s.replay.clear();
  s.reason = OneLine(s.reason);
  ++revision_;
  Keep(s);
}

// Blocks the caller for roughly `seconds` at most, driving Tick itself. True means that nothing is
// left to wait for, which includes submissions whose request failed; false means that time ran
// out.
bool Submissions::Settle(const Settings& settings, double seconds) {
  if (!settings.world_table || !client_) return true;
  using Clock = std::chrono::steady_clock;
  // The deadline runs on the steady clock and not on clock_, which the owner supplies and which
  // only governs the due times.
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  // Each submission settles when it has a verdict, or when a request for it failed here.
  std::vector<std::pair<int, int>> failures;  // slot, failures at the start
  for (const Submission& s : submissions_) failures.emplace_back(s.slot, s.failures);
  // A count above the one noted at the start means a failure during this call: 0 then and 1 now
  // counts as failed, while 2 then and 2 now is still open.
  const auto failed_here = [&](const Submission& s) {
    for (const auto& [slot, before] : failures)
      if (slot == s.slot) return s.failures > before;
    return false;
  };
  for (;;) {
    bool open = false;
    for (Submission& s : submissions_) {
      if ((s.state != Submission::kUnsent && s.state != Submission::kPending) || failed_here(s))
        continue;
      // A pending one that is still pending is asked again: no failure, but not settled.
      open = true;
      // Brings a later due time forward to now, so that the waits between tries do not use up the
      // time allowed.
      if (asking_ != s.slot) s.due = std::min(s.due, clock_());
    }
    if (!open && asking_ < 0) return true;
    if (Clock::now() > deadline) return false;
    Tick(settings);
    // A pending one is asked again at once: a little pause keeps that from hammering the server.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Speaks only for the submission of the highest order; older ones still in the queue do not show.
WorldLine Submissions::Line(const Settings& settings) const {
  WorldLine line;
  if (!settings.world_table) return line;
  const Submission* newest = nullptr;
  for (const Submission& s : submissions_)
    if (newest == nullptr || s.order > newest->order) newest = &s;
  if (newest == nullptr) return line;
  switch (newest->state) {
    case Submission::kUnsent:
      // A sending that has failed at least once reads as "later" until it succeeds; a pending one
      // reads as "sending" even when asking about it fails.
      line.kind = newest->failures > 0 ? WorldLine::kLater : WorldLine::kSending;
      break;
    case Submission::kPending:
      line.kind = WorldLine::kSending;
      break;
    case Submission::kAccepted:
      line.kind = WorldLine::kPlace;
      line.place = newest->place;
      break;
    case Submission::kRefused:
      line.kind = WorldLine::kRefused;
      line.reason = newest->reason;
      break;
  }
  return line;
}

std::unique_ptr<Submissions> OpenWorldTable(const std::string& table_path,
                                            std::unique_ptr<platform::HttpClient> client) {
  // Copied into the clock below, which outlives this function. Time therefore counts in seconds
  // from here, and a due time of 0 has already come.
  const auto start = std::chrono::steady_clock::now();
  auto queue =
      std::make_unique<Submissions>(SubmissionsFolder(table_path), std::move(client), [start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      });
  std::vector<std::string> complaints;
  queue->Load(&complaints);
  for (const std::string& complaint : complaints) platform::Report(complaint);
  return queue;
}

void OfferRecord(const std::string& name, int score, std::string replay) {
  if (WorldTable == nullptr || !PlayerSettings.world_table) return;
  // ReadSubmission refuses a longer replay, so one let through here would be lost as damaged at
  // the next start.
  if (replay.size() > Submissions::kMostReplayBytes) {
    platform::Report("this record's replay is too long for the world table; it is not sent");
    return;
  }
  if (const platform::Status added = WorldTable->Add(name, score, std::move(replay)); !added)
    platform::Report(added.message());
}

// Takes the refusal's reason as it stands, in whatever language the server wrote it; only the
// words before it follow the player's language.
std::string WorldLineText(const WorldLine& line, Language language) {
  const bool ru = language == Language::kRussian;
  switch (line.kind) {
    case WorldLine::kNothing:
      return {};
    case WorldLine::kSending:
      return ru ? "мировая таблица: отправляем..." : "world table: sending...";
    case WorldLine::kLater:
      return ru ? "мировая таблица: нет связи, отправим позже"
                : "world table: no connection, sending later";
    case WorldLine::kPlace:
      return (ru ? "место в мире: " : "world place ") + std::to_string(line.place);
    case WorldLine::kRefused:
      return (ru ? "мировая таблица не приняла: " : "the world table refused it: ") + line.reason;
  }
  return {};
}

}  // namespace brumvik
