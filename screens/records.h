// The table of the nine best scores.
#pragma once

#include <string>

struct TRecordItem {
  std::string Name;  // UTF-8
  int Score = 0;
};

using TRecordsTable = TRecordItem[9];  // best first

struct TRecordsObject {
  TRecordsTable RecordsTable;
  int LastRecordIndex = 0;  // the entry inserted last in this run, -1 for none

  // Replaces the defaults with the stored table and reads the last entered name.
  void LoadRecordsTable();
};
