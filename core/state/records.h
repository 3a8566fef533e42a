// The table of the nine best scores: its operations are the records screen's
// (screens/records.cpp).
#pragma once

#include <string>

#include "core/state/fields.h"

namespace brumvik {

// clang-format off
#define TRECORDITEM_FIELDS(X)            \
  X(std::string, Name, {})  /* UTF-8 */  \
  X(int, Score, 0)
// clang-format on

struct TRecordItem {
  TRECORDITEM_FIELDS(BRUMVIK_FIELD)
};

using TRecordsTable = TRecordItem[9];  // best first

// clang-format off
#define TRECORDSOBJECT_FIELDS(X)                                                      \
  X(TRecordsTable, RecordsTable, {})                                                  \
  X(int, LastRecordIndex, 0)  /* the entry inserted last in this run, -1 for none */
// clang-format on

struct TRecordsObject {
  TRECORDSOBJECT_FIELDS(BRUMVIK_FIELD)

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
