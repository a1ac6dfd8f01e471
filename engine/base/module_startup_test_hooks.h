// Hooks on the module's component table; only tests call them.
#pragma once

#include "core/table/core_component_table.h"

// Makes the table allocation of later attaches fail.
void FailCoreComponentTableAllocationForTesting(bool fail);

// Puts `table` in the module's place (null for none) and returns the
// table that was there.
CoreComponentTable* SwapCoreComponentTableForTesting(CoreComponentTable* table);
