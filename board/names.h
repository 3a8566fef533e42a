// The names a board takes: the ones the game's name entry can make (screens/enter_name.cpp).
// One to ten letters of one of its two alphabets, Russian or English, a capital first and small
// letters after it. Nothing else: no digits, spaces, control or private-use characters.
#pragma once

#include <string>
#include <string_view>

namespace brumvik::board {

// Empty when `name` (UTF-8) is one the game makes; else why not, for a person.
std::string NameProblem(std::string_view name);

}  // namespace brumvik::board
