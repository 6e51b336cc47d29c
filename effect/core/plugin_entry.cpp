/*
 * Creates one effect instance for a host and hands back its host-facing structure, or null on any
 * failure.
 */
#include "effect/core/plugin_entry.h"

#include <new>

#include "effect/core/calorvane.h"

AEffect* createEffect(audioMasterCallback audioMaster, const model::EffectVariant& variant) {
    // A null callback, or a host that answers the version query with 0, gets no instance.
    if (audioMaster == nullptr || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0) == 0)
        return nullptr;
    try {
        auto* effect = new (std::nothrow) Calorvane(audioMaster, variant);
        return effect != nullptr ? effect->getAeffect() : nullptr;
    } catch (...) {
        // Out of memory inside construction: nothing is left allocated.
        return nullptr;
    }
}
