// What a plug-in library offers the host: one group (product, maker) with its effect types,
// each with codes, stem formats, capabilities and a factory for its processes. Created once
// per library on the host's main thread and read-only afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "adapter/framework/host_interface.h"

class CProcess;
class CEffectType;

using CProcessFactory = CProcess* (*)(CEffectType* type, double sampleRate);

class CEffectType {
public:
    CEffectType(std::int32_t plugInCode, std::int32_t productCode, std::int32_t form,
                std::int32_t typeConstant);
    virtual ~CEffectType() = default;

    void SetName(const std::string& text) { name = text; }
    void AddCapability(std::int32_t code) { capabilities.push_back(code); }
    void SetCategory(std::int32_t value) { category = value; }
    void SetStemFormats(std::int32_t input, std::int32_t output) {
        inputFormat = input;
        outputFormat = output;
    }
    void SetProcessFactory(CProcessFactory factory) { processFactory = factory; }

    std::int32_t GetForm() const { return form; }
    std::int32_t GetProductCode() const { return productCode; }
    std::int32_t GetInputChannels() const { return tessStemChannels(inputFormat); }
    std::int32_t GetOutputChannels() const { return tessStemChannels(outputFormat); }
    // Null when the factory cannot build a process.
    CProcess* CreateProcess(double sampleRate);
    void Describe(TessTypeInfo* info) const;

private:
    std::int32_t plugInCode, productCode, form, typeConstant;
    std::string name;
    std::vector<std::int32_t> capabilities;
    std::int32_t category = 0;
    std::int32_t inputFormat = 0, outputFormat = 0;
    CProcessFactory processFactory = nullptr;
};

class CEffectTypeKELM : public CEffectType {
public:
    CEffectTypeKELM(std::int32_t plugInCode, std::int32_t productCode, std::int32_t typeConstant)
        : CEffectType(plugInCode, productCode, kTessFormRealTime, typeConstant) {}
};

class CEffectTypeOL : public CEffectType {
public:
    CEffectTypeOL(std::int32_t plugInCode, std::int32_t productCode, std::int32_t typeConstant)
        : CEffectType(plugInCode, productCode, kTessFormOffline, typeConstant) {}
};

class CEffectGroup {
public:
    CEffectGroup() = default;
    virtual ~CEffectGroup() = default;
    CEffectGroup(const CEffectGroup&) = delete;
    CEffectGroup& operator=(const CEffectGroup&) = delete;

    void SetProduct(const std::string& name, std::int32_t version);
    void SetMaker(const std::string& name, std::int32_t code);
    void AddGroupProperty(std::int32_t property) { properties.push_back(property); }
    void AddEffectType(std::unique_ptr<CEffectType> type);

    // The framework asks once, after construction.
    virtual void CreateEffectTypes() = 0;

    std::int32_t GetTypeCount() const { return static_cast<std::int32_t>(types.size()); }
    CEffectType* GetType(std::int32_t index) const;
    void Describe(TessGroupInfo* info) const;
    // "Plug-Ins/<maker>/<product>/<version>", first lines only, each cut to 127 characters.
    std::string GetSettingsBaseName() const;
    // Counts of types by form, as the types report themselves when added.
    int GetRealTimeTypeCount() const { return realTimeTypes; }
    int GetOfflineTypeCount() const { return offlineTypes; }

    // The library's live processes (main thread: created and destroyed there).
    void AttachProcess(CProcess* process);
    void DetachProcess(CProcess* process);
    // The group's idle handling, for an effect that asks for idle time: every live process
    // gets its periodic idle. A request made from inside that idle is not followed again.
    virtual void Idle();

private:
    std::string productName, makerName;
    std::int32_t productVersion = 0, makerCode = 0;
    std::vector<std::int32_t> properties;
    std::vector<std::unique_ptr<CEffectType>> types;
    int realTimeTypes = 0, offlineTypes = 0;
    std::vector<CProcess*> processes;
    bool idling = false;
};

// The library's group, installed by the plug-in's `NewPlugIn` and removed at termination.
void SetPlugInGroup(CEffectGroup* group);
CEffectGroup* GetPlugInGroup();
