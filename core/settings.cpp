// The player's settings and their file.
#include "core/settings.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "platform/keys.h"

namespace brumvik {

namespace {

// Every entry is read and written under this one key, so what SaveSettings writes is found again
// by LoadSettings.
const platform::StoreKey kKey = {"Settings"};
// Indexed by the value of Control, like kControlEntries below: both must keep the enum's order, or
// a control would be saved and scripted under another's name.
constexpr std::array<std::string_view, kControlCount> kControlNames = {"jump", "faster", "brake",
                                                                       "pause"};
// The controls' entries in the file.
constexpr std::array<std::string_view, kControlCount> kControlEntries = {"Jump", "Faster", "Brake",
                                                                         "Pause"};
constexpr int kF11 = 0x7A;

int Index(Control control) { return static_cast<int>(control); }

// "Up,Space" for a control's keys; "" for none.
std::string NameKeys(const std::array<int, kKeysPerControl>& keys) {
  std::string text;
  for (const int key : keys) {
    // Zeros are skipped wherever they stand, and the comma goes in only once there is text before
    // it, so {0, 0x20} gives just the second key's name with no leading comma.
    if (key == 0) continue;
    if (!text.empty()) text += ',';
    text += platform::NameOfVirtualKey(key);
  }
  return text;
}

// Reads "Up,Space" back: one or two known, takeable, distinct keys, or none at all (a control
// whose keys all went to others).
std::optional<std::vector<int>> ReadKeys(std::string_view text) {
  std::vector<int> keys;
  // Empty text skips the loop and returns an empty list, which callers must tell apart from
  // nullopt: the first means "no keys", the second "damaged entry".
  while (!text.empty()) {
    const size_t comma = text.find(',');
    // Without a comma, `comma` is npos and substr takes the whole rest, so the last name needs no
    // separate case.
    const int key = platform::VirtualKeyFromName(text.substr(0, comma));
    if (key == 0 || !IsKeyTakeable(key) || std::count(keys.begin(), keys.end(), key) > 0)
      return std::nullopt;
    keys.push_back(key);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  // Checked after the loop: three good, distinct names are all read and then refused together, not
  // cut down to the first two.
  if (keys.size() > kKeysPerControl) return std::nullopt;
  return keys;
}

// A volume as the file holds it: 0 to 100 in steps of 10.
bool ReadVolume(const platform::Store& store, const std::string& name, int* out,
                std::vector<std::string>* complaints) {
  if (!store.ValueExists(kKey, name)) return false;
  int32_t value = 0;
  // `out` is written only once every test has passed, so 75 or 110 leaves the default in place,
  // and the complaint below can print it from there.
  if (store.ReadInt(kKey, name, &value) && value >= 0 && value <= 100 && value % 10 == 0) {
    *out = value;
    return true;
  }
  complaints->push_back(store.path() + ": " + name +
                        " is not a volume from 0 to 100 in steps of 10; it stays at " +
                        std::to_string(*out));
  return false;
}

// A switch as the file holds it: 0 or 1. `otherwise` says what the game does with it off.
void ReadSwitch(const platform::Store& store, const std::string& name, const char* otherwise,
                bool* out, std::vector<std::string>* complaints) {
  if (!store.ValueExists(kKey, name)) return;
  int32_t value = 0;
  if (store.ReadInt(kKey, name, &value) && (value == 0 || value == 1)) {
    *out = value == 1;
  } else {
    // `*out` is left as it was, so the caller's `otherwise` text has to describe the value it
    // passed in.
    complaints->push_back(store.path() + ": " + name + " is neither 0 nor 1; " + otherwise);
  }
}

}  // namespace

// Out-of-range percentages are clamped first. The cast keeps the division in floating point: 70
// gives 0.7 and a gain of 0.49, where integer division would give 0 for everything under 100.
float VolumeGain(int percent) {
  const float share = static_cast<float>(std::clamp(percent, 0, 100)) / 100.0f;
  return share * share;
}

// The test for a positive code also refuses 0, which marks an empty slot in Settings::keys and an
// unknown name in ReadKeys, so 0 can't be stored as a key.
bool IsKeyTakeable(int virtual_key) {
  using namespace platform::vk;
  return virtual_key > 0 && virtual_key != kEscape && virtual_key != kF11 && virtual_key != kMenu &&
         virtual_key != kLeftButton && virtual_key != kRightButton && virtual_key != kPadA &&
         virtual_key != kPadRightTrigger && virtual_key != kPadLeftTrigger;
}

// Controls are searched in enum order and the first holder wins; SetKeys keeps a key with one
// control at a time. Code 0 has to be ruled out because empty slots hold it: with the default keys
// it would otherwise match kFaster, whose second slot is empty.
std::optional<Control> Settings::ControlOfKey(int virtual_key) const {
  for (int c = 0; c < kControlCount; ++c) {
    if (virtual_key != 0 && std::count(keys[c].begin(), keys[c].end(), virtual_key) > 0)
      return static_cast<Control>(c);
  }
  return std::nullopt;
}

bool Settings::IsKeyOf(Control control, int virtual_key) const {
  // A key that no control holds gives nullopt, which compares unequal to every control, so the
  // result is false.
  return virtual_key != 0 && ControlOfKey(virtual_key) == control;
}

// All checks on `wanted` come before the first write to `keys`, which is what lets a failure leave
// the settings unchanged. After that the wanted keys are taken from the other controls, and this
// control's row is replaced last.
platform::Result<std::vector<Control>> Settings::SetKeys(Control control,
                                                         const std::vector<int>& wanted) {
  if (wanted.size() > kKeysPerControl)
    return platform::Status::Error("a control takes two keys at most");
  if (wanted.size() == 2 && wanted[0] == wanted[1])
    return platform::Status::Error("the same key twice");
  for (const int key : wanted) {
    if (!IsKeyTakeable(key))
      return platform::Status::Error(platform::NameOfVirtualKey(key) + " cannot be taken");
  }
  std::vector<Control> moved_from;
  for (int c = 0; c < kControlCount; ++c) {
    // The control's own row is overwritten whole at the end, so keeping one of its present keys
    // doesn't count as a move.
    if (c == Index(control)) continue;
    std::array<int, kKeysPerControl>& other = keys[c];
    bool lost = false;
    for (int& key : other) {
      if (key != 0 && std::count(wanted.begin(), wanted.end(), key) > 0) {
        // Clearing a slot can leave a gap at the front: jump with {Up, Space} losing Up becomes
        // {0, Space}, which the partition below turns into {Space, 0}. A control that loses its
        // only key is left with none.
        key = 0;
        lost = true;
      }
    }
    if (!lost) continue;
    // What the control keeps stays first.
    std::stable_partition(other.begin(), other.end(), [](int key) { return key != 0; });
    moved_from.push_back(static_cast<Control>(c));
  }
  // Slots without a wanted key are set to 0, so giving one key also drops the control's former
  // second key.
  keys[Index(control)] = {wanted.empty() ? 0 : wanted[0], wanted.size() > 1 ? wanted[1] : 0};
  return moved_from;
}

// Copies the keys of a freshly built Settings, so the defaults are written only in the header;
// volumes, language and the rest stay as they are.
void Settings::ResetKeys() { keys = Settings{}.keys; }

std::string_view NameOfControl(Control control) { return kControlNames[Index(control)]; }

std::optional<Control> ControlFromName(std::string_view name) {
  for (int c = 0; c < kControlCount; ++c) {
    if (kControlNames[c] == name) return static_cast<Control>(c);
  }
  return std::nullopt;
}

std::string_view CodeOfLanguage(Language language) {
  return language == Language::kEnglish ? "en" : "ru";
}

// Has to accept exactly what CodeOfLanguage returns, since saved files are read back through it.
// The match is case-sensitive: "EN" gives nullopt.
std::optional<Language> LanguageFromCode(std::string_view code) {
  if (code == "ru") return Language::kRussian;
  if (code == "en") return Language::kEnglish;
  return std::nullopt;
}

// Only the leading letters count, in lower case: "uk-UA" gives "uk", hence Russian, while "C"
// gives "c" and an empty locale gives "", both English. The casts to unsigned char are needed
// because the cctype functions are undefined for negative char values.
Language LanguageOfLocale(std::string_view locale) {
  std::string language;
  for (const char c : locale) {
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    language += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return language == "ru" || language == "uk" || language == "be" ? Language::kRussian
                                                                  : Language::kEnglish;
}

bool IsWorldAddress(std::string_view address) {
  if (address.empty()) return true;
  if (address.size() > static_cast<size_t>(kMostAddressChars)) return false;
  size_t host = 0;
  if (address.starts_with("http://")) {
    host = 7;
  } else if (address.starts_with("https://")) {
    host = 8;
  } else {
    return false;
  }
  if (address.size() == host || address[host] == '/' || address[host] == ':') return false;
  for (const char c : address) {
    const auto u = static_cast<unsigned char>(c);
    // What passes is printable ASCII without the four listed characters; any byte of a non-ASCII
    // UTF-8 character is 0x80 or more and is refused.
    if (u <= 0x20 || u >= 0x7F || c == '?' || c == '#' || c == '\\' || c == '"') return false;
  }
  return true;
}

std::string WorldAddressOrDefault(std::string_view address) {
#ifdef __EMSCRIPTEN__
  constexpr std::string_view kDefault = "";  // the page's own host: paths from its root
#else
  constexpr std::string_view kDefault = "http://127.0.0.1:8080";
#endif
  std::string chosen(address.empty() ? kDefault : address);
  while (!chosen.empty() && chosen.back() == '/') chosen.pop_back();
  return chosen;
}

std::string SettingsPathBeside(const std::string& table_path) {
  // By hand rather than through std::filesystem::path, which reads a narrow string in the
  // system's code page on Windows: the paths are UTF-8 everywhere (a profile named in Cyrillic).
  const size_t slash = table_path.find_last_of("/\\");
  // The separator is kept with the folder, so "saves/registry.toml" gives "saves/settings.toml"; a
  // bare file name gives a bare "settings.toml".
  return (slash == std::string::npos ? std::string() : table_path.substr(0, slash + 1)) +
         "settings.toml";
}

// Starts from the defaults and overwrites a field only with a value that passed its checks, so one
// bad entry doesn't stop the others. The fallback language is set before the Language entry is
// looked at, so it holds for both a missing and a damaged one.
Settings LoadSettings(const platform::Store& store, Language fallback_language,
                      std::vector<std::string>* complaints) {
  Settings s;
  s.language = fallback_language;
  ReadVolume(store, "Music", &s.music, complaints);
  ReadVolume(store, "Effects", &s.effects, complaints);
  ReadSwitch(store, "Fullscreen", "the game starts in a window", &s.fullscreen, complaints);
  if (store.ValueExists(kKey, "Language")) {
    std::string code;
    const std::optional<Language> language =
        store.ReadString(kKey, "Language", &code) ? LanguageFromCode(code) : std::nullopt;
    if (language) {
      s.language = *language;
    } else {
      complaints->push_back(store.path() + ": Language is neither \"ru\" nor \"en\"; it stays \"" +
                            std::string(CodeOfLanguage(s.language)) + "\"");
    }
  }
  ReadSwitch(store, "WorldTable", "no record is sent to the world table", &s.world_table,
             complaints);
  if (store.ValueExists(kKey, "WorldTableAddress")) {
    std::string address;
    // The length limit is the one SaveSettings writes with. An empty address passes IsWorldAddress
    // and is stored without a complaint.
    if (store.ReadString(kKey, "WorldTableAddress", &address, kMostAddressChars) &&
        IsWorldAddress(address)) {
      s.world_address = address;
    } else {
      complaints->push_back(store.path() +
                            ": WorldTableAddress is not an http:// or https:// address; it stays "
                            "the default, " +
                            (WorldAddressOrDefault("").empty() ? std::string("the page's own host")
                                                               : WorldAddressOrDefault("")));
    }
  }
  // The keys are read in the controls' order, and taken as the panel takes them: a key another
  // control held by default leaves it. A key an earlier entry took is refused (the file was
  // edited by hand), and that entry keeps its default.
  const Settings defaults;
  // Marks the controls whose entries have been accepted; only these hold their keys against later
  // entries. With no Jump entry, Faster = "Space" takes Space from jump's defaults and leaves it
  // Up. With Jump = "Up" accepted, Faster = "Up" is refused.
  std::array<bool, kControlCount> read = {};
  for (int c = 0; c < kControlCount; ++c) {
    const std::string entry(kControlEntries[c]);
    if (!store.ValueExists(kKey, entry)) continue;
    std::string text;
    std::optional<std::vector<int>> keys =
        store.ReadString(kKey, entry, &text) ? ReadKeys(text) : std::nullopt;
    if (keys) {
      for (const int key : *keys) {
        const std::optional<Control> holder = s.ControlOfKey(key);
        if (holder && read[Index(*holder)]) keys.reset();
        // The reset has destroyed the vector this loop walks, so the loop must end before its next
        // step.
        if (!keys) break;
      }
    }
    if (!keys) {
      complaints->push_back(store.path() + ": " + entry + " = \"" + text +
                            "\" is not one or two keys free to take; it stays \"" +
                            NameKeys(defaults.keys[c]) + "\"");
      continue;
    }
    read[c] = true;
    // An entry present but empty is a choice of no keys and replaces the default, unlike a missing
    // entry, which was skipped above.
    if (keys->empty()) {
      s.keys[c] = {0, 0};
    } else {
      (void)s.SetKeys(static_cast<Control>(c), *keys);  // they were checked above
    }
  }
  return s;
}

platform::Status SaveSettings(const Settings& s, platform::Store* store) {
  // The first pair's type is spelled out so that the list's element type can be deduced; the
  // braced pairs after it convert to it.
  for (const auto& [name, value] : {std::pair<const char*, int>{"Music", s.music},
                                    {"Effects", s.effects},
                                    {"Fullscreen", s.fullscreen ? 1 : 0},
                                    {"WorldTable", s.world_table ? 1 : 0}}) {
    if (platform::Status written = store->WriteInt(kKey, name, value); !written) return written;
  }
  if (platform::Status written =
          store->WriteString(kKey, "Language", std::string(CodeOfLanguage(s.language)));
      !written)
    return written;
  for (int c = 0; c < kControlCount; ++c) {
    // A control without keys is written as an empty string, which ReadKeys reads back as no keys;
    // leaving the entry out would bring its defaults back at the next load.
    if (platform::Status written =
            store->WriteString(kKey, std::string(kControlEntries[c]), NameKeys(s.keys[c]));
        !written)
      return written;
  }
  if (platform::Status written =
          store->WriteString(kKey, "WorldTableAddress", s.world_address, kMostAddressChars);
      !written)
    return written;
  // Reached only when every write succeeded: the first failure returns before anything is saved.
  return store->Save();
}

Settings PlayerSettings;

namespace {
// Set by LoadPlayerSettings, which therefore has to run before the first SavePlayerSettings.
std::string PlayerSettingsPath;
std::string SaveFailureTold;  // the last failure told, so that each change does not repeat it
}  // namespace

void LoadPlayerSettings(const std::string& table_path, Language first_run_language) {
  PlayerSettingsPath = SettingsPathBeside(table_path);
  // Forgetting the last failure lets the same message be told again after a new load.
  SaveFailureTold.clear();
  const platform::Store store(PlayerSettingsPath);
  if (!store.warning().empty()) platform::Report(store.warning());
  std::vector<std::string> complaints;
  PlayerSettings = LoadSettings(store, first_run_language, &complaints);
  for (const std::string& complaint : complaints) platform::Report(complaint);
}

platform::Status SavePlayerSettings() {
  platform::Store store(PlayerSettingsPath);
  platform::Status saved = SaveSettings(PlayerSettings, &store);
  // Compared by text, so repeats of one failure stay quiet while a different one is reported. The
  // status is returned either way.
  if (!saved && saved.message() != SaveFailureTold) {
    SaveFailureTold = saved.message();
    platform::Report(saved.message() + "; the game plays on with the settings unsaved");
  }
  return saved;
}

std::string SettingsScript(const Settings& from, const Settings& settings) {
  // Appended piece by piece, as DescribeSettings is.
  std::string lines;
  if (settings.language != from.language) {
    lines += "settings language ";
    lines += CodeOfLanguage(settings.language);
    lines += '\n';
  }
  for (int c = 0; c < kControlCount; ++c) {
    // Compares slot by slot, so the same two keys in another order also give a line. A control
    // left without keys gives "settings key brake" with nothing after it.
    if (settings.keys[c] == from.keys[c]) continue;
    lines += "settings key ";
    lines += kControlNames[c];
    for (const int key : settings.keys[c]) {
      if (key == 0) continue;
      lines += ' ';
      lines += platform::NameOfVirtualKey(key);
    }
    lines += '\n';
  }
  return lines;
}

std::string DescribeWorldTable(const Settings& s) {
  std::string line = s.world_table ? "WorldTable on=1" : "WorldTable on=0";
  line += " address=";
  // The stored address is printed as it is, so an empty one shows as "address=" and not as the
  // default it stands for.
  line += s.world_address;
  return line;
}

std::string DescribeSettings(const Settings& s) {
  // Appended piece by piece: the chained form warned falsely (-Wrestrict) under GCC 12 at -O3
  // in the Windows build, where warnings are errors.
  std::string line = "Settings music=" + std::to_string(s.music);
  line += " effects=" + std::to_string(s.effects);
  line += s.fullscreen ? " fullscreen=1" : " fullscreen=0";
  line += " language=";
  line += CodeOfLanguage(s.language);
  for (int c = 0; c < kControlCount; ++c) {
    line += ' ';
    line += kControlNames[c];
    line += '=';
    // A control without keys prints as "brake=", so the line has the same fields whatever the
    // settings.
    line += NameKeys(s.keys[c]);
  }
  return line;
}

}  // namespace brumvik
