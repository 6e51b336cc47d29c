// What each plug-in module exports: VSTPluginMain and its older alias `main`, both creating the
// effect with the module's description. Each module's entry file expands the macro once.
#pragma once

#include "effect/model/variant.h"
#include "vst/aeffect.h"

// Null when the host answers no version or construction runs out of memory.
AEffect* createEffect(audioMasterCallback audioMaster, const model::EffectVariant& variant);

// C++ reserves the name `main`; the assembler name gives hosts the symbol they look for.
#define CALORVANE_ENTRY_POINTS(variant)                                                            \
    extern "C" {                                                                                   \
    __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback audioMaster) { \
        return createEffect(audioMaster, variant);                                                 \
    }                                                                                              \
    __attribute__((visibility("default"))) AEffect* vstMainEntry(audioMasterCallback audioMaster)  \
        __asm__("main");                                                                           \
    AEffect* vstMainEntry(audioMasterCallback audioMaster) { return createEffect(audioMaster, variant); } \
    }
