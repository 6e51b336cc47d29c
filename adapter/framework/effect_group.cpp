/*
 * Describes a plug-in library to the host and tracks its live processes. The group owns its effect
 * types; each type builds processes through its factory. The group holds plain pointers to live
 * processes added and removed by AttachProcess/DetachProcess, and walks them when it idles. The
 * Describe methods zero the host record first and report at most eight properties or capabilities.
 * A single file-level pointer holds the library's group.
 */
#include "adapter/framework/effect_group.h"

#include <algorithm>
#include <new>

#include "adapter/framework/plugin_control.h"
#include "adapter/framework/process.h"
#include "adapter/framework/vae_error.h"

namespace {

// Only stored here, never owned or deleted.
CEffectGroup* plugInGroup = nullptr;

std::string firstLine(const std::string& text) {
    // When there is no newline, find returns npos, so the min keeps the first 127 characters.
    // "Maker\nMkr" gives "Maker".
    return text.substr(0, std::min<std::size_t>(text.find('\n'), 127));
}

}  // namespace

void SetPlugInGroup(CEffectGroup* group) { plugInGroup = group; }
CEffectGroup* GetPlugInGroup() { return plugInGroup; }

CEffectType::CEffectType(std::int32_t plugInCode, std::int32_t productCode, std::int32_t form,
                         std::int32_t typeConstant)
    : plugInCode(plugInCode), productCode(productCode), form(form), typeConstant(typeConstant) {}

CProcess* CEffectType::CreateProcess(double sampleRate) {
    // A type without a factory answers like a factory that fails.
    if (processFactory == nullptr) return nullptr;
    return processFactory(this, sampleRate);
}

void CEffectType::Describe(TessTypeInfo* info) const {
    *info = TessTypeInfo{};
    CopyHostText(name, info->name, sizeof info->name);
    info->plugInCode = plugInCode;
    info->productCode = productCode;
    info->form = form;
    info->typeConstant = typeConstant;
    info->category = category;
    info->inputFormat = inputFormat;
    info->outputFormat = outputFormat;
    // Capabilities beyond the host record's eight are not reported.
    const std::size_t count = std::min<std::size_t>(capabilities.size(), 8);
    info->capabilityCount = static_cast<std::int32_t>(count);
    std::copy_n(capabilities.begin(), count, info->capabilities);
}

void CEffectGroup::AttachProcess(CProcess* process) { processes.push_back(process); }

// Removes every occurrence. Detaching a process that was never attached changes nothing.
void CEffectGroup::DetachProcess(CProcess* process) {
    processes.erase(std::remove(processes.begin(), processes.end(), process), processes.end());
}

void CEffectGroup::Idle() {
    // A call to Idle from within a process's idle returns here without walking the list again.
    if (idling) return;
    idling = true;
    // By index: an idle may close a view, never a process, but the list is read afresh.
    for (std::size_t i = 0; i < processes.size(); ++i) processes[i]->HostIdle(false);
    idling = false;
}

void CEffectGroup::SetProduct(const std::string& name, std::int32_t version) {
    productName = name;
    productVersion = version;
}

void CEffectGroup::SetMaker(const std::string& name, std::int32_t code) {
    makerName = name;
    makerCode = code;
}

void CEffectGroup::AddEffectType(std::unique_ptr<CEffectType> type) {
    // Throws, so the list never holds a null type.
    if (type == nullptr) throw CVAEError(kTessOutOfMemory, "no effect type");
    (type->GetForm() == kTessFormOffline ? offlineTypes : realTimeTypes) += 1;
    types.push_back(std::move(type));
}

CEffectType* CEffectGroup::GetType(std::int32_t index) const {
    // Out-of-range indices give null rather than reading past the list.
    if (index < 0 || index >= GetTypeCount()) return nullptr;
    return types[static_cast<std::size_t>(index)].get();
}

void CEffectGroup::Describe(TessGroupInfo* info) const {
    *info = TessGroupInfo{};
    CopyHostText(productName, info->productName, sizeof info->productName);
    info->productVersion = productVersion;
    CopyHostText(makerName, info->makerName, sizeof info->makerName);
    info->makerCode = makerCode;
    const std::size_t count = std::min<std::size_t>(properties.size(), 8);
    info->propertyCount = static_cast<std::int32_t>(count);
    std::copy_n(properties.begin(), count, info->properties);
    info->typeCount = GetTypeCount();
}

std::string CEffectGroup::GetSettingsBaseName() const {
    // Maker "Maker\nMkr", product "Verb", version 3 gives "Plug-Ins/Maker/Verb/3".
    return "Plug-Ins/" + firstLine(makerName) + "/" + firstLine(productName) + "/" +
           std::to_string(productVersion);
}
