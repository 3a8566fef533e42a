#include "platform/store.h"

#include <gtest/gtest.h>
#include <toml++/toml.h>

#include "tests/environment.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/utf16.h"
#else
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

const StoreKey kGame = {"HKEY_CURRENT_USER", "Software", "Brumvik"};
const std::string kHeader = "[HKEY_CURRENT_USER.Software.Brumvik]\nGood = 5\n";

// The store's paths are UTF-8 on every system; the file system's own paths are not on Windows
// (a narrow string there is in the locale's code page), so every path crosses through these.
fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}
std::string Utf8Of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(PathOf(path), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(PathOf(path), std::ios::binary | std::ios::trunc);
  out << text;
}

// Success, or the failure with its message shown.
::testing::AssertionResult Ok(const Status& status) {
  if (status.ok()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << status.message();
}

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

#ifdef _WIN32
// The variable that places the store, and the folder the game makes under it.
const std::vector<std::string> kPlaceVariables = {"APPDATA"};
constexpr const char* kGameFolder = "Brumvik";
#else
const std::vector<std::string> kPlaceVariables = {"XDG_DATA_HOME", "HOME"};
constexpr const char* kGameFolder = "brumvik";
#endif

// Every test runs with the store's place (XDG_DATA_HOME and HOME, on Windows APPDATA) inside a
// fresh temporary folder, so the user's real files are never touched; the environment is put back
// afterwards.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& name : kPlaceVariables) saved_env_.push_back({name, testenv::Get(name)});
#ifdef _WIN32
    std::random_device random;
    for (int attempt = 0; attempt < 100 && root_.empty(); ++attempt) {
      const fs::path candidate =
          fs::temp_directory_path() / ("brumvik-store-" + std::to_string(random()));
      if (fs::create_directory(candidate)) root_ = candidate;
    }
    ASSERT_FALSE(root_.empty());
    testenv::Set("APPDATA", Utf8Of(root_ / "data"));
#else
    std::string pattern = (fs::temp_directory_path() / "brumvik-store-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("HOME", (root_ / "home").c_str(), 1);
#endif
  }
  void TearDown() override {
    std::error_code ignored;
#ifndef _WIN32
    for (const auto& entry : fs::recursive_directory_iterator(root_, ignored)) {
      if (entry.is_directory()) chmod(entry.path().c_str(), 0755);
    }
#endif
    fs::remove_all(root_, ignored);
    for (const auto& [name, value] : saved_env_) testenv::Set(name, value);
  }
  std::string Folder() const { return Utf8Of(root_ / "data" / kGameFolder); }
  std::string StorePath() const { return InFolder("registry.toml"); }
  std::string InFolder(const std::string& name) const { return Utf8Of(PathOf(Folder()) / name); }
  // The store's file with `text` in it, its folder created.
  std::string MakeFile(const std::string& text) {
    fs::create_directories(PathOf(Folder()));
    WriteFile(StorePath(), text);
    return StorePath();
  }
#ifndef _WIN32
  // Runs `body` as a user whom file modes stop. Root is not one (CI runs the tests as root): then
  // `body` runs in a child process that gives the test's folder to nobody (65534) and becomes
  // nobody; its failures are reported from there and fail the test through its exit status.
  void AsUnprivilegedUser(const std::function<void()>& body) {
    if (geteuid() != 0) {
      body();
      return;
    }
    constexpr uid_t kNobody = 65534;
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(root_, ignored)) {
      ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
    }
    ASSERT_EQ(chown(root_.c_str(), kNobody, kNobody), 0) << std::strerror(errno);
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
        std::perror("giving up root");
        _exit(2);
      }
      body();
      std::fflush(stdout);
      _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the unprivileged child died: " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged child failed (its messages are above)";
  }
#endif
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(PathOf(Folder()))) {
      names.push_back(Utf8Of(entry.path().filename()));
    }
    return names;
  }

  fs::path root_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_env_;
};

#ifdef _WIN32
TEST_F(StoreTest, DefaultPathFollowsAppDataThenTheKnownFolder) {
  testenv::Set("APPDATA", "C:\\Users\\Пётр\\AppData\\Roaming");
  EXPECT_EQ(Store::DefaultPath(), "C:\\Users\\Пётр\\AppData\\Roaming\\Brumvik\\registry.toml");
  // Without the variable the system's roaming folder is asked: a folder that is there.
  for (const std::optional<std::string>& appdata :
       {std::optional<std::string>(""), std::optional<std::string>()}) {
    SCOPED_TRACE(appdata ? "empty" : "unset");
    testenv::Set("APPDATA", appdata);
    const std::string path = Store::DefaultPath();
    const std::string tail = "\\Brumvik\\registry.toml";
    ASSERT_GT(path.size(), tail.size()) << path;
    EXPECT_EQ(path.substr(path.size() - tail.size()), tail);
    const fs::path roaming = PathOf(path.substr(0, path.size() - tail.size()));
    EXPECT_TRUE(roaming.is_absolute()) << path;
    EXPECT_TRUE(fs::is_directory(roaming)) << path;
  }
}
#else
TEST_F(StoreTest, DefaultPathFollowsXdgDataHomeThenHome) {
  struct Case {
    const char* what;
    const char* xdg;  // null: unset
    std::string expected;
  };
  const Case cases[] = {
      {"set", "/srv/xdg", "/srv/xdg/brumvik/registry.toml"},
      {"empty", "", "/home/player/.local/share/brumvik/registry.toml"},
      {"unset", nullptr, "/home/player/.local/share/brumvik/registry.toml"},
  };
  setenv("HOME", "/home/player", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.xdg) {
      setenv("XDG_DATA_HOME", c.xdg, 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(Store::DefaultPath(), c.expected);
  }
}
#endif

TEST_F(StoreTest, FirstSaveCreatesFolderAndFileAndValuesReadBack) {
  ASSERT_EQ(Store::DefaultPath(), StorePath());
  ASSERT_FALSE(fs::exists(root_ / "data"));

  struct IntCase {
    const char* name;
    int32_t value;
  };
  const IntCase ints[] = {
      {"Score0", 900}, {"Zero", 0}, {"Negative", -1}, {"Min", INT32_MIN}, {"Max", INT32_MAX},
  };
  struct TextCase {
    const char* name;
    std::string value;
  };
  const TextCase texts[] = {
      {"Name0", "Игрок 1"},
      {"Empty", ""},
      {"Ascii32", Repeat("a", 32)},
      {"Cyrillic32", Repeat("ж", 32)},  // 64 bytes, 32 characters
      {"FourByte", "\xF0\x9F\x9A\x97 car"},
      {"Quote", "say \"hi\" \\ back"},
  };
  {
    Store store(Store::DefaultPath());
    EXPECT_EQ(store.warning(), "");
    for (const IntCase& c : ints) EXPECT_TRUE(Ok(store.WriteInt(kGame, c.name, c.value)));
    for (const TextCase& c : texts) EXPECT_TRUE(Ok(store.WriteString(kGame, c.name, c.value)));
    // Writes stay in memory until Save.
    EXPECT_FALSE(fs::exists(PathOf(StorePath())));
    ASSERT_TRUE(Ok(store.Save()));
  }
  ASSERT_TRUE(fs::is_directory(PathOf(Folder())));
  const std::string text = ReadFile(StorePath());
  EXPECT_NE(text.find("[HKEY_CURRENT_USER.Software.Brumvik]"), std::string::npos) << text;
  EXPECT_NE(text.find("Score0 = 900\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Name0 = \"Игрок 1\"\n"), std::string::npos) << text;
  // Only the table is left in the folder: no temporary file.
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"registry.toml"});

  Store again(StorePath());
  EXPECT_EQ(again.warning(), "");
  EXPECT_TRUE(again.KeyExists(kGame));
  for (const IntCase& c : ints) {
    int32_t value = 12345;
    EXPECT_TRUE(again.ValueExists(kGame, c.name)) << c.name;
    EXPECT_TRUE(again.ReadInt(kGame, c.name, &value)) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
    std::string not_text = "untouched";
    EXPECT_FALSE(again.ReadString(kGame, c.name, &not_text)) << c.name;
    EXPECT_EQ(not_text, "untouched");
  }
  for (const TextCase& c : texts) {
    std::string value = "untouched";
    EXPECT_TRUE(again.ReadString(kGame, c.name, &value)) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
    int32_t not_int = 7;
    EXPECT_FALSE(again.ReadInt(kGame, c.name, &not_int)) << c.name;
    EXPECT_EQ(not_int, 7);
  }
}

TEST_F(StoreTest, KeysAndValuesFollowRegistryRules) {
  Store store(StorePath());
  const StoreKey parent = {"HKEY_CURRENT_USER", "Software"};
  EXPECT_FALSE(store.KeyExists(kGame));
  EXPECT_TRUE(Ok(store.CreateKey(kGame)));
  EXPECT_TRUE(store.KeyExists(kGame));
  EXPECT_TRUE(store.KeyExists(parent));
  EXPECT_TRUE(Ok(store.CreateKey(kGame)));  // opening an existing key
  EXPECT_FALSE(store.ValueExists(kGame, "Score0"));
  int32_t value = 3;
  EXPECT_FALSE(store.ReadInt(kGame, "Score0", &value));
  EXPECT_EQ(value, 3);

  EXPECT_TRUE(Ok(store.WriteInt(kGame, "Score0", 10)));
  EXPECT_TRUE(Ok(store.WriteInt(kGame, "Score0", 20)));  // replaces
  EXPECT_TRUE(store.ReadInt(kGame, "Score0", &value));
  EXPECT_EQ(value, 20);
  EXPECT_TRUE(Ok(store.WriteString(kGame, "Score0", "now text")));  // a value may change type
  EXPECT_FALSE(store.ReadInt(kGame, "Score0", &value));
  EXPECT_EQ(value, 20);

  // A key is not a value, a value is not a key, and the root holds no values.
  EXPECT_FALSE(store.ValueExists(parent, "Brumvik"));
  StoreKey through_value = kGame;
  through_value.push_back("Score0");
  EXPECT_FALSE(store.KeyExists(through_value));
  for (const Status& refused :
       {store.CreateKey({}), store.WriteInt({}, "X", 1), store.WriteString({}, "X", "x")}) {
    EXPECT_FALSE(refused.ok());
    EXPECT_NE(refused.message(), "");
  }
  EXPECT_FALSE(store.KeyExists({}));
  EXPECT_FALSE(store.ValueExists({}, "HKEY_CURRENT_USER"));
}

// The file holds one thing per name. A damaged or hand-made file may hold a table where the game
// keeps a name, or a value where its key goes; a write puts the game's value in its place, the
// save keeps it, and the file then reads whole. Nothing else of the file is lost.
TEST_F(StoreTest, WritesReplaceWhateverHeldTheirNames) {
  const std::string kRest = "Score0 = 900\nName0 = \"Игрок 1\"\n";
  const struct {
    const char* what;
    std::string text;
    bool keeps_rest;  // whether Score0 and Name0 of the file are still there afterwards
  } cases[] = {
      {"table for a name", kHeader + kRest + "[HKEY_CURRENT_USER.Software.Brumvik.Name8]\nx = 1\n",
       true},
      {"inline table for a name", kHeader + kRest + "Name8 = { x = 1 }\n", true},
      {"array of tables for a name",
       kHeader + kRest + "[[HKEY_CURRENT_USER.Software.Brumvik.Name8]]\nx = 1\n", true},
      {"table for a number", kHeader + kRest + "Score8 = { y = 2 }\n", true},
      {"value for the game's key", "[HKEY_CURRENT_USER.Software]\nBrumvik = 5\n", false},
      {"value for a parent key", "[HKEY_CURRENT_USER]\nSoftware = \"x\"\n", false},
      {"value for the root key", "HKEY_CURRENT_USER = [1, 2]\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(PathOf(Folder()));
    const std::string path = MakeFile(c.text);
    {
      Store store(path);
      ASSERT_EQ(store.warning(), "");
      std::string name;
      EXPECT_FALSE(store.ReadString(kGame, "Name8", &name));
      ASSERT_TRUE(Ok(store.WriteString(kGame, "Name8", "Игрок 9")));
      ASSERT_TRUE(Ok(store.WriteInt(kGame, "Score8", 100)));
      ASSERT_TRUE(Ok(store.Save()));
    }
    Store reopened(path);
    EXPECT_EQ(reopened.warning(), "");
    std::string name;
    int32_t score = 0;
    EXPECT_TRUE(reopened.ReadString(kGame, "Name8", &name)) << ReadFile(path);
    EXPECT_EQ(name, "Игрок 9");
    EXPECT_TRUE(reopened.ReadInt(kGame, "Score8", &score)) << ReadFile(path);
    EXPECT_EQ(score, 100);
    if (c.keeps_rest) {
      EXPECT_TRUE(reopened.ReadInt(kGame, "Score0", &score));
      EXPECT_EQ(score, 900);
      EXPECT_TRUE(reopened.ReadInt(kGame, "Good", &score));
      EXPECT_EQ(score, 5);
    }
  }
}

TEST_F(StoreTest, WritingTextThatCouldNotBeReadBackIsRefused) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"33 characters", Repeat("ж", 33)},
      {"10 000 characters", Repeat("a", 10000)},
      {"control character", "a\x01z"},
      {"tab", "a\tz"},
      {"delete", "a\x7Fz"},
      {"invalid UTF-8", "a\xFFz"},
      {"cut UTF-8", "\xD0"},
      {"overlong UTF-8", "\xC0\xAF"},
      {"surrogate", "\xED\xA0\x80"},
  };
  Store store(StorePath());
  ASSERT_TRUE(Ok(store.WriteString(kGame, "Name0", "kept")));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Store::IsReadableString(c.text));
    const Status written = store.WriteString(kGame, "Name0", c.text);
    EXPECT_FALSE(written.ok());
    EXPECT_NE(written.message().find("Name0"), std::string::npos) << written.message();
    std::string value;
    EXPECT_TRUE(store.ReadString(kGame, "Name0", &value));
    EXPECT_EQ(value, "kept");
  }
}

enum class Outcome { kMovedAside, kUnreadable, kReadable };
// Which reads of an unreadable value must fail: a value of the wrong type reads as its own.
enum class Read { kBoth, kInt, kString };

struct BadFile {
  const char* what;
  std::string text;
  Outcome outcome;
  const char* name = "";                         // the value looked at (kUnreadable, kReadable)
  std::optional<int32_t> number = std::nullopt;  // kReadable
  std::optional<std::string> string = std::nullopt;
  Read failing = Read::kBoth;  // kUnreadable
};

TEST_F(StoreTest, BadFilesAreMovedAsideOrTheirValuesAreUnreadable) {
  const BadFile cases[] = {
      {"garbage", "\x01\x02 this is no table {{{ \xFF", Outcome::kMovedAside},
      {"truncated value", kHeader + "Name0 = \"Игр", Outcome::kMovedAside},
      {"truncated header", "[HKEY_CURRENT_USER.Softw", Outcome::kMovedAside},
      {"key twice", kHeader + "Good = 6\n", Outcome::kMovedAside},
      {"invalid UTF-8 in a string", kHeader + "Name0 = \"a\xFF\xFEz\"\n", Outcome::kMovedAside},
      {"string for a number", kHeader + "Score0 = \"900\"\n", Outcome::kUnreadable, "Score0",
       std::nullopt, std::nullopt, Read::kInt},
      {"float", kHeader + "Score0 = 9.5\n", Outcome::kUnreadable, "Score0"},
      {"boolean", kHeader + "Score0 = true\n", Outcome::kUnreadable, "Score0"},
      {"array", kHeader + "Score0 = [1, 2]\n", Outcome::kUnreadable, "Score0"},
      {"number for a string", kHeader + "Name0 = 5\n", Outcome::kUnreadable, "Name0", std::nullopt,
       std::nullopt, Read::kString},
      {"2^40", kHeader + "Score0 = 1099511627776\n", Outcome::kUnreadable, "Score0"},
      {"2^31", kHeader + "Score0 = 2147483648\n", Outcome::kUnreadable, "Score0"},
      {"-2^31-1", kHeader + "Score0 = -2147483649\n", Outcome::kUnreadable, "Score0"},
      {"2^31-1", kHeader + "Score0 = 2147483647\n", Outcome::kReadable, "Score0", INT32_MAX},
      {"-2^31", kHeader + "Score0 = -2147483648\n", Outcome::kReadable, "Score0", INT32_MIN},
      {"hexadecimal", kHeader + "Score0 = 0x384\n", Outcome::kReadable, "Score0", 900},
      {"escaped control character", kHeader + "Name0 = \"a\\u0001b\"\n", Outcome::kUnreadable,
       "Name0"},
      {"escaped delete", kHeader + "Name0 = \"a\\u007Fb\"\n", Outcome::kUnreadable, "Name0"},
      {"real tab", kHeader + "Name0 = \"a\tb\"\n", Outcome::kUnreadable, "Name0"},
      {"10 000 characters", kHeader + "Name0 = \"" + Repeat("a", 10000) + "\"\n",
       Outcome::kUnreadable, "Name0"},
      {"33 characters", kHeader + "Name0 = \"" + Repeat("ж", 33) + "\"\n", Outcome::kUnreadable,
       "Name0"},
      {"32 characters", kHeader + "Name0 = \"" + Repeat("ж", 32) + "\"\n", Outcome::kReadable,
       "Name0", std::nullopt, Repeat("ж", 32)},
      {"literal string", kHeader + "Name0 = 'Игрок 1'\n", Outcome::kReadable, "Name0", std::nullopt,
       "Игрок 1"},
  };
  const std::regex aside_name(R"(registry\.toml\.corrupt-\d{8}-\d{6}(-\d+)?)");
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(PathOf(Folder()));
    const std::string path = MakeFile(c.text);
    Store store(path);
    if (c.outcome == Outcome::kMovedAside) {
      EXPECT_FALSE(fs::exists(PathOf(path)));
      const std::vector<std::string> entries = FolderEntries();
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_TRUE(std::regex_match(entries[0], aside_name)) << entries[0];
      const std::string aside = InFolder(entries[0]);
      EXPECT_EQ(ReadFile(aside), c.text);
      EXPECT_NE(store.warning().find(path), std::string::npos) << store.warning();
      EXPECT_NE(store.warning().find(aside), std::string::npos) << store.warning();
      EXPECT_EQ(store.warning().find('\n'), std::string::npos) << store.warning();
      // The store starts empty and saving makes a new file, leaving the old one aside.
      EXPECT_FALSE(store.KeyExists(kGame));
      ASSERT_TRUE(Ok(store.WriteInt(kGame, "Score0", 1)));
      EXPECT_TRUE(Ok(store.Save()));
      EXPECT_EQ(ReadFile(aside), c.text);
      EXPECT_EQ(Store(path).warning(), "");
      continue;
    }
    EXPECT_EQ(store.warning(), "");
    int32_t good = 0;
    EXPECT_TRUE(store.ReadInt(kGame, "Good", &good));
    EXPECT_EQ(good, 5);
    EXPECT_TRUE(store.ValueExists(kGame, c.name));
    int32_t number = 77;
    std::string string = "untouched";
    const bool number_read = store.ReadInt(kGame, c.name, &number);
    const bool string_read = store.ReadString(kGame, c.name, &string);
    if (c.outcome == Outcome::kReadable) {
      EXPECT_EQ(number_read, c.number.has_value());
      EXPECT_EQ(string_read, c.string.has_value());
      if (c.number) {
        EXPECT_EQ(number, *c.number);
      }
      if (c.string) {
        EXPECT_EQ(string, *c.string);
      }
      continue;
    }
    if (c.failing != Read::kString) {
      EXPECT_FALSE(number_read);
      EXPECT_EQ(number, 77);
    }
    if (c.failing != Read::kInt) {
      EXPECT_FALSE(string_read);
      EXPECT_EQ(string, "untouched");
    }
    // Opening and reading leave the file alone.
    EXPECT_EQ(ReadFile(path), c.text);
    // Saving other values keeps the unreadable one as it was; writing it replaces it.
    ASSERT_TRUE(Ok(store.WriteInt(kGame, "Other", 1)));
    ASSERT_TRUE(Ok(store.Save()));
    const toml::table before = toml::parse(c.text);
    const toml::table after = toml::parse_file(path);
    const StoreKey& k = kGame;
    std::ostringstream was, is;
    was << before[k[0]][k[1]][k[2]][c.name];
    is << after[k[0]][k[1]][k[2]][c.name];
    EXPECT_NE(was.str(), "");
    EXPECT_EQ(is.str(), was.str());
    ASSERT_TRUE(Ok(store.WriteInt(kGame, c.name, 42)));
    ASSERT_TRUE(Ok(store.Save()));
    Store reopened(path);
    EXPECT_TRUE(reopened.ReadInt(kGame, c.name, &number));
    EXPECT_EQ(number, 42);
  }
}

// toml++ 3.3.0 reaches undefined behaviour on each of these (it asks whether a character beyond
// ASCII is whitespace, and its table for that has holes): the store must refuse them before the
// parser sees them, as unparsable files, moved aside like any other. The message is the store's
// own; the parser's would tell a different story.
TEST_F(StoreTest, TextTheParserMustNotSeeIsMovedAsideUnparsed) {
  const struct {
    const char* what;
    std::string text;
    std::string why;  // in the warning, after "could not parse PATH ("
  } cases[] = {
      {"a letter after a value", "Name0 = \"a\" Ж\n",
       "line 1: a character beyond ASCII outside a string or comment"},
      {"a letter for a key", kHeader + "Ж = 1\n",
       "line 3: a character beyond ASCII outside a string or comment"},
      {"a letter in a table's name", "[HKEY_CURRENT_USER.SoftwareЖ]\n",
       "line 1: a character beyond ASCII outside"},
      {"U+00A1 after a number", "Score0 = 1\u00A1\n", "line 1: a character beyond ASCII outside"},
      {"U+3001 after a number", "Score0 = 1\u3001\n", "line 1: a character beyond ASCII outside"},
      {"U+FE50 after a blank", "Score0 = 1 \uFE50\n", "line 1: a character beyond ASCII outside"},
      {"after a comment", "# Рекорды\nЖ = 1\n", "line 2: a character beyond ASCII outside"},
      {"after a string closed by four quotes", "Name0 = \"\"\"a\"\"\"\" Ж\n",
       "line 1: a character beyond ASCII outside"},
      {"after a line-ending backslash", "Name0 = \"\"\"\\\nЖ\"\"\"\n",
       "line 2: a character beyond ASCII after a line-ending backslash"},
      {"after a line-ending backslash and blanks", "Name0 = \"\"\"\\  \n\n   Ж\"\"\"\n",
       "line 3: a character beyond ASCII after a line-ending backslash"},
      {"after a backslash and blanks on its line", "Name0 = \"\"\"\\  Ж\"\"\"\n",
       "line 1: a character beyond ASCII after a line-ending backslash"},
      {"escaped in a multi-line string", "Name0 = \"\"\"\\Ж\"\"\"\n",
       "line 1: a character beyond ASCII after a backslash"},
      // The parser reads a bare value ahead to its end, quotes and all, before it knows its type.
      {"quoted in a number", "Score0 = 1.\"Ж\"\n", "line 1: a character beyond ASCII outside"},
      {"quoted in a date", "Score0 = 1979-05-27T07:32:0U.\"Ж\"\n",
       "line 1: a character beyond ASCII outside"},
      {"quoted after a date and a blank", "Score0 = 1979-05-27 0\"Ж\"\n",
       "line 1: a character beyond ASCII outside"},
      {"quoted in a number in an array", "Score0 = [1, 2\"Ж\"]\n",
       "line 1: a character beyond ASCII outside"},
      {"quoted after a sign", "Score0 = -'Ж'\n", "line 1: a character beyond ASCII outside"},
      {"invalid UTF-8 in a comment", kHeader + "# \xFF\n", "line 3: not UTF-8 text"},
      {"a cut character in a string", "Name0 = \"\xD0\"\n", "line 1: not UTF-8 text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Status checked = Store::CheckText(c.text);
    EXPECT_FALSE(checked.ok());
    EXPECT_EQ(checked.message().rfind(c.why, 0), 0u) << checked.message();
    fs::remove_all(PathOf(Folder()));
    const std::string path = MakeFile(c.text);
    Store store(path);
    EXPECT_EQ(store.warning().rfind("could not parse " + path + " (" + c.why, 0), 0u)
        << store.warning();
    EXPECT_FALSE(fs::exists(PathOf(path)));
    const std::vector<std::string> entries = FolderEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(ReadFile(InFolder(entries[0])), c.text) << "kept aside as it was";
    EXPECT_TRUE(Ok(store.Save()));
  }
}

// Characters beyond ASCII wherever TOML allows them: the players' names (the defaults are
// Cyrillic), comments, quoted keys, every kind of string. These files load as they are.
TEST_F(StoreTest, TextBeyondAsciiWhereTomlAllowsItLoads) {
  const struct {
    const char* what;
    std::string text;
    std::string name0;
  } cases[] = {
      {"the default name", kHeader + "Name0 = \"Игрок 1\"\n", "Игрок 1"},
      {"a literal string", kHeader + "Name0 = 'Игрок 1'\n", "Игрок 1"},
      {"comments", "# Рекорды\n" + kHeader + "Name0 = \"Игрок 1\" # лучший\n", "Игрок 1"},
      {"a quoted key", kHeader + "\"Имя\" = 1\nName0 = \"Ж\"\n", "Ж"},
      {"a quoted table name", "[HKEY_CURRENT_USER.Software.\"Ж\"]\n" + kHeader + "Name0 = \"Ж\"\n",
       "Ж"},
      {"an escaped quote", kHeader + "Name0 = \"a\\\"Ж\"\n", "a\"Ж"},
      {"an escaped character", kHeader + "Name0 = \"\\u0416\"\n", "Ж"},
      {"a multi-line string", kHeader + "Name0 = \"\"\"Игрок 1\"\"\"\n", "Игрок 1"},
      {"quotes inside a multi-line string", kHeader + "Name0 = \"\"\"Ж\"Ж\"\"Ж\"\"\"\n",
       "Ж\"Ж\"\"Ж"},
      {"a multi-line string ending in quotes", kHeader + "Name0 = \"\"\"Ж\"\"\"\"\" # Ж\n",
       "Ж\"\""},
      {"a multi-line literal string", kHeader + "Name0 = '''Ж'Ж''''\n", "Ж'Ж'"},
      {"a line-ending backslash before ASCII", kHeader + "Name0 = \"\"\"Игрок \\\n    1\"\"\"\n",
       "Игрок 1"},
      {"a line-ending backslash before a quote", kHeader + "Name0 = \"\"\"\\\n \"Ж\"\"\"\n", "\"Ж"},
      {"strings in arrays and inline tables",
       kHeader +
           "A = [\"Ж\", 'Ж', [\"\"\"Ж\"\"\"], 1, 2.5]\nB = { \"ж\" = \"Ж\", c.'ж' = [1, \"Ж\"] "
           "}\n" +
           "Name0 = \"Ж\"\n",
       "Ж"},
      {"an array over lines with comments",
       kHeader + "A = [ # Ж\n  \"Ж\", # Ж\n  1,\n]\nName0 = \"Ж\"\n", "Ж"},
      {"a byte order mark", "\xEF\xBB\xBF" + kHeader + "Name0 = \"Игрок 1\"\n", "Игрок 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(Ok(Store::CheckText(c.text)));
    fs::remove_all(PathOf(Folder()));
    Store store(MakeFile(c.text));
    EXPECT_EQ(store.warning(), "");
    std::string name;
    EXPECT_TRUE(store.ReadString(kGame, "Name0", &name));
    EXPECT_EQ(name, c.name0);
  }
}

TEST_F(StoreTest, SecondUnparsableFileIsMovedAsideUnderAnotherName) {
  const std::string first = "garbage one [[[";
  const std::string second = "garbage two ]]]";
  Store one(MakeFile(first));
  Store two(MakeFile(second));
  EXPECT_NE(one.warning(), "");
  EXPECT_NE(two.warning(), "");
  std::vector<std::string> contents;
  for (const std::string& name : FolderEntries()) contents.push_back(ReadFile(InFolder(name)));
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{first, second}));
}

// Saving to `path` fails with one line naming it, writes nothing, and the values stay readable.
void ExpectSaveFailsAndValuesStay(const std::string& path) {
  Store store(path);
  ASSERT_TRUE(Ok(store.WriteInt(kGame, "Score0", 900)));
  ASSERT_TRUE(Ok(store.WriteString(kGame, "Name0", "Игрок 1")));
  const Status saved = store.Save();
  EXPECT_FALSE(saved.ok());
  EXPECT_NE(saved.message().find(path), std::string::npos) << saved.message();
  EXPECT_EQ(saved.message().find('\n'), std::string::npos) << saved.message();
  EXPECT_FALSE(fs::exists(PathOf(path)));
  int32_t score = 0;
  std::string name;
  EXPECT_TRUE(store.ReadInt(kGame, "Score0", &score));
  EXPECT_EQ(score, 900);
  EXPECT_TRUE(store.ReadString(kGame, "Name0", &name));
  EXPECT_EQ(name, "Игрок 1");
}

TEST_F(StoreTest, ReadOnlyFolderFailsTheSaveAndKeepsValuesInMemory) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows writes into a folder marked read-only; only access lists stop it, and "
                  "Wine does not apply those";
#else
  AsUnprivilegedUser([&] {
    const std::string locked = (root_ / "locked").string();
    fs::create_directories(locked);
    chmod(locked.c_str(), 0555);
    ASSERT_NE(access(locked.c_str(), W_OK), 0) << "the folder must really be read-only";
    const struct {
      const char* what;
      std::string path;
    } cases[] = {
        {"read-only folder", locked + "/registry.toml"},
        {"read-only parent of a missing folder", locked + "/brumvik/registry.toml"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      ExpectSaveFailsAndValuesStay(c.path);
    }
    // The store goes on working: it saves once the folder can be written.
    Store store(cases[0].path);
    ASSERT_TRUE(Ok(store.WriteInt(kGame, "Score0", 900)));
    EXPECT_FALSE(store.Save().ok());
    chmod(locked.c_str(), 0755);
    EXPECT_TRUE(Ok(store.Save()));
    int32_t score = 0;
    EXPECT_TRUE(Store(cases[0].path).ReadInt(kGame, "Score0", &score));
    EXPECT_EQ(score, 900);
  });
#endif
}

// A table that exists but cannot be read is never saved over: the store works in memory only,
// and every save fails with the warning opening gave, the one line there is to tell.
TEST_F(StoreTest, TableThatCannotBeReadIsNeverSavedOver) {
  const auto expect_never_saved_over = [&](const std::function<void()>& still_there) {
    Store store(StorePath());
    EXPECT_NE(store.warning().find(StorePath()), std::string::npos) << store.warning();
    EXPECT_EQ(store.warning().find('\n'), std::string::npos) << store.warning();
    ASSERT_TRUE(Ok(store.WriteInt(kGame, "Score0", 900)));
    const Status saved = store.Save();
    EXPECT_FALSE(saved.ok());
    EXPECT_EQ(saved.message(), store.warning());
    still_there();
    int32_t score = 0;
    EXPECT_TRUE(store.ReadInt(kGame, "Score0", &score));
    EXPECT_EQ(score, 900);
  };
  {
    SCOPED_TRACE("a folder where the file should be");
    fs::create_directories(PathOf(StorePath()) / "inside");
    expect_never_saved_over([&] { EXPECT_TRUE(fs::is_directory(PathOf(StorePath()) / "inside")); });
    fs::remove_all(PathOf(Folder()));
  }
  const std::string secret = kHeader + "Score0 = 5\n";
#ifdef _WIN32
  SCOPED_TRACE("a file another program holds open unshared");
  MakeFile(secret);
  const HANDLE held = CreateFileW(Utf16(StorePath()).c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  expect_never_saved_over([&] {
    CloseHandle(held);
    EXPECT_EQ(ReadFile(StorePath()), secret);
  });
#else
  SCOPED_TRACE("a file its user may not read");
  AsUnprivilegedUser([&] {
    MakeFile(secret);
    chmod(StorePath().c_str(), 0200);
    ASSERT_NE(access(StorePath().c_str(), R_OK), 0) << "the file must really be unreadable";
    expect_never_saved_over([&] {
      chmod(StorePath().c_str(), 0600);
      EXPECT_EQ(ReadFile(StorePath()), secret);
    });
  });
#endif
}

// An unparsable table that cannot be moved aside (its folder is read-only; on Windows another
// program holds it open without letting it be moved) stays as it is.
TEST_F(StoreTest, UnparsableTableThatCannotBeMovedIsNeverSavedOver) {
  const std::string garbage = "no table here ]]]";
  // Opens the store while the table cannot be moved, then `release` lets it be moved.
  const auto expect_never_saved_over = [&](const std::string& path,
                                           const std::function<void()>& release) {
    Store store(path);
    EXPECT_NE(store.warning().find(path), std::string::npos) << store.warning();
    ASSERT_TRUE(Ok(store.WriteInt(kGame, "Score0", 900)));
    const Status saved = store.Save();
    EXPECT_FALSE(saved.ok());
    EXPECT_EQ(saved.message(), store.warning());
    release();
    EXPECT_FALSE(store.Save().ok());  // even once it could be moved
    EXPECT_EQ(ReadFile(path), garbage);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"registry.toml"});
  };
#ifdef _WIN32
  const std::string path = MakeFile(garbage);
  const HANDLE held = CreateFileW(Utf16(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  expect_never_saved_over(path, [&] { CloseHandle(held); });
#else
  AsUnprivilegedUser([&] {
    const std::string path = MakeFile(garbage);
    chmod(Folder().c_str(), 0555);
    ASSERT_NE(access(Folder().c_str(), W_OK), 0) << "the folder must really be read-only";
    expect_never_saved_over(path, [&] { chmod(Folder().c_str(), 0755); });
  });
#endif
}

// Unlike a read-only folder, this one fails for every user, root included.
TEST_F(StoreTest, FileWhereTheFolderShouldBeFailsTheSave) {
  const std::string plain = Utf8Of(root_ / "plain-file");
  WriteFile(plain, "not a folder");
  const struct {
    const char* what;
    std::string path;
  } cases[] = {
      {"file as the folder", plain + "/registry.toml"},
      {"file as a parent folder", plain + "/brumvik/registry.toml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectSaveFailsAndValuesStay(c.path);
  }
  EXPECT_EQ(ReadFile(plain), "not a folder");
}

// A save that runs out of room (a full disk; here a file size limit in a child process) fails
// with a message, leaves the old file whole and no temporary file behind.
TEST_F(StoreTest, SaveThatRunsOutOfRoomLeavesTheOldFile) {
#ifdef _WIN32
  GTEST_SKIP() << "stands a file size limit (setrlimit) in for a full disk; Windows has no such "
                  "limit";
#else
  const std::string old_text = kHeader + "Name0 = \"old\"\n";
  const std::string path = MakeFile(old_text);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit = {16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    Store store(path);
    bool written = true;
    for (int i = 0; i < 20; ++i)
      written = written && store.WriteString(kGame, "Name" + std::to_string(i), "new").ok();
    const Status saved = store.Save();
    std::string name;
    const bool kept = store.ReadString(kGame, "Name5", &name) && name == "new";
    const bool message = saved.message().find(path) != std::string::npos;
    _exit(written && !saved.ok() && kept && message ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(path), old_text);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"registry.toml"});
#endif
}

TEST_F(StoreTest, LastOfTwoStoresSavingWins) {
  Store first(StorePath());
  Store second(StorePath());
  ASSERT_TRUE(Ok(first.WriteInt(kGame, "Score0", 1)));
  ASSERT_TRUE(Ok(second.WriteInt(kGame, "Score0", 2)));
  ASSERT_TRUE(Ok(first.Save()));
  ASSERT_TRUE(Ok(second.Save()));
  int32_t score = 0;
  EXPECT_TRUE(Store(StorePath()).ReadInt(kGame, "Score0", &score));
  EXPECT_EQ(score, 2);
  ASSERT_TRUE(Ok(first.Save()));
  EXPECT_TRUE(Store(StorePath()).ReadInt(kGame, "Score0", &score));
  EXPECT_EQ(score, 1);
}

// A player's profile folder may have any letters in its name (C:\\Users\\Пётр on Windows): the
// store finds its place there, makes its folder, saves over its own table there, and moves a
// damaged one aside there.
TEST_F(StoreTest, FolderWithCyrillicLettersHoldsTheTable) {
  const fs::path place = root_ / u8"Пётр" / u8"данные";
  for (const std::string& name : kPlaceVariables) testenv::Set(name, Utf8Of(place));
  const std::string path = Store::DefaultPath();
  EXPECT_EQ(PathOf(path), place / kGameFolder / "registry.toml") << path;
  for (const int32_t score : {100, 200}) {
    SCOPED_TRACE(score);
    Store store(path);
    EXPECT_EQ(store.warning(), "");
    ASSERT_TRUE(Ok(store.WriteInt(kGame, "Score0", score)));
    ASSERT_TRUE(Ok(store.WriteString(kGame, "Name0", "Пётр")));
    ASSERT_TRUE(Ok(store.Save()));
    int32_t read = 0;
    std::string name;
    Store again(path);
    EXPECT_EQ(again.warning(), "");
    EXPECT_TRUE(again.ReadInt(kGame, "Score0", &read));
    EXPECT_EQ(read, score);
    EXPECT_TRUE(again.ReadString(kGame, "Name0", &name));
    EXPECT_EQ(name, "Пётр");
  }
  const auto entries = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(place / kGameFolder)) {
      names.push_back(Utf8Of(entry.path().filename()));
    }
    return names;
  };
  EXPECT_EQ(entries(), std::vector<std::string>{"registry.toml"});

  WriteFile(path, "garbage ]]]");
  Store damaged(path);
  EXPECT_NE(damaged.warning().find("moved it to " + path + ".corrupt-"), std::string::npos)
      << damaged.warning();
  EXPECT_FALSE(fs::exists(PathOf(path)));
  const std::vector<std::string> aside = entries();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(aside[0].rfind("registry.toml.corrupt-", 0), 0u) << aside[0];
  EXPECT_EQ(ReadFile(Utf8Of(place / kGameFolder / PathOf(aside[0]))), "garbage ]]]");
}

#ifdef _WIN32
// Windows will not replace a file another program holds open without letting it be deleted (an
// editor, a backup tool): that save fails naming the table, leaves the old table whole and no
// temporary file, and the store keeps its values and saves once the file is let go.
TEST_F(StoreTest, SaveOverATableHeldOpenFailsCleanlyUntilItIsLetGo) {
  const std::string old_text = kHeader + "Score0 = 5\n";
  const std::string path = MakeFile(old_text);
  Store store(path);
  ASSERT_EQ(store.warning(), "");
  ASSERT_TRUE(Ok(store.WriteInt(kGame, "Score0", 900)));
  const HANDLE held =
      CreateFileW(Utf16(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const Status saved = store.Save();
  CloseHandle(held);
  EXPECT_FALSE(saved.ok());
  EXPECT_EQ(saved.message().rfind("could not save " + path + ": ", 0), 0u) << saved.message();
  EXPECT_EQ(saved.message().find('\n'), std::string::npos) << saved.message();
  EXPECT_EQ(ReadFile(path), old_text);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"registry.toml"});
  int32_t score = 0;
  EXPECT_TRUE(store.ReadInt(kGame, "Score0", &score));
  EXPECT_EQ(score, 900);

  ASSERT_TRUE(Ok(store.Save()));
  EXPECT_TRUE(Store(path).ReadInt(kGame, "Score0", &score));
  EXPECT_EQ(score, 900);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"registry.toml"});
}
#endif

TEST_F(StoreTest, OpeningRemovesTemporaryFilesOfDeadProcessesOnly) {
#ifdef _WIN32
  // A process that has come and gone: this program started again, held, and stopped unrun.
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  std::wstring command = L"store_tests";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child = {};
  ASSERT_TRUE(CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                             nullptr, nullptr, &startup, &child));
  TerminateProcess(child.hProcess, 0);
  WaitForSingleObject(child.hProcess, INFINITE);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  const unsigned long dead = child.dwProcessId;
  const unsigned long live = GetCurrentProcessId();
#else
  const pid_t dead = fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) _exit(0);
  ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
  const pid_t live = getpid();
#endif
  const std::string dead_temp = "registry.toml.tmp-" + std::to_string(dead) + "-0";
  const std::string live_temp = "registry.toml.tmp-" + std::to_string(live) + "-0";
  MakeFile(kHeader);
  for (const std::string& name : {dead_temp, live_temp, std::string("notes.txt")}) {
    WriteFile(InFolder(name), "half a tab");
  }
  Store store(StorePath());
  EXPECT_EQ(store.warning(), "");
  std::vector<std::string> entries = FolderEntries();
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"notes.txt", "registry.toml", live_temp}));
}

#ifndef _WIN32
// Two tables a child process saves in turn: every value 1, then every value 2.
void WriteTable(Store* store, int32_t value) {
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(Ok(store->WriteInt(kGame, "Score" + std::to_string(i), value)));
    ASSERT_TRUE(Ok(
        store->WriteString(kGame, "Name" + std::to_string(i), "Игрок " + std::to_string(value))));
  }
}

// Which table the file holds: 1, 2, or 0 for anything else.
int WhichTable(const std::string& path) {
  toml::table table;
  try {
    table = toml::parse_file(path);
  } catch (const toml::parse_error&) {
    return 0;
  }
  for (int value : {1, 2}) {
    toml::table expected;
    auto& game = *expected.emplace<toml::table>("HKEY_CURRENT_USER")
                      .first->second.as_table()
                      ->emplace<toml::table>("Software")
                      .first->second.as_table()
                      ->emplace<toml::table>("Brumvik")
                      .first->second.as_table();
    for (int i = 0; i < 10; ++i) {
      game.insert_or_assign("Score" + std::to_string(i), value);
      game.insert_or_assign("Name" + std::to_string(i), "Игрок " + std::to_string(value));
    }
    if (table == expected) return value;
  }
  return 0;
}

#endif

TEST_F(StoreTest, KilledWhileSavingLeavesOneWholeTable) {
#ifdef _WIN32
  GTEST_SKIP() << "kills a forked child mid-save; Windows has no fork";
#else
  Store a(StorePath());
  Store b(StorePath());
  WriteTable(&a, 1);
  WriteTable(&b, 2);
  std::mt19937 random(20261215);
  std::uniform_int_distribution<int> pause_us(0, 4000);
  bool saved_once = false;
  int seen[3] = {0, 0, 0};
  int killed_mid_save = 0;  // rounds that left a temporary file
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Each round starts with the other table, so both show up whatever the timing.
      Store* first = round % 2 ? &b : &a;
      Store* second = round % 2 ? &a : &b;
      for (;;) {
        (void)first->Save();
        (void)second->Save();
      }
    }
    usleep(static_cast<useconds_t>(pause_us(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    if (!fs::exists(PathOf(StorePath()))) {
      ASSERT_FALSE(saved_once) << "the table vanished";
      continue;
    }
    saved_once = true;
    const int which = WhichTable(StorePath());
    ASSERT_NE(which, 0) << ReadFile(StorePath());
    ++seen[which];
    // Every other file in the folder is a temporary one, never named like the table.
    for (const std::string& name : FolderEntries()) {
      if (name == "registry.toml") continue;
      EXPECT_EQ(name.rfind("registry.toml.tmp-", 0), 0u) << name;
      ++killed_mid_save;
    }
    // Opening reads the table, not a temporary file, and clears the dead child's leftovers.
    Store reader(StorePath());
    EXPECT_EQ(reader.warning(), "");
    int32_t score = 0;
    EXPECT_TRUE(reader.ReadInt(kGame, "Score9", &score));
    EXPECT_EQ(score, which);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"registry.toml"});
  }
  RecordProperty("table_a_seen", seen[1]);
  RecordProperty("table_b_seen", seen[2]);
  RecordProperty("killed_mid_save", killed_mid_save);
#endif
}

}  // namespace
}  // namespace platform
