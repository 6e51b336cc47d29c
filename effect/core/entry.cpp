// The main build's module.
#include "effect/core/plugin_entry.h"

CALORVANE_ENTRY_POINTS(model::kMainVariant)
