// The classic build's module: the same effect, created with the classic description.
#include "effect/core/plugin_entry.h"

CALORVANE_ENTRY_POINTS(model::kClassicVariant)
