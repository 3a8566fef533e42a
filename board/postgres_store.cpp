#include "board/postgres_store.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <pqxx/pqxx>
#include <vector>

#include "platform/utf8.h"

namespace brumvik::board {

namespace {

using platform::Result;
using platform::Status;

// The schema, one step a migration, the same tables and columns as the SQLite store's in
// PostgreSQL's types. `board_schema` holds the number of each step applied. A step is never
// changed once it has shipped: a change is a new step.
constexpr const char* kMigrations[] = {
    R"sql(
CREATE TABLE submissions (
  id TEXT PRIMARY KEY,
  created BIGINT NOT NULL,
  name TEXT NOT NULL,
  address TEXT NOT NULL,
  digest TEXT NOT NULL UNIQUE,
  replay BYTEA NOT NULL,
  state TEXT NOT NULL CHECK (state IN ('pending', 'running', 'accepted', 'refused')),
  lease_until BIGINT NOT NULL DEFAULT 0,
  attempts INTEGER NOT NULL DEFAULT 0,
  reason TEXT NOT NULL DEFAULT '',
  entry TEXT,
  finished BIGINT NOT NULL DEFAULT 0,
  arrival BIGSERIAL NOT NULL
);
CREATE INDEX submissions_queue ON submissions (state, created, arrival);
CREATE TABLE entries (
  id TEXT PRIMARY KEY,
  game TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  score INTEGER NOT NULL,
  level INTEGER NOT NULL,
  car INTEGER NOT NULL,
  date BIGINT NOT NULL,
  version TEXT NOT NULL,
  hidden INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX entries_board ON entries (hidden, score DESC, date, id);
CREATE TABLE hides (
  entry TEXT NOT NULL,
  at BIGINT NOT NULL,
  who TEXT NOT NULL
);
)sql",
};

// Any number taken by pg_advisory_xact_lock: the board's migrations, one process at a time.
constexpr int64_t kMigrationLock = 0x62726d76;  // "brmv"

// The most connections one process opens.
constexpr size_t kMostConnections = 8;

// PostgreSQL takes only valid UTF-8 as text, with no NUL: a verifier's reason quoting a damaged
// line must not make its verdict impossible to write.
std::string Text(const std::string& text) {
  std::string valid;
  valid.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    uint32_t code = 0;
    const size_t length = platform::DecodeUtf8(text, at, &code);
    if (length == 0 || code == 0) {
      valid += '?';
      ++at;
    } else {
      valid.append(text, at, length);
      at += length;
    }
  }
  return valid;
}

class PostgresStore : public Store {
 public:
  explicit PostgresStore(std::string address) : address_(std::move(address)) {}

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
  // Runs `work` in one transaction on a connection of its own, committed when it returns; a
  // failure, the database's or the connection's, comes back as the status.
  Status Transaction(const std::function<void(pqxx::work&)>& work);
  std::unique_ptr<pqxx::connection> Connection();
  void Return(std::unique_ptr<pqxx::connection> connection);

  std::string address_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<pqxx::connection>> idle_;
  size_t open_ = 0;
};

std::unique_ptr<pqxx::connection> PostgresStore::Connection() {
  std::unique_lock lock(mutex_);
  returned_.wait(lock, [this] { return !idle_.empty() || open_ < kMostConnections; });
  if (!idle_.empty()) {
    std::unique_ptr<pqxx::connection> connection = std::move(idle_.back());
    idle_.pop_back();
    return connection;
  }
  ++open_;
  lock.unlock();
  try {
    return std::make_unique<pqxx::connection>(address_);
  } catch (...) {
    Return(nullptr);
    throw;
  }
}

// A connection back in the pool, or its place freed (nullptr: it broke).
void PostgresStore::Return(std::unique_ptr<pqxx::connection> connection) {
  {
    const std::lock_guard lock(mutex_);
    if (connection && connection->is_open()) {
      idle_.push_back(std::move(connection));
    } else {
      --open_;
    }
  }
  returned_.notify_one();
}

Status PostgresStore::Transaction(const std::function<void(pqxx::work&)>& work) {
  std::unique_ptr<pqxx::connection> connection;
  try {
    connection = Connection();
    {
      pqxx::work transaction(*connection);
      work(transaction);
      transaction.commit();
    }
    Return(std::move(connection));
    return {};
  } catch (const pqxx::broken_connection& e) {
    // Dropped: the next call that needs one opens another. (A connection that could not be
    // opened at all has already given its place back.)
    if (connection) Return(nullptr);
    return Status::Error(std::string("the database's connection: ") + e.what());
  } catch (const std::exception& e) {
    if (connection) Return(std::move(connection));
    return Status::Error(std::string("the database: ") + e.what());
  }
}

Status PostgresStore::Migrate() {
  int64_t applied = 0;
  constexpr int64_t known = std::size(kMigrations);
  return Transaction([&](pqxx::work& t) {
    // Two processes starting at once: the second waits here until the first has committed,
    // then finds the steps applied.
    t.exec_params("SELECT pg_advisory_xact_lock($1)", kMigrationLock);
    t.exec0("CREATE TABLE IF NOT EXISTS board_schema (step INTEGER PRIMARY KEY, "
            "applied TIMESTAMPTZ NOT NULL DEFAULT now())");
    applied = t.exec1("SELECT coalesce(max(step), 0) FROM board_schema")[0].as<int64_t>();
    if (applied > known)
      throw std::runtime_error("the database is of a newer board (schema " +
                               std::to_string(applied) + ", this program knows " +
                               std::to_string(known) + ")");
    for (int64_t step = applied; step < known; ++step) {
      t.exec0(kMigrations[step]);
      t.exec_params0("INSERT INTO board_schema (step) VALUES ($1)", step + 1);
    }
  });
}

Result<Store::Added> PostgresStore::Submit(const NewSubmission& submission, int64_t now) {
  for (int tries = 0; tries < 3; ++tries) {
    const std::string id = NewSubmissionId();
    std::optional<Added> added;
    const Status s = Transaction([&](pqxx::work& t) {
      // A conflict on the digest (the same bytes, perhaps being added by another front end
      // this moment: waited for) or on the id adds nothing.
      const pqxx::result made = t.exec_params(
          "INSERT INTO submissions (id, created, name, address, digest, replay, state) "
          "VALUES ($1, $2, $3, $4, $5, $6, 'pending') ON CONFLICT DO NOTHING RETURNING id",
          id, now, Text(submission.name), Text(submission.address), Text(submission.digest),
          pqxx::binarystring(submission.replay.data(), submission.replay.size()));
      if (made.size() == 1) {
        added = Added{id, false};
        return;
      }
      const pqxx::result known =
          t.exec_params("SELECT id FROM submissions WHERE digest = $1", Text(submission.digest));
      if (known.size() == 1) added = Added{known[0][0].as<std::string>(), true};
    });
    if (!s) return s;
    if (added) return *added;  // else the id was taken: another
  }
  return Status::Error("no free submission id");
}

Result<std::optional<Job>> PostgresStore::TakeJob(int64_t now, int lease_seconds) {
  std::optional<Job> job;
  // The oldest job no one holds: the rows other workers have locked in their own taking are
  // skipped, not waited for, and the row taken is checked again once locked (a job another
  // worker has just taken is no longer pending).
  const Status s = Transaction([&](pqxx::work& t) {
    const pqxx::result taken = t.exec_params(
        "UPDATE submissions SET state = 'running', lease_until = $1, attempts = attempts + 1 "
        "WHERE id = (SELECT id FROM submissions WHERE state = 'pending' OR "
        "(state = 'running' AND lease_until <= $2) ORDER BY created, arrival LIMIT 1 "
        "FOR UPDATE SKIP LOCKED) RETURNING id, replay, attempts",
        now + lease_seconds, now);
    if (taken.empty()) return;
    job = Job{taken[0][0].as<std::string>(), pqxx::binarystring(taken[0][1]).str(),
              taken[0][2].as<int>()};
  });
  if (!s) return s;
  return job;
}

Status PostgresStore::Finish(const Job& job, const Verdict& verdict, int64_t now) {
  return Transaction([&](pqxx::work& t) {
    // Locked until the verdict is written: a worker that takes the job again meanwhile waits.
    const pqxx::result running = t.exec_params(
        "SELECT name, created FROM submissions WHERE id = $1 AND state = 'running' AND "
        "attempts = $2 FOR UPDATE",
        job.id, job.attempt);
    if (running.empty()) return;  // taken again since, or finished
    if (!verdict.accepted) {
      t.exec_params0("UPDATE submissions SET state = 'refused', reason = $1, finished = $2 "
                     "WHERE id = $3",
                     Text(verdict.reason), now, job.id);
      return;
    }
    // The same game again is the entry it already made; one being written by another worker is
    // waited for.
    t.exec_params0(
        "INSERT INTO entries (id, game, name, score, level, car, date, version) "
        "VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT (game) DO NOTHING",
        job.id, Text(verdict.game), running[0][0].as<std::string>(), verdict.score,
        verdict.level, verdict.car, running[0][1].as<int64_t>(), Text(verdict.version));
    const std::string entry =
        t.exec_params1("SELECT id FROM entries WHERE game = $1", Text(verdict.game))[0]
            .as<std::string>();
    t.exec_params0(
        "UPDATE submissions SET state = 'accepted', entry = $1, finished = $2 WHERE id = $3",
        entry, now, job.id);
  });
}

Status PostgresStore::Release(const Job& job) {
  return Transaction([&](pqxx::work& t) {
    t.exec_params0("UPDATE submissions SET state = 'pending', lease_until = 0 WHERE id = $1 AND "
                   "state = 'running' AND attempts = $2",
                   job.id, job.attempt);
  });
}

Status PostgresStore::ReleaseAll() {
  return Transaction([&](pqxx::work& t) {
    t.exec0("UPDATE submissions SET state = 'pending', lease_until = 0 WHERE state = 'running'");
  });
}

Result<std::optional<SubmissionState>> PostgresStore::State(const std::string& id) {
  std::optional<SubmissionState> state;
  const Status s = Transaction([&](pqxx::work& t) {
    const pqxx::result found = t.exec_params(
        std::string("SELECT s.state, s.reason, x.score, x.level, x.hidden, (SELECT count(*) FROM "
                    "entries e WHERE e.hidden = 0 AND ") +
            kBetterEntry + ") FROM submissions s LEFT JOIN entries x ON x.id = s.entry "
                           "WHERE s.id = $1",
        Text(id));
    if (found.empty()) return;
    const pqxx::row row = found[0];
    state = SubmissionState{};
    state->state = row[0].as<std::string>();
    if (state->state == "running") state->state = "pending";
    state->reason = row[1].as<std::string>();
    if (state->state == "accepted") {
      state->score = row[2].as<int>();
      state->level = row[3].as<int>();
      state->place = row[4].as<int>() ? 0 : row[5].as<int>() + 1;
    }
  });
  if (!s) return s;
  return state;
}

Result<std::vector<Entry>> PostgresStore::Board(Period period, int64_t now, int count) {
  const int64_t since = period == Period::kWeek ? WeekStart(now) : INT64_MIN;
  std::vector<Entry> entries;
  const Status s = Transaction([&](pqxx::work& t) {
    const pqxx::result rows =
        t.exec_params("SELECT id, name, score, level, car, date, version FROM entries "
                      "WHERE hidden = 0 AND date >= $1 ORDER BY score DESC, date, id LIMIT $2",
                      since, count);
    for (const pqxx::row& row : rows) {
      Entry e;
      e.id = row[0].as<std::string>();
      e.place = static_cast<int>(entries.size()) + 1;
      e.name = row[1].as<std::string>();
      e.score = row[2].as<int>();
      e.level = row[3].as<int>();
      e.car = row[4].as<int>();
      e.date = row[5].as<int64_t>();
      e.version = row[6].as<std::string>();
      entries.push_back(std::move(e));
    }
  });
  if (!s) return s;
  return entries;
}

Result<std::optional<std::string>> PostgresStore::EntryReplay(const std::string& id) {
  std::optional<std::string> replay;
  const Status s = Transaction([&](pqxx::work& t) {
    const pqxx::result found =
        t.exec_params("SELECT s.replay FROM entries e JOIN submissions s ON s.id = e.id "
                      "WHERE e.id = $1 AND e.hidden = 0",
                      Text(id));
    if (!found.empty()) replay = pqxx::binarystring(found[0][0]).str();
  });
  if (!s) return s;
  return replay;
}

Result<bool> PostgresStore::Hide(const std::string& id, const std::string& who, int64_t now) {
  bool found = false;
  const Status s = Transaction([&](pqxx::work& t) {
    found = t.exec_params0("UPDATE entries SET hidden = 1 WHERE id = $1", Text(id))
                .affected_rows() == 1;
    if (found) t.exec_params0("INSERT INTO hides VALUES ($1, $2, $3)", Text(id), now, Text(who));
  });
  if (!s) return s;
  return found;
}

}  // namespace

bool IsPostgresAddress(const std::string& where) {
  return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

platform::Result<std::unique_ptr<Store>> OpenPostgresStore(const std::string& address) {
  auto store = std::make_unique<PostgresStore>(address);
  if (Status migrated = store->Migrate(); !migrated) return migrated;
  return std::unique_ptr<Store>(std::move(store));
}

}  // namespace brumvik::board
