// The board page: plain HTML that works without script, in the lettering and colours of the
// game's web page (dist/web/index.html), each entry with a link that watches its game there.
#pragma once

#include <string>
#include <vector>

namespace brumvik::board {

struct PageEntry {
  int place;
  std::string name;
  int score, level;
  std::string car, date, replay;
};

std::string BoardPage(const std::vector<PageEntry>& entries);

// The car's name in the API: "green" or "orange", as the selection screen numbers them.
std::string CarName(int car);
// Where an entry's replay is served.
std::string ReplayPath(const std::string& id);

}  // namespace brumvik::board
