// Host controls: numbered (from 1, in adding order), named with multi-line names, holding a
// 32-bit host value. Created on the host's main thread while a process is built; afterwards
// only the value changes, from any control thread and the engine thread (atomic).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

class CPluginControl {
public:
    CPluginControl(const std::string& name, bool automatable)
        : name(name), automatable(automatable) {}
    virtual ~CPluginControl() = default;
    CPluginControl(const CPluginControl&) = delete;
    CPluginControl& operator=(const CPluginControl&) = delete;

    std::int32_t GetNumber() const { return number; }
    const std::string& GetName() const { return name; }
    bool IsAutomatable() const { return automatable; }
    std::int32_t GetValue() const { return value.load(std::memory_order_relaxed); }
    void SetValue(std::int32_t newValue) { value.store(newValue, std::memory_order_relaxed); }
    std::int32_t GetDefaultValue() const { return defaultValue; }
    virtual bool IsOnOff() const { return false; }
    // What kind of control this is, in words, for listings.
    virtual const char* GetKindName() const = 0;

    // Display text of `controlValue`, at most `capacity` bytes with the terminating zero.
    virtual void GetValueString(std::int32_t controlValue, char* text,
                                std::size_t capacity) const = 0;
    virtual std::string GetUnitString() const { return {}; }

protected:
    void SetDefaultValue(std::int32_t controlValue) {
        defaultValue = controlValue;
        SetValue(controlValue);
    }

private:
    friend class CProcess;  // numbers the control when it is added
    std::int32_t number = 0;
    std::string name;
    bool automatable;
    std::int32_t defaultValue = INT32_MIN;
    std::atomic<std::int32_t> value{INT32_MIN};
};

// A control over a continuous range [lo, hi], shown with `precision` decimals and a unit.
class CPluginControl_Continuous : public CPluginControl {
public:
    CPluginControl_Continuous(const std::string& name, double lo, double hi, double defaultValue,
                              bool automatable, int precision = 2, const std::string& unit = {});

    double GetMinimum() const { return lo; }
    double GetMaximum() const { return hi; }
    int GetPrecision() const { return precision; }
    void SetPrecision(int decimals) { precision = decimals; }
    void SetUnit(const std::string& text) { unit = text; }
    std::string GetUnitString() const override { return unit; }

    const char* GetKindName() const override { return "continuous"; }
    double ConvertToContinuous(std::int32_t controlValue) const;
    std::int32_t ConvertToControlValue(double x) const;

    void GetValueString(std::int32_t controlValue, char* text, std::size_t capacity) const override;

private:
    double lo, hi;
    int precision;
    std::string unit;
};

// A continuous control that moves in steps of `step`.
class CPluginControl_Linear : public CPluginControl_Continuous {
public:
    CPluginControl_Linear(const std::string& name, double lo, double hi, double step,
                          double defaultValue, bool automatable, int precision = 2)
        : CPluginControl_Continuous(name, lo, hi, defaultValue, automatable, precision),
          step(step) {}
    double GetStep() const { return step; }
    const char* GetKindName() const override { return "linear"; }

private:
    double step;
};

// A two-state control: state 0 shows `offText`, state 1 `onText`.
class CPluginControl_OnOff : public CPluginControl {
public:
    CPluginControl_OnOff(const std::string& name, int defaultState, bool automatable,
                         const std::string& onText = "On", const std::string& offText = "Off");
    bool IsOnOff() const override { return true; }
    const char* GetKindName() const override { return "on/off"; }
    void GetValueString(std::int32_t controlValue, char* text, std::size_t capacity) const override;

private:
    std::string onText, offText;
};

// Copies `source` into a host text of `capacity` bytes, always terminated.
void CopyHostText(const std::string& source, char* text, std::size_t capacity);
