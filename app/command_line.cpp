/*
 * Turns argv into one CommandLine: an action, its text (something to print or the replay's path)
 * and an exit status. Arguments are read left to right. A request for help and every usage error
 * return at once, while the version and a replay are only stored, so a later argument can still
 * replace them or fail. Nothing is printed or opened here; main does both with the result. Only
 * the help follows the language; the version and the complaints are in English.
 */
#include "app/command_line.h"

#include <cctype>
#include <string_view>

namespace brumvik {

namespace {

// The name the program was started by, without its folder (and on Windows without ".exe").
std::string ProgramName(const char* argv0) {
  // A null or empty argv[0] is possible, so the name falls back to a fixed one.
  std::string_view name = argv0 && *argv0 ? argv0 : "brumvik";
#ifdef _WIN32
  const size_t slash = name.find_last_of("/\\");
#else
  const size_t slash = name.rfind('/');
#endif
  // Without a separator the name stays whole; "/usr/bin/brumvik" becomes "brumvik".
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
#ifdef _WIN32
  // Longer than four characters, so a file called just ".exe" keeps its name.
  if (name.size() > 4) {
    std::string suffix(name.substr(name.size() - 4));
    // Lower-cased to match ".EXE" too; std::tolower is undefined for a negative char, hence the
    // cast to unsigned char first.
    for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (suffix == ".exe") name.remove_suffix(4);
  }
#endif
  // A path ending in a separator leaves nothing, which gets the fixed name as well.
  return std::string(name.empty() ? "brumvik" : name);
}

// Any language other than Russian gets the English text, so an option added to one text has to be
// added to the other by hand.
std::string Help(const std::string& name, Language language) {
  if (language == Language::kRussian)
    return "Использование: " + name +
           " [ПАРАМЕТР]\n"
           "Brumvik!: аркадная гонка. Езжай по дороге, прыгай через камни, лови фрукты и\n"
           "доберись до финишного флага каждого уровня, пока не кончились три жизни.\n"
           "\n"
           "  --replay ФАЙЛ  смотреть повтор: пробел ставит на паузу, Esc выходит\n"
           "  --help         показать эту справку и выйти\n"
           "  --version      показать версию и выйти\n"
           "\n"
           "Клавиши: вверх, пробел или левая кнопка мыши — прыжок; вправо или правая кнопка\n"
           "мыши — быстрее; влево — тормоз; P или Esc — пауза. В меню — стрелки, Enter и\n"
           "пробел. F11 или Alt+Enter переключают окно и полный экран. Клавиши гонки,\n"
           "громкость, полный экран при запуске и язык меняются в настройках (F2 на титуле).\n"
           "Геймпад тоже работает: крестовина или левый стик — стрелки, A — прыжок и выбор,\n"
           "B — назад, Start — пауза, Back — настройки, правый курок — быстрее, левый —\n"
           "тормоз.\n"
           "\n"
           "Девять лучших результатов хранятся в $XDG_DATA_HOME/brumvik/registry.toml\n"
           "(~/.local/share/brumvik/registry.toml, если XDG_DATA_HOME не задан), настройки —\n"
           "рядом в settings.toml, повторы их игр — рядом в replays/ (последняя игра —\n"
           "last.replay.gz).\n";
  return "Usage: " + name +
         " [OPTION]\n"
         "Brumvik!: a side-scrolling car arcade. Drive along the road, jump over the rocks,\n"
         "catch the fruit and reach the finish flag of every level before three lives are gone.\n"
         "\n"
         "  --replay FILE  watch a replay: Space pauses, Esc leaves\n"
         "  --help         display this help and exit\n"
         "  --version      output version information and exit\n"
         "\n"
         "Keys: Up, Space or the left mouse button jump; Right or the right mouse button drive\n"
         "faster; Left brakes; P or Esc pauses. Menus use the arrows, Enter and Space.\n"
         "F11 or Alt+Enter switch between the window and fullscreen. The race's keys, the\n"
         "volumes, fullscreen at start and the language are settings (F2 on the title).\n"
         "A gamepad works too: the d-pad or the left stick for the arrows, A to jump and choose,\n"
         "B to go back, Start to pause, Back for the settings, the right trigger to drive\n"
         "faster, the left to brake.\n"
         "\n"
         "The nine best scores are kept in $XDG_DATA_HOME/brumvik/registry.toml\n"
         "(~/.local/share/brumvik/registry.toml when XDG_DATA_HOME is not set), the settings\n"
         "beside it in settings.toml, and the replays of their games beside it in replays/\n"
         "(the last game in last.replay.gz).\n";
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv, Language language) {
  const std::string name = ProgramName(argc > 0 ? argv[0] : nullptr);
  const std::string try_help = "Try '" + name + " --help' for more information.\n";
  CommandLine result;
  // Starts after the program's name; with no arguments the default result, kRun, is returned.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      // Later arguments are not looked at, but a bad one before this has already returned its
      // error.
      return {CommandLine::kHelp, Help(name, language), 0};
    } else if (arg == "--version") {
      // BRUMVIK_VERSION must be a string literal, since it is joined to its neighbours at compile
      // time. Storing instead of returning lets a wrong argument further on still be reported.
      result = {CommandLine::kVersion, name + " (Brumvik!) " BRUMVIK_VERSION "\n", 0};
    } else if (arg == "--replay" || arg.rfind("--replay=", 0) == 0) {
      // "--replay=" is nine characters: "--replay=a.gz" gives "a.gz", and a bare "--replay=" gives
      // an empty name, caught below.
      std::string file = arg.size() > 8 ? std::string(arg.substr(9)) : std::string();
      // Exactly eight characters is the form with a separate file. The next argument is taken
      // whatever it looks like, and the loop moves past it.
      if (arg.size() == 8) {
        if (i + 1 >= argc)
          return {CommandLine::kBadUsage,
                  name + ": option '--replay' requires an argument\n" + try_help, 2};
        file = argv[++i];
      }
      if (file.empty())
        return {CommandLine::kBadUsage, name + ": --replay needs a file\n" + try_help, 2};
      // Only the first request counts: a replay after --version leaves the version in place, and a
      // second replay leaves the first file.
      if (result.action == CommandLine::kRun) result = {CommandLine::kReplay, file, 0};
    } else if (arg.size() > 1 && arg[0] == '-') {
      // "--foo" is quoted whole, "-x" as 'x'. A lone "-" does not come here but counts as an
      // operand.
      const std::string what = arg.size() > 2 && arg[1] == '-'
                                   ? "unrecognized option '" + std::string(arg) + "'"
                                   : "invalid option -- '" + std::string(arg.substr(1)) + "'";
      return {CommandLine::kBadUsage, name + ": " + what + "\n" + try_help, 2};
    } else {
      return {CommandLine::kBadUsage,
              name + ": extra operand '" + std::string(arg) + "'\n" + try_help, 2};
    }
  }
  return result;
}

}  // namespace brumvik
