/*
 * Registers the product, its maker and one effect type for each row of kTypes, and gives each type
 * a factory that builds the matching process class. The constructor sets the product and the
 * maker. CreateEffectTypes then walks the table in order: it turns each four-letter code into a
 * type code, picks the real-time or the offline type and process by the row's flag, and hands the
 * finished type to the group.
 */
#include "adapter/wrapper_process_group.h"

#include <new>

#include "adapter/wrapper_process.h"
#include "vst/aeffect.h"

namespace {

constexpr const char* kProductName = "KYT Calorvane2";
constexpr std::int32_t kProductCode = fourCharCode("KCv2");
constexpr std::int32_t kCategory = 6;
constexpr std::int32_t kTypeConstant = 2;
constexpr std::int32_t kMonoFormat = 0;
constexpr std::int32_t kStereoFormat = 1;

// Any exception from the process constructor becomes a null result, so no exception leaves the
// factory the framework calls.
template <typename Process>
CProcess* createProcess(CEffectType* type, double sampleRate) {
    try {
        return new Process(type, sampleRate);
    } catch (...) {
        return nullptr;  // the host gets no instance
    }
}

struct TypeRow {
    const char* plugInCode;
    bool realTime;
    std::int32_t format;
    std::int32_t capabilities[2];
};
// "KCVs" is the mono real-time type and "KCVm" the stereo one; the offline type is mono.
constexpr TypeRow kTypes[] = {
    {"KCVs", true, kMonoFormat, {8, 48}},
    {"KCVm", true, kStereoFormat, {8, 48}},
    {"KCVa", false, kMonoFormat, {8, 2}},
};

}  // namespace

CWrapperProcessGroup::CWrapperProcessGroup() {
    SetProduct(kProductName, 1);
    SetMaker("Kytheral\nKYT", fourCharCode("KYTa"));
    AddGroupProperty(14);
}

void CWrapperProcessGroup::CreateEffectTypes() {
    for (const TypeRow& row : kTypes) {
        // Only the first four characters of plugInCode are read, and the fifth byte stays zero, so
        // code is a terminated four-letter string for fourCharCode.
        char code[5] = {};
        for (int i = 0; i < 4; ++i) code[i] = row.plugInCode[i];
        std::unique_ptr<CEffectType> type;
        if (row.realTime) {
            type =
                std::make_unique<CEffectTypeKELM>(fourCharCode(code), kProductCode, kTypeConstant);
            type->SetProcessFactory(&createProcess<CWrapperKELMProcess>);
        } else {
            type = std::make_unique<CEffectTypeOL>(fourCharCode(code), kProductCode, kTypeConstant);
            type->SetProcessFactory(&createProcess<CWrapperOLPProcess>);
        }
        type->SetName(kProductName);
        for (std::int32_t capability : row.capabilities) type->AddCapability(capability);
        type->SetCategory(kCategory);
        // Input and output get the same format, so a mono row gives a type that is mono in and
        // mono out.
        type->SetStemFormats(row.format, row.format);
        AddEffectType(std::move(type));
    }
}
