// Filling and emptying the component table.
#pragma once

#include "core/table/core_component_table.h"

// Clears the table, selects the kit's code paths once more and stores the
// library's own factories. Returns TRUE.
BOOL FillCoreComponentTable(CoreComponentTable* table);
// Frees a separately loaded component module, then nulls every word.
void ClearCoreComponentTable(CoreComponentTable* table);
// Clears the table and frees it (a table from `new`).
void DeleteCoreComponentTable(CoreComponentTable* table);
