// What a scripted run can print about a running game, one line per name: the game state record
// and its sub-records ("Game.TitleObject.MenuIndex", "Game.PlayObject.Domiki[3]"), the shared
// globals ("DTime"), any named node of the scene tree, the clips played since the last look
// ("played") and the music sounding now ("music").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brumvik {

class HeadlessGame;

namespace printable {

// The line for `name`: "PATH=VALUE" for a value, "NODE shown=.. visible=.." and the node's
// fields for a node; none when nothing goes by that name. "played" empties the play log.
std::optional<std::string> Print(HeadlessGame& game, std::string_view name);
// The same for the game state record and the shared globals alone, which any running game has.
std::optional<std::string> PrintState(std::string_view name);

// Numbers in the shortest form that reads back exactly; a float as a float.
std::string Number(float value);
// The same text by way of printf, for a C++ library that writes no floats with to_chars.
std::string NumberByPrintf(float value);
std::string Number(int value);
// Double-quoted, with \n, \r, \", \\ and \u00XX for the other control characters; the rest of
// the UTF-8 passes through.
std::string Quote(std::string_view utf8);

}  // namespace printable

}  // namespace brumvik
