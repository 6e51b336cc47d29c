// The classic build's module: the same effect, created with the classic description.
#include "effect/vst/plugin_entry.h"

CALORVANE_ENTRY_POINTS(model::kClassicVariant)
