// The game state records declare their fields from one list each, in declared order:
//   #define TRECORD_FIELDS(X) X(type, Name, initial) ...
// The record expands its list with BRUMVIK_FIELD; whatever walks the fields (the scripted
// runs' printing) expands the same list, so a field added to the list reaches both. An array
// field goes through a type alias, a record field starts as {}.
#pragma once

#define BRUMVIK_FIELD(type, name, initial) type name = initial;
