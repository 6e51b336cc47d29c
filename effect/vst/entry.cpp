// The main build's module.
#include "effect/vst/plugin_entry.h"

CALORVANE_ENTRY_POINTS(model::kMainVariant)
