// The high-score table read as the game reads it, from whatever bytes a file may hold: start-up
// opens the store (moving an unparsable file aside), reads the nine scores, the nine names and
// the last entered name, writes the defaults of those missing and saves; a new record then
// writes them all and saves again. Besides the sanitizers' findings, a run fails when a file the
// store saved itself does not open whole again: the next start-up would move the table aside.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/scratch_folder.h"
#include "platform/store.h"

namespace {

namespace fs = std::filesystem;

const platform::StoreKey kKey = {"HKEY_CURRENT_USER", "Software", "Brumvik"};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "store_fuzz: %s\n", what.c_str());
  std::abort();
}

const std::string& Folder() { return fuzz::ScratchFolder(); }

struct Table {
  int32_t scores[9];
  std::string names[9];
  std::string entered;
};

// What start-up does with the store (screens/records.cpp): stored values replace the defaults,
// missing ones are written from the defaults and saved.
Table StartUp(platform::Store& store) {
  Table table;
  bool missing = false;
  for (int i = 0; i < 9; ++i) {
    table.scores[i] = (9 - i) * 100;
    table.names[i] = "Игрок " + std::to_string(i + 1);
    const std::string score = "Score" + std::to_string(i);
    const std::string name = "Name" + std::to_string(i);
    if (store.ValueExists(kKey, score)) {
      store.ReadInt(kKey, score, &table.scores[i]);
    } else if (!store.WriteInt(kKey, score, table.scores[i])) {
      Fail("a score could not be written");
    } else {
      missing = true;
    }
    if (store.ValueExists(kKey, name)) {
      store.ReadString(kKey, name, &table.names[i]);
    } else if (!store.WriteString(kKey, name, table.names[i])) {
      Fail("a default name could not be written");
    } else {
      missing = true;
    }
  }
  if (store.ValueExists(kKey, "NameEntered")) {
    store.ReadString(kKey, "NameEntered", &table.entered);
  } else if (!store.WriteString(kKey, "NameEntered", table.entered)) {
    Fail("the empty name could not be written");
  } else {
    missing = true;
  }
  if (missing) {
    if (const platform::Status saved = store.Save(); !saved) Fail(saved.message());
    platform::Store again(store.path());
    if (!again.warning().empty()) Fail("a saved table did not open whole: " + again.warning());
  }
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Folder() + "/registry.toml";
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  {
    platform::Store store(path);
    Table table = StartUp(store);

    // A new record: the whole table written and saved; all of it reads back.
    table.names[0] = "Вика";
    table.scores[0] = 950;
    platform::Store saving(path);
    for (int i = 0; i < 9; ++i) {
      if (!saving.WriteInt(kKey, "Score" + std::to_string(i), table.scores[i]) ||
          !saving.WriteString(kKey, "Name" + std::to_string(i), table.names[i])) {
        Fail("the table read could not be written back");
      }
    }
    if (const platform::Status saved = saving.Save(); !saved) Fail(saved.message());
    platform::Store again(path);
    if (!again.warning().empty()) Fail("a saved table did not open whole: " + again.warning());
    for (int i = 0; i < 9; ++i) {
      int32_t score = 0;
      std::string name;
      if (!again.ReadInt(kKey, "Score" + std::to_string(i), &score) || score != table.scores[i] ||
          !again.ReadString(kKey, "Name" + std::to_string(i), &name) || name != table.names[i]) {
        Fail("slot " + std::to_string(i) + " did not read back as saved");
      }
    }
  }
  for (const auto& entry : fs::directory_iterator(Folder())) fs::remove_all(entry.path());
  return 0;
}
