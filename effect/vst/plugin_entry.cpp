/*
 * Creates the effect for the entry points: refuses a missing callback or a host answering version
 * 0, builds the effect, attaches its editor and hands the host its AEffect.
 */
#include "effect/vst/plugin_entry.h"

#include <memory>
#include <new>

#include "effect/vst/calorvane.h"
#include "effect/vst/editor_attachment.h"

AEffect* createEffect(audioMasterCallback audioMaster, const model::EffectVariant& variant) {
    if (audioMaster == nullptr || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0) == 0)
        return nullptr;
    try {
        std::unique_ptr<Calorvane> effect(new (std::nothrow) Calorvane(audioMaster, variant));
        if (effect == nullptr) return nullptr;
        // Should attaching the editor throw, the unique_ptr deletes the effect before the catch
        // returns null.
        attachEditor(*effect);
        return effect.release()->getAeffect();
    } catch (...) {
        // Out of memory inside construction: nothing is left allocated.
        return nullptr;
    }
}
