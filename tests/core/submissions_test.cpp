#include "core/submissions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/core/fake_http_client.h"
#include "tests/files.h"

namespace brumvik {
namespace {

namespace fs = std::filesystem;
using testing::FakeHttpClient;

const std::string kReplay = std::string("\x1f\x8b\x08", 3) + "a replay's bytes\n\0\n";

// A queue in a folder of the test's own, with a fake client and a clock the test moves.
class Queue : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("brumvik-world-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    settings_.world_table = true;
    settings_.world_address = "http://board.test:8080/";
    Reopen();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A new queue on the same folder, as the next start of the game makes it.
  std::vector<std::string> Reopen() {
    queue_ = std::make_unique<Submissions>((dir_ / "world-table").string(),
                                           std::make_unique<FakeHttpClient>(&net_),
                                           [this] { return now_; });
    std::vector<std::string> complaints;
    queue_->Load(&complaints);
    return complaints;
  }
  // Ticks; the URL of the request on its way (one the tick started, or one an answer's tick
  // started at once), or "" when there is none.
  std::string NextRequest() {
    queue_->Tick(settings_);
    return net_.busy ? net_.requests.back().url : std::string();
  }
  // Answers the request on its way and lets the queue take the answer.
  void Answer(int status, const std::string& body = {}) {
    ASSERT_TRUE(net_.busy) << "no request on its way";
    net_.Answer(status, body);
    queue_->Tick(settings_);
  }
  WorldLine Line() const { return queue_->Line(settings_); }
  const Submission& Only() const {
    EXPECT_EQ(queue_->submissions().size(), 1u);
    return queue_->submissions().front();
  }
  // Queues a record of Ann Lee's, has the server take it (202) and the queue ask about it.
  void SendAndAsk() {
    ASSERT_TRUE(queue_->Add("Ann Lee", 2350, kReplay));
    ASSERT_EQ(NextRequest(), "http://board.test:8080/api/v1/submissions?name=Ann%20Lee");
    Answer(202, R"({"id":"ab12","state":"pending"})");
    now_ += 1;
    ASSERT_EQ(NextRequest(), "http://board.test:8080/api/v1/submissions/ab12");
  }
  // Sends the queued record and has it accepted at `place`.
  void Accept(int place) {
    ASSERT_EQ(NextRequest(), "http://board.test:8080/api/v1/submissions?name=Ann%20Lee");
    Answer(202, R"({"id": "ab12", "state": "pending"})");
    now_ += 1;
    ASSERT_EQ(NextRequest(), "http://board.test:8080/api/v1/submissions/ab12");
    Answer(200,
           R"({"state":"accepted","score":2350,"level":2,"place":)" + std::to_string(place) + "}");
  }

  fs::path dir_;
  Settings settings_;
  FakeHttpClient::Line net_;
  double now_ = 100;
  std::unique_ptr<Submissions> queue_;
};

TEST_F(Queue, SendsTheReplayAndShowsThePlaceOnceAccepted) {
  ASSERT_TRUE(queue_->Add("Ann Lee", 2350, kReplay));
  EXPECT_EQ(Line().kind, WorldLine::kSending);
  ASSERT_EQ(NextRequest(), "http://board.test:8080/api/v1/submissions?name=Ann%20Lee");
  EXPECT_EQ(net_.requests[0].method, platform::HttpRequest::kPost);
  EXPECT_EQ(net_.requests[0].body, kReplay);
  EXPECT_EQ(net_.requests[0].content_type, "application/gzip");
  Answer(202, R"({"id": "ab12", "state": "pending"})");
  EXPECT_EQ(Only().state, Submission::kPending);
  // Asked again a moment later, not at once, and again while the server still works on it.
  EXPECT_EQ(NextRequest(), "");
  now_ += 1;
  ASSERT_EQ(NextRequest(), "http://board.test:8080/api/v1/submissions/ab12");
  Answer(200, R"({"state": "pending"})");
  EXPECT_EQ(Line().kind, WorldLine::kSending);
  now_ += 2;
  ASSERT_EQ(NextRequest(), "http://board.test:8080/api/v1/submissions/ab12");
  Answer(200, R"({"state": "accepted", "score": 2350, "level": 2, "place": 7})");
  EXPECT_EQ(Line(), (WorldLine{WorldLine::kPlace, 7, ""}));
  EXPECT_EQ(WorldLineText(Line(), Language::kEnglish), "world place 7");
  EXPECT_EQ(WorldLineText(Line(), Language::kRussian), "место в мире: 7");
  // Nothing more is asked, and the next start still knows the place, without the replay.
  now_ += 1000;
  EXPECT_EQ(NextRequest(), "");
  EXPECT_TRUE(Reopen().empty());
  EXPECT_EQ(Line(), (WorldLine{WorldLine::kPlace, 7, ""}));
  EXPECT_TRUE(Only().replay.empty());
  EXPECT_EQ(NextRequest(), "");
}

TEST_F(Queue, KeptWhileOfflineAndSentAtTheNextStart) {
  ASSERT_TRUE(queue_->Add("Ann Lee", 2350, kReplay));
  ASSERT_NE(NextRequest(), "");
  Answer(0);  // no network
  EXPECT_EQ(Line().kind, WorldLine::kLater);
  // Tried again later, each time after a longer wait.
  EXPECT_EQ(NextRequest(), "");
  now_ += 5;
  ASSERT_NE(NextRequest(), "");
  Answer(0);
  now_ += 9;
  EXPECT_EQ(NextRequest(), "");
  now_ += 1;
  ASSERT_NE(NextRequest(), "");
  Answer(0);
  // The game closes; the next start sends it at once, and it is accepted.
  EXPECT_TRUE(Reopen().empty());
  EXPECT_EQ(Only().state, Submission::kUnsent);
  EXPECT_EQ(Only().replay, kReplay);
  Accept(3);
  EXPECT_EQ(Line(), (WorldLine{WorldLine::kPlace, 3, ""}));
}

// How a send's answer leaves the submission: tried again later, or refused for good.
TEST_F(Queue, ServerTroubleIsTriedAgainARefusalIsFinal) {
  struct Case {
    int status;
    std::string body;
    Submission::State state;
    std::string reason;
  };
  const Case cases[] = {
      {500, "", Submission::kUnsent, ""},
      {503, R"({"error": "busy"})", Submission::kUnsent, ""},
      {429, R"({"error": "too many submissions from this address; try again later"})",
       Submission::kUnsent, ""},
      {202, "not json", Submission::kUnsent, ""},
      // An id the queue could not keep in its file or send back in a path whole.
      {202, R"({"id": "ab\u0000 ", "state": "pending"})", Submission::kUnsent, ""},
      {202, R"({"id": "../board", "state": "pending"})", Submission::kUnsent, ""},
      {202, R"({"id": "", "state": "pending"})", Submission::kUnsent, ""},
      {400, R"({"error": "the replay's checkpoint 2 disagrees: Game.Score"})", Submission::kRefused,
       "the replay's checkpoint 2 disagrees: Game.Score"},
      {413, R"({"error":"the body is larger than 1048576 bytes"})", Submission::kRefused,
       "the body is larger than 1048576 bytes"},
      {422, R"({"error": "the name \"\u0410\\x\" breaks\nthe rules"})", Submission::kRefused,
       "the name \"А\\x\" breaks the rules"},
      {404, "<html>", Submission::kRefused, "the server refused it (status 404)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    fs::remove_all(dir_);
    net_ = {};
    Reopen();
    ASSERT_TRUE(queue_->Add("Ann Lee", 2350, kReplay));
    ASSERT_NE(NextRequest(), "");
    Answer(c.status, c.body);
    EXPECT_EQ(Only().state, c.state);
    EXPECT_EQ(Only().reason, c.reason);
    now_ += 1000;
    if (c.state == Submission::kRefused) {
      EXPECT_EQ(Line(), (WorldLine{WorldLine::kRefused, 0, c.reason}));
      EXPECT_EQ(NextRequest(), "") << "a refusal is final";
      EXPECT_TRUE(Reopen().empty());
      EXPECT_EQ(Only().reason, c.reason);
      EXPECT_EQ(NextRequest(), "");
    } else {
      EXPECT_EQ(Line().kind, WorldLine::kLater);
      EXPECT_NE(NextRequest(), "");
    }
  }
}

TEST_F(Queue, ARefusalAfterVerifyingShowsItsReason) {
  SendAndAsk();
  Answer(502);  // a proxy's trouble: asked again
  now_ += 1;
  ASSERT_NE(NextRequest(), "");
  Answer(200, R"({"state":"refused","reason":"the replay has no finished game"})");
  EXPECT_EQ(Line(), (WorldLine{WorldLine::kRefused, 0, "the replay has no finished game"}));
  EXPECT_EQ(WorldLineText(Line(), Language::kEnglish),
            "the world table refused it: the replay has no finished game");
}

TEST_F(Queue, AServerThatForgotTheSubmissionGetsTheReplayAgain) {
  SendAndAsk();
  Answer(404, R"({"error":"there is nothing at this address"})");
  EXPECT_EQ(Only().state, Submission::kUnsent);
  Accept(1);
}

TEST_F(Queue, NothingIsSentOrShownWhileTheSettingIsOff) {
  ASSERT_TRUE(queue_->Add("Ann Lee", 2350, kReplay));
  settings_.world_table = false;
  now_ += 1000;
  EXPECT_EQ(NextRequest(), "");
  EXPECT_EQ(Line(), WorldLine{});
  EXPECT_EQ(WorldLineText(Line(), Language::kEnglish), "");
  // Turned on again, the kept record goes.
  settings_.world_table = true;
  Accept(2);
}

TEST_F(Queue, OfferRecordQueuesOnlyWhenThePlayerSendsRecords) {
  WorldTable = queue_.get();
  const Settings before = PlayerSettings;
  PlayerSettings.world_table = false;
  OfferRecord("Ann Lee", 2350, kReplay);
  EXPECT_TRUE(queue_->submissions().empty());
  EXPECT_FALSE(fs::exists(dir_ / "world-table")) << "nothing written while the setting is off";
  PlayerSettings.world_table = true;
  OfferRecord("Ann Lee", 2350, kReplay);
  EXPECT_EQ(queue_->submissions().size(), 1u);
  PlayerSettings = before;
  WorldTable = nullptr;
}

TEST_F(Queue, TheNewestSubmissionIsShown) {
  ASSERT_TRUE(queue_->Add("Ann Lee", 2350, kReplay));
  Accept(4);
  ASSERT_TRUE(queue_->Add("Bob", 900, kReplay));
  EXPECT_EQ(Line().kind, WorldLine::kSending);
  ASSERT_EQ(NextRequest(), "http://board.test:8080/api/v1/submissions?name=Bob");
}

TEST_F(Queue, AFullQueueGivesUpTheOldestVerdictFirst) {
  ASSERT_TRUE(queue_->Add("Ann Lee", 2350, kReplay));
  Accept(4);
  for (int i = 1; i < Submissions::kSlots; ++i)
    ASSERT_TRUE(queue_->Add("P" + std::to_string(i), i, kReplay));
  // The accepted one makes room.
  EXPECT_TRUE(queue_->Add("New", 1, kReplay));
  for (const Submission& s : queue_->submissions()) EXPECT_NE(s.name, "Ann Lee");
  // With none accepted, the oldest unsent one is lost, and that is said.
  const platform::Status full = queue_->Add("Newer", 1, kReplay);
  EXPECT_FALSE(full);
  EXPECT_NE(full.message().find("P1 (1)"), std::string::npos) << full.message();
  EXPECT_EQ(queue_->submissions().size(), static_cast<size_t>(Submissions::kSlots));
  EXPECT_TRUE(Reopen().empty());
  EXPECT_EQ(queue_->submissions().size(), static_cast<size_t>(Submissions::kSlots));
}

// Kept files that cannot be read: each is told and left out, the others still go.
TEST_F(Queue, DamagedFilesAreToldAndLeftOut) {
  ASSERT_TRUE(queue_->Add("Ann Lee", 2350, kReplay));
  ASSERT_TRUE(queue_->Add("Bob", 900, kReplay));
  const fs::path folder = dir_ / "world-table";
  const std::string good = testfiles::ReadFile((folder / "1.submission").string());
  ASSERT_FALSE(good.empty());
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"cut short, as a process killed while writing it by hand would leave it",
       good.substr(0, good.size() - 5)},
      {"cut in its header", good.substr(0, 40)},
      {"empty", ""},
      {"garbage", "\x89PNG\r\n\x1a\n"},
      {"an unknown state", std::string(good).replace(good.find("unsent"), 6, "lost")},
      {"a negative score", std::string(good).replace(good.find("score 900"), 9, "score -9")},
      {"a replay longer than it says", good + "more"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(folder / "1.submission", std::ios::binary | std::ios::trunc) << c.text;
    // A temporary file left by a save that was killed before its rename is no submission.
    std::ofstream(folder / "1.submission.tmp", std::ios::binary) << "half";
    const std::vector<std::string> complaints = Reopen();
    ASSERT_EQ(complaints.size(), 1u);
    EXPECT_NE(complaints[0].find("1.submission is damaged"), std::string::npos) << complaints[0];
    ASSERT_EQ(queue_->submissions().size(), 1u);
    EXPECT_EQ(Only().name, "Ann Lee");
    EXPECT_EQ(Only().replay, kReplay);
  }
  // The damaged file's place is taken by the next submission, which is read back whole.
  ASSERT_TRUE(queue_->Add("Cy", 10, kReplay));
  EXPECT_TRUE(Reopen().empty());
  EXPECT_EQ(queue_->submissions().size(), 2u);
}

TEST(SubmissionFile, ReadsBackWhatItWrites) {
  Submission s;
  s.state = Submission::kRefused;
  s.order = 12;
  s.name = "Игрок 1";
  s.score = 2350;
  s.id = "ab12";
  s.reason = "a reason";
  s.replay = kReplay;
  const std::optional<Submission> read = ReadSubmission(SubmissionText(s));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->state, s.state);
  EXPECT_EQ(read->order, s.order);
  EXPECT_EQ(read->name, s.name);
  EXPECT_EQ(read->score, s.score);
  EXPECT_EQ(read->id, s.id);
  EXPECT_EQ(read->reason, s.reason);
  EXPECT_EQ(read->replay, s.replay);
}

// Submissions sent to a live table for a scripted run: every request at once, until a verdict
// or a send that finds no server; the fake answers from another thread as a real one would.
TEST_F(Queue, SettleWaitsForTheVerdictsAndStopsWhenOffline) {
  ASSERT_TRUE(queue_->Add("Ann Lee", 2350, kReplay));
  queue_.reset();
  // The fake is not thread-safe; the queue only reads it between the settle's own ticks, so
  // answering before each tick is enough: answers queued in order.
  struct Scripted : platform::HttpClient {
    std::vector<platform::HttpAnswer> answers;
    std::vector<std::string> urls;
    bool busy = false;
    bool Start(platform::HttpRequest request) override {
      urls.push_back(request.url);
      busy = true;
      return true;
    }
    std::optional<platform::HttpAnswer> Take() override {
      if (!busy || answers.empty()) return std::nullopt;
      busy = false;
      platform::HttpAnswer a = answers.front();
      answers.erase(answers.begin());
      return a;
    }
  };
  auto client = std::make_unique<Scripted>();
  Scripted* net = client.get();
  net->answers = {{202, R"({"id":"ab12","state":"pending"})", ""},
                  {200, R"({"state":"pending"})", ""},
                  {200, R"({"state":"accepted","place":5})", ""}};
  Submissions queue((dir_ / "world-table").string(), std::move(client), [this] { return now_; });
  std::vector<std::string> complaints;
  queue.Load(&complaints);
  EXPECT_TRUE(queue.Settle(settings_, 10));
  EXPECT_EQ(net->urls.size(), 3u);
  EXPECT_EQ(queue.Line(settings_), (WorldLine{WorldLine::kPlace, 5, ""}));
  // Offline: one try, then it settles without a verdict.
  ASSERT_TRUE(queue.Add("Bob", 900, kReplay));
  net->answers = {{0, "", "Connection refused"}};
  EXPECT_TRUE(queue.Settle(settings_, 10));
  EXPECT_EQ(queue.Line(settings_).kind, WorldLine::kLater);
}

}  // namespace
}  // namespace brumvik
