// The program's command line.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <vector>

using namespace brumvik;

namespace {

// Each row is a whole argument list, program name first, since messages use the last part of that
// name and fall back to "brumvik" when it is empty. Help wins over version even when it comes
// later, but the word after --replay is taken as its file, even "--help".
TEST(CommandLine, HelpVersionAndEverythingElse) {
  const struct {
    std::vector<const char*> args;
    CommandLine::Action action;
    int status;
    // An empty string matches any text, so the plain run row checks only action and status. The
    // version rows stop at "1." and leave the rest of the number open.
    const char* says;  // the start of what is printed
  } cases[] = {
      {{"/usr/bin/brumvik"}, CommandLine::kRun, 0, ""},
      {{"brumvik", "--help"}, CommandLine::kHelp, 0, "Usage: brumvik [OPTION]\n"},
      {{"/usr/games/brumvik", "--version"}, CommandLine::kVersion, 0, "brumvik (Brumvik!) 1."},
      {{"brumvik", "--version", "--help"}, CommandLine::kHelp, 0, "Usage: "},
      {{"brumvik", "--fullscreen"},
       CommandLine::kBadUsage,
       2,
       "brumvik: unrecognized option '--fullscreen'\nTry 'brumvik --help' for more information.\n"},
      {{"brumvik", "-x"}, CommandLine::kBadUsage, 2, "brumvik: invalid option -- 'x'\n"},
      {{"brumvik", "level9"}, CommandLine::kBadUsage, 2, "brumvik: extra operand 'level9'\n"},
      {{"brumvik", "--help=all"}, CommandLine::kBadUsage, 2, "brumvik: unrecognized option"},
      {{"", "--version"}, CommandLine::kVersion, 0, "brumvik (Brumvik!) 1."},
      // A replay to watch: the text is its file.
      {{"brumvik", "--replay", "a b.replay.gz"}, CommandLine::kReplay, 0, "a b.replay.gz"},
      {{"brumvik", "--replay=last.replay.gz"}, CommandLine::kReplay, 0, "last.replay.gz"},
      {{"brumvik", "--replay", "--help"}, CommandLine::kReplay, 0, "--help"},
      {{"brumvik", "--replay", "x", "--version"}, CommandLine::kVersion, 0, "brumvik (Brumvik!)"},
      {{"brumvik", "--replay"},
       CommandLine::kBadUsage,
       2,
       "brumvik: option '--replay' requires an argument\nTry 'brumvik --help'"},
      {{"brumvik", "--replay="}, CommandLine::kBadUsage, 2, "brumvik: --replay needs a file\n"},
      {{"brumvik", "--replay", "x", "y"},
       CommandLine::kBadUsage,
       2,
       "brumvik: extra operand 'y'\n"},
#ifdef _WIN32
      // Windows names the program by its whole path, with either slash, and its .exe.
      {{"C:\\Program Files\\Brumvik\\bin\\Brumvik.EXE", "--version"},
       CommandLine::kVersion,
       0,
       "Brumvik (Brumvik!) 1."},
      {{"D:/Games/brumvik.exe", "--help"}, CommandLine::kHelp, 0, "Usage: brumvik [OPTION]\n"},
#else
      // A backslash is part of a Linux file name.
      {{"/opt/a\\brumvik", "--version"}, CommandLine::kVersion, 0, "a\\brumvik (Brumvik!) 1."},
#endif
  };
  for (const auto& c : cases) {
    // The vector has no null after its last argument, unlike the argv of main, so the parser has
    // to go by the count.
    const CommandLine line = ParseCommandLine(static_cast<int>(c.args.size()), c.args.data());
    // Every row holds at least the program name, so back() is valid.
    EXPECT_EQ(line.action, c.action) << c.args.back();
    EXPECT_EQ(line.exit_status, c.status) << c.args.back();
    // rfind from position 0 can match only at the very start, which makes this a prefix test;
    // otherwise it gives npos.
    EXPECT_EQ(line.text.rfind(c.says, 0), 0u) << line.text;
  }
}

// The help speaks the system's language, and both tell of the settings.
TEST(CommandLine, HelpInTheSystemsLanguage) {
  const char* const args[] = {"brumvik", "--help"};
  // The language is passed explicitly here, while the table above passes none and expects English
  // text.
  const CommandLine english = ParseCommandLine(2, args, Language::kEnglish);
  const CommandLine russian = ParseCommandLine(2, args, Language::kRussian);
  EXPECT_EQ(english.text.rfind("Usage: brumvik [OPTION]\n", 0), 0u) << english.text;
  // The program name stays as it is in both languages; only the words around it are translated.
  EXPECT_EQ(russian.text.rfind("Использование: brumvik [ПАРАМЕТР]\n", 0), 0u) << russian.text;
  // The file name is looked for anywhere, because its place in the text may differ between the
  // languages.
  EXPECT_NE(english.text.find("settings.toml"), std::string::npos);
  EXPECT_NE(russian.text.find("settings.toml"), std::string::npos);
}

}  // namespace
