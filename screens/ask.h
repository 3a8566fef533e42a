// The question whether to ride with or without rocks.
#pragma once

struct TAsk {
  int AskMenuIndex = 0;  // 0 with rocks, 1 without
};
