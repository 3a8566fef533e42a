// The table of the nine best scores: its operations are the records screen's
// (screens/records.cpp).
#pragma once

#include <string>

namespace brumvik {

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
  // Writes the whole table and the last entered name.
  void SaveRecordsTable();
  // True when the score beats the ninth entry (asked by the race when a game ends).
  bool isNewRecord(int Score) const { return Score > RecordsTable[8].Score; }
  // Puts a new entry in its place (above equal scores), refreshes the columns and saves.
  void InsertNewRecord(int Score, const std::string& Name);
  // Rebuilds the three text columns, each line ending in line feed then carriage return.
  void SetText();
};

}  // namespace brumvik
