#include "screens/records.h"

// The stored table arrives with the records screen; until then the defaults stand.
void TRecordsObject::LoadRecordsTable() {}
