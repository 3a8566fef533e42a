/*
 * Keeps submissions, entries and a record of hides in one SQLite file, behind the Store interface.
 * OpenSqliteStore opens the file and brings its schema up to date before it hands the store out.
 * The submissions table is also the queue: Submit adds a pending row, TakeJob marks it running and
 * raises its attempt number, and Finish or Release change it only while that number still matches.
 * An accepted submission makes an entry under its own id, and EntryReplay relies on that to find
 * the bytes. One mutex covers each operation from start to end, so a transaction's statements are
 * not mixed with another thread's.
 */
#include "board/sqlite_store.h"

#include <sqlite3.h>

#include <cstdio>
#include <mutex>
#include <variant>

namespace brumvik::board {

namespace {

using platform::Result;
using platform::Status;

// The schema, one step a migration; PRAGMA user_version counts the steps applied. A step is
// never changed once it has shipped: a change is a new step.
constexpr const char* kMigrations[] = {
    R"sql(
CREATE TABLE submissions (
  id TEXT PRIMARY KEY,
  created INTEGER NOT NULL,
  name TEXT NOT NULL,
  address TEXT NOT NULL,
  digest TEXT NOT NULL UNIQUE,
  replay BLOB NOT NULL,
  state TEXT NOT NULL CHECK (state IN ('pending', 'running', 'accepted', 'refused')),
  lease_until INTEGER NOT NULL DEFAULT 0,
  attempts INTEGER NOT NULL DEFAULT 0,
  reason TEXT NOT NULL DEFAULT '',
  entry TEXT,
  finished INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX submissions_queue ON submissions (state, created);
CREATE TABLE entries (
  id TEXT PRIMARY KEY,
  game TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  score INTEGER NOT NULL,
  level INTEGER NOT NULL,
  car INTEGER NOT NULL,
  date INTEGER NOT NULL,
  version TEXT NOT NULL,
  hidden INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX entries_board ON entries (hidden, score DESC, date, id);
CREATE TABLE hides (
  entry TEXT NOT NULL,
  at INTEGER NOT NULL,
  who TEXT NOT NULL
);
)sql",
};

class Statement;

// Owns the connection. Each override locks mutex_ itself and std::mutex is not recursive, so an
// override must not call another one; Migrate, Exec and Error take no lock and can be used inside.
class SqliteStore : public Store {
 public:
  explicit SqliteStore(sqlite3* db) : db_(db) {}
  // sqlite3_close refuses while a statement is still open, which is why Statements live only
  // inside the methods. Closing a null handle does nothing.
  ~SqliteStore() override { sqlite3_close(db_); }

  Status Migrate();

  Result<Added> Submit(const NewSubmission& submission, int64_t now) override;
  Result<std::optional<Job>> TakeJob(int64_t now, int lease_seconds) override;
  Status Finish(const Job& job, const Verdict& verdict, int64_t now) override;
  Status Release(const Job& job) override;
  Status ReleaseAll() override;
  Result<std::optional<SubmissionState>> State(const std::string& id) override;
  Result<std::vector<Entry>> Board(Period period, int64_t now, int count) override;
  Result<std::optional<std::string>> EntryReplay(const std::string& id) override;
  Result<bool> Hide(const std::string& id, const std::string& who, int64_t now) override;

 private:
  friend class Statement;
  // Reads the connection's latest error, so it has to be called before anything else runs on the
  // connection.
  Status Error(const std::string& what) const {
    return Status::Error(what + ": " + sqlite3_errmsg(db_));
  }
  // Runs SQL that needs no values and drops any rows; on failure the SQL itself heads the message.
  Status Exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return Error(sql);
    return {};
  }

  sqlite3* db_;
  // Also keeps sqlite3_changes, sqlite3_errcode and sqlite3_errmsg about the statement just run:
  // they belong to the connection, not to a statement.
  std::mutex mutex_;
};

using Value = std::variant<int64_t, std::string, std::string_view>;

// One prepared statement with its values bound by position; text from the client is only ever
// bound, never put into the SQL.
class Statement {
 public:
  // A failed prepare leaves statement_ null and the reason in status_; Step then returns false at
  // once, so callers check only after stepping.
  Statement(SqliteStore& store, const char* sql, std::initializer_list<Value> values)
      : db_(store.db_) {
    if (sqlite3_prepare_v2(db_, sql, -1, &statement_, nullptr) != SQLITE_OK) {
      status_ = store.Error("prepare");
      return;
    }
    // SQLite numbers parameters from 1, but the result columns read by Int and Text from 0.
    int n = 1;
    for (const Value& value : values) {
      if (const int64_t* number = std::get_if<int64_t>(&value)) {
        sqlite3_bind_int64(statement_, n, *number);
      } else if (const std::string* text = std::get_if<std::string>(&value)) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes. The list of values is gone once the
        // constructor's call ends, before the first Step.
        sqlite3_bind_text(statement_, n, text->data(), static_cast<int>(text->size()),
                          SQLITE_TRANSIENT);
      } else {
        // A string_view is bound as bytes: the replay files.
        const std::string_view bytes = std::get<std::string_view>(value);
        // SQLite never finds a blob equal to text, so an id or digest to be compared with a TEXT
        // column must be passed as std::string, not as a view.
        sqlite3_bind_blob64(statement_, n, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
      }
      ++n;
    }
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // The next row: true while there is one; a failure is kept in status().
  bool Step() {
    if (!status_) return false;
    // Stepping again after SQLITE_DONE would start the statement over, so a caller stops at the
    // first false.
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result != SQLITE_DONE) status_ = Status::Error(std::string("step: ") + sqlite3_errmsg(db_));
    return false;
  }
  // Runs a statement that gives no rows.
  Status Run() {
    Step();
    return status_;
  }
  const Status& status() const { return status_; }
  int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }
  std::string Text(int column) const {
    // Read as a blob with its size, so zero bytes inside a replay survive. The pointer is fetched
    // before the size, the order SQLite asks for; NULL and empty values both give a null pointer,
    // hence "".
    const void* bytes = sqlite3_column_blob(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return bytes ? std::string(static_cast<const char*>(bytes), static_cast<size_t>(size)) : "";
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
  Status status_;
};

// Runs before the store is shared, so it takes no lock. The journal mode is set first because it
// cannot be switched to WAL inside a transaction.
Status SqliteStore::Migrate() {
  if (Status s = Exec("PRAGMA journal_mode=WAL"); !s) return s;
  if (Status s = Exec("PRAGMA synchronous=NORMAL"); !s) return s;
  if (Status s = Exec("PRAGMA foreign_keys=ON"); !s) return s;
  Statement version(*this, "PRAGMA user_version", {});
  if (!version.Step()) return version.status().ok() ? Error("user_version") : version.status();
  const int64_t applied = version.Int(0);
  constexpr int64_t known = std::size(kMigrations);
  if (applied > known)
    return Status::Error("the database is of a newer board (schema " + std::to_string(applied) +
                         ", this program knows " + std::to_string(known) + ")");
  // A new file has user_version 0, so step 0 runs and stores 1; at the next opening applied equals
  // known and nothing runs.
  for (int64_t step = applied; step < known; ++step) {
    // Each step and its number in one transaction: a step is applied whole or not at all.
    const std::string sql = std::string("BEGIN IMMEDIATE;") + kMigrations[step] +
                            "PRAGMA user_version=" + std::to_string(step + 1) + ";COMMIT;";
    // Called directly rather than through Exec, whose message would hold the whole script.
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      // The message is taken before the ROLLBACK, which would replace the connection's error.
      const Status failed = Error("schema step " + std::to_string(step + 1));
      (void)Exec("ROLLBACK");
      return failed;
    }
  }
  return {};
}

// Inserts first and lets the UNIQUE digest decide, with no separate look beforehand. Only a digest
// clash is absorbed by DO NOTHING; an id clash fails as a constraint error and is tried again with
// a new id, three tries in all.
Result<Store::Added> SqliteStore::Submit(const NewSubmission& submission, int64_t now) {
  const std::lock_guard lock(mutex_);
  for (int tries = 0; tries < 3; ++tries) {
    const std::string id = NewSubmissionId();
    Statement insert(*this,
                     "INSERT INTO submissions (id, created, name, address, digest, replay, state) "
                     "VALUES (?, ?, ?, ?, ?, ?, 'pending') ON CONFLICT (digest) DO NOTHING",
                     {id, now, submission.name, submission.address, submission.digest,
                      std::string_view(submission.replay)});
    if (Status s = insert.Run(); !s) {
      if (sqlite3_errcode(db_) == SQLITE_CONSTRAINT) continue;  // the id was taken: another
      return s;
    }
    // One changed row means it was added. None means the digest was there already, and the older
    // submission's id is returned instead.
    if (sqlite3_changes(db_) == 1) return Added{id, false};
    Statement known(*this, "SELECT id FROM submissions WHERE digest = ?", {submission.digest});
    if (!known.Step()) return known.status().ok() ? Error("digest") : known.status();
    return Added{known.Text(0), true};
  }
  return Status::Error("no free submission id");
}

// Choosing and marking the job are one UPDATE, so two takers cannot get the same row. With now
// 1000 and a lease of 60, lease_until is 1060: a call at 1059 passes the job over, one at 1060
// takes it again as attempt 2.
Result<std::optional<Job>> SqliteStore::TakeJob(int64_t now, int lease_seconds) {
  const std::lock_guard lock(mutex_);
  Statement take(*this,
                 "UPDATE submissions SET state = 'running', lease_until = ?, "
                 "attempts = attempts + 1 WHERE id = (SELECT id FROM submissions WHERE "
                 "state = 'pending' OR (state = 'running' AND lease_until <= ?) "
                 "ORDER BY created, rowid LIMIT 1) RETURNING id, replay, attempts",
                 {now + lease_seconds, now});
  if (!take.Step()) {
    if (!take.status()) return take.status();
    return std::optional<Job>();
  }
  Job job{take.Text(0), take.Text(1), static_cast<int>(take.Int(2))};
  // The statement ends before the next one runs.
  while (take.Step()) {
  }
  // The update is committed only as the statement ends, so it can still fail after its row was
  // read; the job is then not handed out.
  if (!take.status()) return take.status();
  return std::optional<Job>(std::move(job));
}

Status SqliteStore::Finish(const Job& job, const Verdict& verdict, int64_t now) {
  const std::lock_guard lock(mutex_);
  if (Status s = Exec("BEGIN IMMEDIATE"); !s) return s;
  // Each path after BEGIN must leave through this, or the transaction stays open and the next
  // BEGIN fails. A failure is rolled back and returned; a success returns the COMMIT's own status.
  const auto done = [&](Status s) {
    if (!s) {
      (void)Exec("ROLLBACK");
      return s;
    }
    return Exec("COMMIT");
  };
  Statement running(*this,
                    "SELECT name, created FROM submissions WHERE id = ? AND state = 'running' "
                    "AND attempts = ?",
                    {job.id, int64_t{job.attempt}});
  // No row is not an error: the worker of attempt 1, late after attempt 2 was taken, gets success
  // and changes nothing.
  if (!running.Step()) return done(running.status());  // taken again since, or finished
  const std::string name = running.Text(0);
  // Becomes the entry's date, so ties and the weekly board go by when the game was submitted, not
  // when it was verified.
  const int64_t created = running.Int(1);
  if (!verdict.accepted) {
    return done(Statement(*this,
                          "UPDATE submissions SET state = 'refused', reason = ?, finished = ? "
                          "WHERE id = ?",
                          {verdict.reason, now, job.id})
                    .Run());
  }
  // The same game again is the entry it already made.
  Statement add(*this,
                "INSERT INTO entries (id, game, name, score, level, car, date, version) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (game) DO NOTHING",
                {job.id, verdict.game, name, int64_t{verdict.score}, int64_t{verdict.level},
                 int64_t{verdict.car}, created, verdict.version});
  if (Status s = add.Run(); !s) return done(s);
  // Read back because the insert may have done nothing: a second submission of the same game is
  // linked to the entry of the first.
  Statement entry(*this, "SELECT id FROM entries WHERE game = ?", {verdict.game});
  if (!entry.Step()) return done(entry.status().ok() ? Error("entry") : entry.status());
  return done(Statement(*this,
                        "UPDATE submissions SET state = 'accepted', entry = ?, finished = ? "
                        "WHERE id = ?",
                        {entry.Text(0), now, job.id})
                  .Run());
}

// The attempt number is not lowered, so the next take gets a higher one and this job can no longer
// match.
Status SqliteStore::Release(const Job& job) {
  const std::lock_guard lock(mutex_);
  return Statement(*this,
                   "UPDATE submissions SET state = 'pending', lease_until = 0 WHERE id = ? AND "
                   "state = 'running' AND attempts = ?",
                   {job.id, int64_t{job.attempt}})
      .Run();
}

Status SqliteStore::ReleaseAll() {
  const std::lock_guard lock(mutex_);
  return Exec("UPDATE submissions SET state = 'pending', lease_until = 0 WHERE state = 'running'");
}

Result<std::optional<SubmissionState>> SqliteStore::State(const std::string& id) {
  const std::lock_guard lock(mutex_);
  // kBetterEntry names its tables e and x, so these aliases must stay. The LEFT JOIN keeps
  // submissions without an entry; their x columns are NULL.
  const std::string sql =
      std::string(
          "SELECT s.state, s.reason, x.score, x.level, x.hidden, (SELECT count(*) FROM entries e "
          "WHERE e.hidden = 0 AND ") +
      kBetterEntry + ") FROM submissions s LEFT JOIN entries x ON x.id = s.entry WHERE s.id = ?";
  Statement query(*this, sql.c_str(), {id});
  if (!query.Step()) {
    if (!query.status()) return query.status();
    return std::optional<SubmissionState>();
  }
  SubmissionState state;
  state.state = query.Text(0);
  if (state.state == "running") state.state = "pending";
  state.reason = query.Text(1);
  if (state.state == "accepted") {
    state.score = static_cast<int>(query.Int(2));
    state.level = static_cast<int>(query.Int(3));
    // The count is of visible entries that are better: none gives place 1, two give place 3.
    state.place = query.Int(4) ? 0 : static_cast<int>(query.Int(5)) + 1;
  }
  return std::optional<SubmissionState>(std::move(state));
}

Result<std::vector<Entry>> SqliteStore::Board(Period period, int64_t now, int count) {
  const std::lock_guard lock(mutex_);
  // INT64_MIN lets every date through, so one query serves both periods. Its ORDER BY has to agree
  // with kBetterEntry, or State would report other places than the board shows.
  const int64_t since = period == Period::kWeek ? WeekStart(now) : INT64_MIN;
  Statement query(*this,
                  "SELECT id, name, score, level, car, date, version FROM entries "
                  "WHERE hidden = 0 AND date >= ? ORDER BY score DESC, date, id LIMIT ?",
                  {since, int64_t{count}});
  std::vector<Entry> entries;
  while (query.Step()) {
    Entry e;
    e.id = query.Text(0);
    // Counted within the period asked for, so an entry's place in the week can differ from the one
    // State gives.
    e.place = static_cast<int>(entries.size()) + 1;
    e.name = query.Text(1);
    e.score = static_cast<int>(query.Int(2));
    e.level = static_cast<int>(query.Int(3));
    e.car = static_cast<int>(query.Int(4));
    e.date = query.Int(5);
    e.version = query.Text(6);
    entries.push_back(std::move(e));
  }
  if (!query.status()) return query.status();
  return entries;
}

// Joins on the id an entry shares with the submission that made it. A hidden entry gives the same
// empty answer as an unknown one.
Result<std::optional<std::string>> SqliteStore::EntryReplay(const std::string& id) {
  const std::lock_guard lock(mutex_);
  Statement query(*this,
                  "SELECT s.replay FROM entries e JOIN submissions s ON s.id = e.id "
                  "WHERE e.id = ? AND e.hidden = 0",
                  {id});
  if (!query.Step()) {
    if (!query.status()) return query.status();
    return std::optional<std::string>();
  }
  return std::optional<std::string>(query.Text(0));
}

// The mark and its row in hides are written in one transaction, so neither stands without the
// other.
Result<bool> SqliteStore::Hide(const std::string& id, const std::string& who, int64_t now) {
  const std::lock_guard lock(mutex_);
  if (Status s = Exec("BEGIN IMMEDIATE"); !s) return s;
  Statement hide(*this, "UPDATE entries SET hidden = 1 WHERE id = ?", {id});
  Status s = hide.Run();
  // SQLite counts matched rows even when the value stays the same, so hiding an entry twice
  // returns true again and adds a second row to hides.
  const bool found = s && sqlite3_changes(db_) == 1;
  if (s && found) s = Statement(*this, "INSERT INTO hides VALUES (?, ?, ?)", {id, now, who}).Run();
  if (!s) {
    (void)Exec("ROLLBACK");
    return s;
  }
  if (Status committed = Exec("COMMIT"); !committed) return committed;
  return found;
}

}  // namespace

platform::Result<std::unique_ptr<Store>> OpenSqliteStore(const std::string& path) {
  sqlite3* db = nullptr;
  const int opened =
      sqlite3_open_v2(path.c_str(), &db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  // Takes the handle before the result is checked: a failed open usually still gives one that must
  // be closed, and the destructor does it.
  auto store = std::make_unique<SqliteStore>(db);
  if (opened != SQLITE_OK)
    return Status::Error(path + ": " + (db ? sqlite3_errmsg(db) : "cannot open it"));
  // Another process holding the file (a backup) is waited for a while, not failed at once.
  sqlite3_busy_timeout(db, 5000);
  // Comes after the busy timeout is set, so the schema steps also wait up to five seconds for a
  // lock.
  if (Status migrated = store->Migrate(); !migrated) return migrated.Prefixed(path);
  return std::unique_ptr<Store>(std::move(store));
}

}  // namespace brumvik::board
