/*
 * Answers the VST 2 opcodes handled above the base effect. Some get fixed answers, and pointer
 * arguments are checked for null before the overridable getters are called. Key, vendor and
 * knob-mode opcodes are forwarded to the editor when one exists. Every opcode not listed falls
 * through to AudioEffect::dispatcher.
 */
#include "vst/audio_effect_x.h"

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt) {
    // Several opcodes pass a string buffer in ptr, so it is cast once here. Each case that uses it
    // checks it for null first, and a null buffer gives 0 without calling the getter.
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
        // Chunks, events, text to parameter, bypass, can-do and tail size are all answered 0
        // without any further work.
        case effGetChunk:
        case effSetChunk:
        case effProcessEvents:
        case effString2Parameter:
        case effSetBypass:
        case effCanDo:
        case effGetTailSize:
            return 0;
        // Every parameter is reported as automatable, whatever index is asked about.
        case effCanBeAutomated:
            return 1;
        case effGetProgramNameIndexed:
            // value goes first and index second, the order in which getProgramNameIndexed takes
            // them.
            return text != nullptr &&
                   getProgramNameIndexed(static_cast<VstInt32>(value), index, text);
        case effGetInputProperties:
            return ptr != nullptr && getInputProperties(index, static_cast<VstPinProperties*>(ptr));
        case effGetOutputProperties:
            return ptr != nullptr &&
                   getOutputProperties(index, static_cast<VstPinProperties*>(ptr));
        case effGetPlugCategory:
            return getPlugCategory();
        case effGetEffectName:
            return text != nullptr && getEffectName(text);
        case effGetVendorString:
            return text != nullptr && getVendorString(text);
        case effGetProductString:
            return text != nullptr && getProductString(text);
        case effGetVendorVersion:
            return getVendorVersion();
        case effGetParameterProperties:
            return ptr != nullptr &&
                   getParameterProperties(index, static_cast<VstParameterProperties*>(ptr));
        case effGetVstVersion:
            return getVstVersion();
        case effEditKeyDown:
        case effEditKeyUp: {
            if (editor == nullptr) return 0;
            // The character comes in index, the virtual key in value and the modifiers in opt. The
            // last two are narrowed to one byte each, so a value of 300 would keep only 44.
            VstKeyCode key{index, static_cast<unsigned char>(value), static_cast<unsigned char>(opt)};
            return opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key);
        }
        case effVendorSpecific:
            return editor != nullptr ? editor->vendorSpecific(index, value, ptr, opt) : 0;
        case effSetEditKnobMode:
            return editor != nullptr && editor->setKnobMode(static_cast<VstInt32>(value));
        case effGetCurrentMidiProgram:
            return -1;
        case effGetSpeakerArrangement:
            // Both arguments point at the host's arrangement pointers: we have none to give.
            if (value != 0) *reinterpret_cast<void**>(value) = nullptr;
            if (ptr != nullptr) *static_cast<void**>(ptr) = nullptr;
            return 0;
        case effSetTotalSampleToProcess:
            // The host's sample count is accepted as is by returning it unchanged.
            return value;
        case effSetProcessPrecision:
            // The getter's bool becomes the 1 or 0 the host reads.
            return setProcessPrecision(static_cast<VstInt32>(value)) ? 1 : 0;
        default:
            return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}
