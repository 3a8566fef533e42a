// The store, on SQLite and on PostgreSQL alike: the queue's states and leases, one entry per
// game, the board's order and week, hiding, a database that keeps what was written, and two
// stores on one database (two machines) taking jobs at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <pqxx/pqxx>
#include <string>
#include <thread>

#include "board/store.h"
#include "tests/board/databases.h"

namespace brumvik::board {
namespace {

namespace fs = std::filesystem;
using boardtest::Database;

// Monday 14 December 2026, 00:00 UTC.
constexpr int64_t kMonday = 1797206400;

// Every TEST_P below runs once for each database. The tests pass their own times to the store
// instead of reading a clock, so leases and weeks can be checked to the second.
class BoardStoreTest : public testing::TestWithParam<Database> {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("brumvik-store-test-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // The database must exist before it is opened. `where_` is kept so that a test can open
    // further stores on it or query it directly.
    where_ = boardtest::FreshDatabase(GetParam(), folder_);
    store_ = Open();
  }
  void TearDown() override {
    // Closes the store before its files are removed.
    store_.reset();
    fs::remove_all(folder_);
  }
  // Opens one more store on the test's database. A failure is reported and gives null, so callers
  // that go on to use the store assert on it first.
  std::unique_ptr<Store> Open() {
    auto store = OpenStore(where_);
    EXPECT_TRUE(store) << store.message();
    return store ? std::move(*store) : nullptr;
  }
  // Submits bytes that must be new. The digest is made from the bytes, so equal bytes get equal
  // digests; a test that wants a duplicate calls `store_->Submit` itself, because this helper
  // fails on a known one.
  std::string Submit(const std::string& bytes, int64_t at, const std::string& name = "Anna") {
    auto added = store_->Submit({name, "127.0.0.1", bytes, "digest of " + bytes}, at);
    EXPECT_TRUE(added) << added.message();
    EXPECT_FALSE(added->known);
    return added->id;
  }
  // Takes a job that must be there. Tests that expect none call `TakeJob` directly.
  Job Take(int64_t now, int lease = 60) {
    auto job = store_->TakeJob(now, lease);
    EXPECT_TRUE(job) << job.message();
    EXPECT_TRUE(*job) << "no job at " << now;
    // Two layers to unwrap: the result, which may be an error, and the optional, which is empty
    // when no job is free. An empty Job lets the test go on to report its other failures.
    return job && *job ? **job : Job{};
  }
  // Level, car and version are fixed values that the board's order test reads back; score and game
  // are what the tests vary.
  static Verdict Accepted(int score, const std::string& game) {
    Verdict v;
    v.accepted = true;
    v.score = score;
    v.level = 2;
    v.car = 1;
    v.game = game;
    v.version = "1.0.0";
    return v;
  }
  SubmissionState StateOf(const std::string& id) {
    auto state = store_->State(id);
    EXPECT_TRUE(state && *state);
    return state && *state ? **state : SubmissionState{};
  }
  // Submits, takes and accepts one game.
  std::string AcceptedEntry(int score, const std::string& game, int64_t at) {
    // The time is part of the bytes, so "game-1" at `kMonday` and at `kMonday + 2` are two
    // submissions of one game, not one known file.
    const std::string id = Submit(game + std::to_string(at), at);
    const Job job = Take(at);
    // Take hands out the oldest free job, so this helper needs a queue with no older one waiting.
    EXPECT_EQ(job.id, id);
    EXPECT_TRUE(store_->Finish(job, Accepted(score, game), at));
    return id;
  }

  fs::path folder_;
  std::string where_;  // the --db of the database
  std::unique_ptr<Store> store_;
};

TEST_P(BoardStoreTest, TheSameBytesAreOneSubmission) {
  const std::string id = Submit("replay", kMonday);
  // Name, address and time all differ; only the bytes and their digest are the same.
  auto again = store_->Submit({"Boris", "10.0.0.2", "replay", "digest of replay"}, kMonday + 5);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->known);
  EXPECT_EQ(again->id, id);
}

TEST_P(BoardStoreTest, JobsAreTakenOldestFirstAndOnceWhileLeased) {
  // Submitted in the opposite order to their times, so a queue that went by insertion would hand
  // out the wrong job first.
  const std::string second = Submit("b", kMonday + 2);
  const std::string first = Submit("a", kMonday + 1);
  EXPECT_EQ(Take(kMonday + 10).id, first);
  EXPECT_EQ(Take(kMonday + 10).id, second);
  // Both leases run until `kMonday + 70`, so nothing is free. That is a successful result holding
  // an empty optional, not an error.
  auto none = store_->TakeJob(kMonday + 10, 60);
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
  EXPECT_EQ(StateOf(first).state, "pending");  // running reads as pending
}

TEST_P(BoardStoreTest, AJobWhoseLeaseRanOutIsTakenAgainAndOnlyTheLatestAttemptCounts) {
  const std::string id = Submit("a", kMonday);
  // A lease of 30 seconds from `kMonday` still holds at +29 and has run out at exactly +30.
  const Job stale = Take(kMonday, 30);
  auto early = store_->TakeJob(kMonday + 29, 30);
  ASSERT_TRUE(early);
  EXPECT_FALSE(*early);
  const Job again = Take(kMonday + 30, 30);
  EXPECT_EQ(again.id, id);
  // The attempt number tells the two holders of the same job apart; the stale one still carries 1.
  EXPECT_EQ(again.attempt, 2);
  // The first worker wakes up late: its verdict is dropped.
  ASSERT_TRUE(store_->Finish(stale, Accepted(500, "game"), kMonday + 31));
  // Still pending: the second attempt holds the job, and the late acceptance has not touched it.
  EXPECT_EQ(StateOf(id).state, "pending");
  Verdict refused;
  refused.reason = "checkpoint differs";
  ASSERT_TRUE(store_->Finish(again, refused, kMonday + 32));
  EXPECT_EQ(StateOf(id).state, "refused");
  EXPECT_EQ(StateOf(id).reason, "checkpoint differs");
  // Finished is finished: a stale release changes nothing.
  ASSERT_TRUE(store_->Release(again));
  EXPECT_EQ(StateOf(id).state, "refused");
}

TEST_P(BoardStoreTest, ReleasedJobsAreQueuedAgain) {
  const std::string id = Submit("a", kMonday);
  const Job job = Take(kMonday);
  ASSERT_TRUE(store_->Release(job));
  // The lease would have held until `kMonday + 60`; the release makes the job free at once. The
  // attempt still goes up, so a verdict from the released holder can be told from the new one.
  EXPECT_EQ(Take(kMonday + 1).attempt, 2);
  ASSERT_TRUE(store_->ReleaseAll());
  // ReleaseAll frees the job without being given it, though its second lease has barely begun.
  EXPECT_EQ(Take(kMonday + 1).id, id);
}

TEST_P(BoardStoreTest, TheSameGameAgainIsItsFirstEntry) {
  const std::string first = AcceptedEntry(300, "game-1", kMonday);
  const std::string other = AcceptedEntry(400, "game-2", kMonday + 1);
  // A third submission with bytes of its own, but a game that already has an entry. It is accepted
  // without adding a row, and its state reports the place of the first entry: 400 points are
  // first, these 300 second.
  const std::string again = AcceptedEntry(300, "game-1", kMonday + 2);
  auto board = store_->Board(Period::kAll, kMonday + 3, 100);
  ASSERT_TRUE(board);
  ASSERT_EQ(board->size(), 2u);
  EXPECT_EQ((*board)[0].id, other);
  EXPECT_EQ((*board)[1].id, first);
  EXPECT_EQ(StateOf(again).state, "accepted");
  EXPECT_EQ(StateOf(again).place, 2);
  EXPECT_EQ(StateOf(again).score, 300);
}

TEST_P(BoardStoreTest, TheBoardIsBestFirstThenEarliestAndCountsItsPlaces) {
  // Neither the order of insertion nor the times alone give the expected board. 900 leads; the two
  // entries of 200 are then split by time, +40 before +50.
  const std::string late = AcceptedEntry(200, "a", kMonday + 50);
  const std::string best = AcceptedEntry(900, "b", kMonday + 60);
  const std::string early = AcceptedEntry(200, "c", kMonday + 40);
  auto board = store_->Board(Period::kAll, kMonday + 100, 100);
  ASSERT_TRUE(board);
  ASSERT_EQ(board->size(), 3u);
  EXPECT_EQ((*board)[0].id, best);
  EXPECT_EQ((*board)[1].id, early);
  EXPECT_EQ((*board)[2].id, late);
  for (int i = 0; i < 3; ++i) EXPECT_EQ((*board)[i].place, i + 1);
  EXPECT_EQ(StateOf(late).place, 3);
  EXPECT_EQ((*board)[0].car, 1);
  EXPECT_EQ((*board)[0].level, 2);
  EXPECT_EQ((*board)[0].version, "1.0.0");
  auto top = store_->Board(Period::kAll, kMonday + 100, 2);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->size(), 2u);
}

TEST_P(BoardStoreTest, AWeekStartsOnMondayAtMidnightUtc) {
  EXPECT_EQ(WeekStart(kMonday), kMonday);
  // One second before Monday is still Sunday, so its week began seven days earlier.
  EXPECT_EQ(WeekStart(kMonday - 1), kMonday - 7 * 86400);
  EXPECT_EQ(WeekStart(kMonday + 7 * 86400 - 1), kMonday);
  // The epoch's Monday lies before it, so the result is negative, -259200; times before 1970 are
  // not cut off at zero.
  EXPECT_EQ(WeekStart(0), -3 * 86400);  // Thursday 1 January 1970
  AcceptedEntry(900, "last Sunday", kMonday - 1);
  const std::string monday = AcceptedEntry(100, "this Monday", kMonday);
  // Read on that week's Sunday, 6 days and 1 second after the better entry. A window of the last
  // seven days would include it; the calendar week does not.
  auto week = store_->Board(Period::kWeek, kMonday + 6 * 86400, 100);
  ASSERT_TRUE(week);
  ASSERT_EQ(week->size(), 1u);
  EXPECT_EQ((*week)[0].id, monday);
  // Places are counted within the period: the 900 points of the week before do not push this entry
  // down.
  EXPECT_EQ((*week)[0].place, 1);
  auto all = store_->Board(Period::kAll, kMonday + 6 * 86400, 100);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->size(), 2u);
}

TEST_P(BoardStoreTest, AHiddenEntryLeavesTheBoardAndIsLogged) {
  const std::string hidden = AcceptedEntry(900, "a", kMonday);
  const std::string kept = AcceptedEntry(100, "b", kMonday + 1);
  auto done = store_->Hide(hidden, "127.0.0.1", kMonday + 2);
  ASSERT_TRUE(done);
  EXPECT_TRUE(*done);
  auto missing = store_->Hide("0000000000000000", "127.0.0.1", kMonday + 2);
  ASSERT_TRUE(missing);
  // An unknown id is false, not an error, and leaves nothing in the log: the query below finds
  // exactly one row.
  EXPECT_FALSE(*missing);
  auto board = store_->Board(Period::kAll, kMonday + 3, 100);
  ASSERT_TRUE(board);
  ASSERT_EQ(board->size(), 1u);
  EXPECT_EQ((*board)[0].id, kept);
  EXPECT_EQ(StateOf(kept).place, 1);
  // Place 0 means the entry is not on the board; the one below it has moved up to 1.
  EXPECT_EQ(StateOf(hidden).place, 0);
  auto replay = store_->EntryReplay(hidden);
  ASSERT_TRUE(replay);
  EXPECT_FALSE(*replay);
  // The log of hides is in the database.
  EXPECT_EQ(boardtest::Query(where_, "SELECT entry || ' ' || who FROM hides"),
            std::vector<std::string>{hidden + " 127.0.0.1"});
}

TEST_P(BoardStoreTest, AnEntrysReplayIsItsFirstSubmissionsBytes) {
  // The length is given because the bytes contain a zero, where a plain C string would end: 3
  // bytes and "bytes" make 8. The replay must come back whole, past that zero.
  const std::string id = Submit(std::string("\x1f\x8b\0bytes", 8), kMonday);
  ASSERT_TRUE(store_->Finish(Take(kMonday), Accepted(10, "g"), kMonday));
  auto replay = store_->EntryReplay(id);
  ASSERT_TRUE(replay && *replay);
  EXPECT_EQ(**replay, std::string("\x1f\x8b\0bytes", 8));
}

TEST_P(BoardStoreTest, WhatWasWrittenIsThereWhenTheDatabaseIsOpenedAgain) {
  const std::string accepted = AcceptedEntry(700, "g", kMonday);
  const std::string pending = Submit("p", kMonday + 1);
  // The new store is opened before the assignment destroys the old one, so both are briefly open
  // on the database.
  store_ = Open();
  ASSERT_TRUE(store_);
  EXPECT_EQ(StateOf(accepted).state, "accepted");
  EXPECT_EQ(Take(kMonday + 2).id, pending);
}

TEST_P(BoardStoreTest, ADatabaseOfANewerBoardIsRefused) {
  store_.reset();
  // Where each database counts the schema's steps applied.
  boardtest::Query(where_, GetParam() == Database::kSqlite
                               ? "PRAGMA user_version=99"
                               : "INSERT INTO board_schema (step) VALUES (99)");
  // Called directly because the Open helper would report the expected refusal as a failure.
  auto store = OpenStore(where_);
  ASSERT_FALSE(store);
  EXPECT_NE(store.message().find("newer board"), std::string::npos) << store.message();
}

// Two stores on one database, as two machines' workers, taking every job at once: each job is
// taken by one of them, once.
TEST_P(BoardStoreTest, TwoStoresTakingJobsAtOnceNeverTakeTheSameJob) {
  constexpr int kJobs = 60;
  std::map<std::string, int> taken;
  // Each id starts at 0, so a job that nobody took shows up in the final check just as one taken
  // twice does.
  for (int i = 0; i < kJobs; ++i) taken[Submit("replay " + std::to_string(i), kMonday + i)] = 0;
  std::unique_ptr<Store> other = Open();
  ASSERT_TRUE(other);
  std::vector<std::string> by[2];
  // Each thread has its own store and writes its own list, so the test needs no lock; the lists
  // are read only after both joins. A failed ASSERT ends only this function, not the test.
  const auto work = [&](Store& store, std::vector<std::string>& mine) {
    for (;;) {
      // The time stands still at `kMonday + 60` and leases last until +120, so no job can come
      // free by expiry. An id seen twice means two takers got it.
      auto job = store.TakeJob(kMonday + kJobs, 60);
      ASSERT_TRUE(job) << job.message();
      if (!*job) return;
      mine.push_back((*job)->id);
      // The job's id serves as its game, giving every job an entry of its own: the board must end
      // with all 60.
      ASSERT_TRUE(store.Finish(**job, Accepted(10, (*job)->id), kMonday + kJobs));
    }
  };
  std::thread first([&] { work(*store_, by[0]); });
  std::thread second([&] { work(*other, by[1]); });
  first.join();
  second.join();
  for (const auto& ids : by)
    for (const std::string& id : ids) ++taken[id];
  for (const auto& [id, times] : taken) EXPECT_EQ(times, 1) << id;
  // An id that was never submitted would have added a key to the map.
  EXPECT_EQ(taken.size(), static_cast<size_t>(kJobs));
  EXPECT_EQ(by[0].size() + by[1].size(), static_cast<size_t>(kJobs));
  auto board = store_->Board(Period::kAll, kMonday + kJobs, 100);
  ASSERT_TRUE(board);
  EXPECT_EQ(board->size(), static_cast<size_t>(kJobs));
}

// A worker's store that dies holding a job: another store takes it once its lease has run out,
// and once only.
TEST_P(BoardStoreTest, AJobWhoseHolderDiedIsTakenOnceByAnother) {
  const std::string id = Submit("a", kMonday);
  Take(kMonday, 30);
  store_.reset();  // its connection gone, the job never finished
  std::unique_ptr<Store> other = Open();
  ASSERT_TRUE(other);
  auto early = other->TakeJob(kMonday + 29, 30);
  ASSERT_TRUE(early);
  EXPECT_FALSE(*early);
  auto again = other->TakeJob(kMonday + 30, 30);
  ASSERT_TRUE(again && *again);
  EXPECT_EQ((*again)->id, id);
  EXPECT_EQ((*again)->attempt, 2);
  // The second lease began at +30 and runs until +60, so at +31 a third store must find nothing.
  std::unique_ptr<Store> third = Open();
  ASSERT_TRUE(third);
  auto none = third->TakeJob(kMonday + 31, 30);
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
  ASSERT_TRUE(other->Finish(**again, Accepted(50, "g"), kMonday + 32));
  // `StateOf` reads through `store_`, which was reset above. This also shows the verdict written
  // by one store through another.
  store_ = std::move(third);
  EXPECT_EQ(StateOf(id).state, "accepted");
}

INSTANTIATE_TEST_SUITE_P(Databases, BoardStoreTest, testing::ValuesIn(boardtest::kDatabases),
                         boardtest::DatabaseName);

// PostgreSQL's own: a job whose row another worker holds locked, in the middle of taking it, is
// skipped rather than waited for (without SKIP LOCKED the take would wait for that transaction,
// here for ever).
TEST(BoardPostgresStoreTest, AJobLockedByAnotherTakerIsSkippedNotWaitedFor) {
  const fs::path folder = fs::temp_directory_path() / ("brumvik-store-test-" + std::to_string(getpid()));
  // Not part of the fixture, because row locks are tested on PostgreSQL alone. The same string
  // opens the store and the plain connection below.
  const std::string where = boardtest::FreshDatabase(Database::kPostgres, folder);
  auto store = OpenStore(where);
  ASSERT_TRUE(store) << store.message();
  auto first = (*store)->Submit({"Anna", "127.0.0.1", "a", "digest a"}, kMonday);
  auto second = (*store)->Submit({"Anna", "127.0.0.1", "b", "digest b"}, kMonday + 1);
  ASSERT_TRUE(first && second);
  pqxx::connection connection(where);
  pqxx::work holder(connection);
  // The lock lasts as long as the transaction, so `holder` has to stay open across the next
  // TakeJob. The first job is the older one and would otherwise be handed out.
  holder.exec_params("SELECT id FROM submissions WHERE id = $1 FOR UPDATE", first->id);
  auto job = (*store)->TakeJob(kMonday + 2, 60);
  ASSERT_TRUE(job) << job.message();
  ASSERT_TRUE(*job);
  EXPECT_EQ((*job)->id, second->id);
  // Once the holder has gone without taking it, the first job is there to take.
  holder.abort();
  auto next = (*store)->TakeJob(kMonday + 2, 60);
  ASSERT_TRUE(next && *next);
  EXPECT_EQ((*next)->id, first->id);
}

}  // namespace
}  // namespace brumvik::board
