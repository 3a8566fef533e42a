// The world table's answers as the game reads them: whatever statuses and bytes come back from
// the address in the player's settings drive the queue of a record's submission, through the
// sending, the asking and the keeping of its file. Besides the sanitizers' findings, a run fails
// when a file the queue kept does not load again whole and the same: the next start would drop
// or garble the record.
//
// The input is a list of answers, each two bytes of status (0 is no answer at all), one byte of
// length and that many bytes of body.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/submissions.h"
#include "fuzz/scratch_folder.h"
#include "tests/core/fake_http_client.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "world_answer_fuzz: %s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using brumvik::Submission;
  const std::string folder = fuzz::ScratchFolder() + "/world-table";
  std::filesystem::remove_all(folder);
  brumvik::testing::FakeHttpClient::Line line;
  double now = 0;
  brumvik::Submissions queue(folder, std::make_unique<brumvik::testing::FakeHttpClient>(&line),
                             [&now] { return now; });
  brumvik::Settings settings;
  settings.world_table = true;
  if (!queue.Add("Anna", 1234, std::string("\x1f\x8b a replay", 11)).ok())
    Fail("the new submission was not kept");

  size_t at = 0;
  while (at + 3 <= size) {
    const int status = (data[at] | data[at + 1] << 8) % 600;
    const size_t length = std::min<size_t>(data[at + 2], size - at - 3);
    const std::string body(reinterpret_cast<const char*>(data + at + 3), length);
    at += 3 + length;
    now += 3600;            // whatever is waiting is due
    queue.Tick(settings);   // starts it
    if (line.busy) line.Answer(status, body);
    queue.Tick(settings);   // takes the answer
    (void)brumvik::WorldLineText(queue.Line(settings), brumvik::Language::kEnglish);
  }

  brumvik::Submissions again(folder, nullptr, [] { return 0.0; });
  std::vector<std::string> complaints;
  again.Load(&complaints);
  if (!complaints.empty()) Fail("a kept file did not load again: " + complaints.front());
  const std::vector<Submission>& kept = again.submissions();
  const std::vector<Submission>& made = queue.submissions();
  if (kept.size() != made.size()) Fail("a kept submission was lost");
  for (size_t i = 0; i < kept.size(); ++i) {
    if (kept[i].state != made[i].state || kept[i].name != made[i].name ||
        kept[i].score != made[i].score || kept[i].id != made[i].id ||
        kept[i].place != made[i].place || kept[i].reason != made[i].reason ||
        kept[i].replay != made[i].replay)
      Fail("a kept submission came back changed:\n" + brumvik::SubmissionText(made[i]) +
           "---\n" + brumvik::SubmissionText(kept[i]));
  }
  return 0;
}
