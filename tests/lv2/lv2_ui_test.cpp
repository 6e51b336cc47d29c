// The editor as an LV2 user interface, loaded from the built bundle as a host loads it, in a
// parent window on a private Xvfb: it embeds, answers port events, turns a click into a port
// write the host records, and closes without leaving a window or a connection behind.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "effect/lv2/lv2_ports.h"
#include "effect/model/param_index.h"
#include "platform/clock.h"
#include "resources/editor_layout.h"
#include "tests/lv2/lv2_host.h"
#include "tests/support/temp_settings.h"
#include "tests/support/xvfb_fixture.h"

namespace {

namespace layout = calorvane::layout;

constexpr const char* kMainUri = "http://www.kytheral.com/lv2/calorvane2";

int openDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

struct PortWrite {
    std::uint32_t port;
    float value;
};

class Lv2UiTest : public XvfbTest<> {
protected:
    void SetUp() override {
        XvfbTest::SetUp();
        if (HasFatalFailure()) return;
        module = dlopen((std::string(CALORVANE_LV2_BUNDLE) + "/calorvane_ui.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        const auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(module, "lv2ui_descriptor"));
        ASSERT_NE(entry, nullptr);
        descriptor = entry(0);
        ASSERT_NE(descriptor, nullptr);
        EXPECT_EQ(std::string(descriptor->URI), std::string(kMainUri) + "#ui");
        idle = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
        ASSERT_NE(idle, nullptr);
        host = driver->createHostWindow(layout::kEditorWidthPx, layout::kEditorHeightPx);

        // The ports as the bundle describes them, at their defaults.
        const LilvPlugin* plugin = world.plugin(kMainUri);
        ASSERT_NE(plugin, nullptr);
        const std::uint32_t count = lilv_plugin_get_num_ports(plugin);
        defaults.assign(count, 0.0f);
        lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
        for (std::uint32_t i = 0; i < count; ++i)
            ports[lilv_node_as_string(lilv_port_get_symbol(plugin, lilv_plugin_get_port_by_index(plugin, i)))] = i;
    }
    void TearDown() override {
        if (module != nullptr) dlclose(module);
    }

    // `scale` > 0: the host offers it as ui:scaleFactor, and a resize feature.
    LV2UI_Handle open(std::uintptr_t parent, float scale = 0) {
        parentFeature = {LV2_UI__parent, reinterpret_cast<void*>(parent)};
        touchFeature = {LV2_UI__touch, &touch};
        offeredScale = scale;
        options[0] = {LV2_OPTIONS_INSTANCE, 0, world.urids.map(LV2_UI__scaleFactor), sizeof(float),
                      world.urids.map(LV2_ATOM__Float), &offeredScale};
        options[1] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
        optionsFeature = {LV2_OPTIONS__options, options};
        resizeFeature = {LV2_UI__resize, &resize};
        const LV2_Feature* plain[] = {&parentFeature, &touchFeature, &world.urids.mapEntry, nullptr};
        const LV2_Feature* scaled[] = {&parentFeature, &touchFeature, &world.urids.mapEntry, &optionsFeature,
                                       &resizeFeature, nullptr};
        const LV2_Feature* const* features = scale > 0 ? scaled : plain;
        widget = nullptr;
        LV2UI_Handle handle =
            descriptor->instantiate(descriptor, kMainUri, CALORVANE_LV2_BUNDLE, write, this, &widget, features);
        if (handle == nullptr) return nullptr;
        // A host sends every control port's value after instantiating.
        for (const auto& [symbol, index] : ports)
            if (symbol != "latency" && symbol.rfind("meter_", 0) != 0 && symbol.rfind("over_", 0) != 0 &&
                symbol.rfind("in_", 0) != 0 && symbol.rfind("out_", 0) != 0)
                descriptor->port_event(handle, index, sizeof(float), 0, &defaults[index]);
        return handle;
    }

    template <typename Condition>
    bool idleUntil(LV2UI_Handle handle, Condition done) {
        for (int i = 0; i < 150; ++i) {
            idle->idle(handle);
            if (done()) return true;
            platform::sleepMilliseconds(20);
        }
        return false;
    }

    bool wrote(std::uint32_t port) const {
        for (const PortWrite& entry : writes)
            if (entry.port == port) return true;
        return false;
    }

    static void write(LV2UI_Controller controller, std::uint32_t port, std::uint32_t size, std::uint32_t format,
                      const void* buffer) {
        auto* self = static_cast<Lv2UiTest*>(controller);
        if (format == 0 && size == sizeof(float)) self->writes.push_back({port, *static_cast<const float*>(buffer)});
        const auto* atom = static_cast<const LV2_Atom*>(buffer);
        if (format == self->world.urids.map(LV2_ATOM__eventTransfer) && size >= sizeof(LV2_Atom) &&
            atom->type == self->world.urids.map(LV2_ATOM__String))
            self->messages.emplace_back(static_cast<const char*>(LV2_ATOM_BODY_CONST(atom)));
        if (format == self->world.urids.map(LV2_ATOM__eventTransfer) && size >= sizeof(LV2_Atom) &&
            atom->type == self->world.urids.map(lv2face::kExactValuesKey) &&
            atom->size == sizeof(lv2face::ExactValueMessage))
            self->exactValues.push_back(*static_cast<const lv2face::ExactValueMessage*>(LV2_ATOM_BODY_CONST(atom)));
        if (format == self->world.urids.map(LV2_ATOM__eventTransfer) && size >= sizeof(LV2_Atom) &&
            atom->type == self->world.urids.map(lv2face::kGlobalSettingKey) &&
            atom->size == sizeof(lv2face::GlobalSettingMessage))
            self->globalSettings.push_back(
                *static_cast<const lv2face::GlobalSettingMessage*>(LV2_ATOM_BODY_CONST(atom)));
    }
    // The processing side's answer with a name, as the host passes it on.
    void sendName(LV2UI_Handle handle, const std::string& name) {
        std::vector<std::uint64_t> buffer(8 + name.size() / 8);
        auto* atom = reinterpret_cast<LV2_Atom*>(buffer.data());
        atom->type = world.urids.map(LV2_ATOM__String);
        atom->size = static_cast<std::uint32_t>(name.size() + 1);
        std::memcpy(LV2_ATOM_BODY(atom), name.c_str(), name.size() + 1);
        descriptor->port_event(handle, ports.at("messages_out"), static_cast<std::uint32_t>(sizeof(LV2_Atom) + atom->size),
                               world.urids.map(LV2_ATOM__eventTransfer), atom);
    }
    static int resized(LV2UI_Feature_Handle handle, int width, int height) {
        static_cast<Lv2UiTest*>(handle)->sizes.push_back({width, height});
        return 0;
    }
    static void touched(LV2UI_Feature_Handle handle, std::uint32_t port, bool grabbed) {
        static_cast<Lv2UiTest*>(handle)->touches.push_back({port, grabbed ? 1.0f : 0.0f});
    }

    TempSettings settings;
    lv2_host::World world{CALORVANE_LV2_BUNDLE};
    void* module = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
    std::uintptr_t host = 0;
    LV2UI_Widget widget = nullptr;
    LV2_Feature parentFeature{};
    LV2UI_Touch touch{this, touched};
    LV2_Feature touchFeature{};
    float offeredScale = 0;
    LV2_Options_Option options[2]{};
    LV2_Feature optionsFeature{};
    LV2UI_Resize resize{this, resized};
    LV2_Feature resizeFeature{};
    std::vector<std::pair<int, int>> sizes;
    std::vector<float> defaults;
    std::map<std::string, std::uint32_t> ports;
    std::vector<PortWrite> writes;
    std::vector<PortWrite> touches;
    std::vector<std::string> messages;
    std::vector<lv2face::ExactValueMessage> exactValues;
    std::vector<lv2face::GlobalSettingMessage> globalSettings;
};

TEST_F(Lv2UiTest, EmbedsInTheParentAndAClickComesBackAsAPortWrite) {
    LV2UI_Handle handle = open(host);
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(writes.empty()) << "opening the editor changes no control";
    EXPECT_EQ(messages, std::vector<std::string>{""}) << "it asks for the working preset's name";
    const std::uintptr_t child = driver->firstChild(host);
    ASSERT_NE(child, 0u) << "the editor is a child of the host's window";
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(widget), child) << "the widget is the embedded window";
    idle->idle(handle);

    // A click on Link writes the Link port, switched from the host's value, inside a touch.
    const std::uint32_t linkPort = ports.at("Link");
    const layout::PixelRect link = layout::frontRect(Param::Link, layout::Kind::Toggle);
    driver->sendButtonPress(child, static_cast<int>(link.centreX()), static_cast<int>(link.centreY()), 1);
    ASSERT_TRUE(idleUntil(handle, [&] { return wrote(linkPort); }));
    float written = -1;
    for (const PortWrite& entry : writes)
        if (entry.port == linkPort) written = entry.value;
    EXPECT_EQ(written, 1.0f - defaults[linkPort]);
    bool grabbed = false;
    for (const PortWrite& entry : touches) grabbed = grabbed || (entry.port == linkPort && entry.value == 1.0f);
    EXPECT_TRUE(grabbed) << "the host hears the gesture";

    // A port event from the host moves the control: the next click switches back.
    writes.clear();
    descriptor->port_event(handle, linkPort, sizeof(float), 0, &defaults[linkPort]);
    idle->idle(handle);
    driver->sendButtonPress(child, static_cast<int>(link.centreX()), static_cast<int>(link.centreY()), 1);
    ASSERT_TRUE(idleUntil(handle, [&] { return wrote(linkPort); }));
    EXPECT_EQ(writes.back().value, 1.0f - defaults[linkPort]);

    // The stereo lever sets Mono Stereo and L R together: both ports are written.
    writes.clear();
    const layout::PixelRect lever = layout::frontRect(layout::tag::StereoMode, layout::Kind::Lever);
    driver->sendButtonPress(child, static_cast<int>(lever.left) + 4, static_cast<int>(lever.centreY()), 1);
    EXPECT_TRUE(idleUntil(handle, [&] { return wrote(ports.at("MonoStereo")) && wrote(ports.at("LR")); }));

    descriptor->cleanup(handle);
    EXPECT_EQ(driver->firstChild(host), 0u) << "closing removes the child window";
}

// A machine-wide setting changed on the rear panel goes to the processing side as a message
// (no port carries it), so the running instance takes it as the VST face's does.
TEST_F(Lv2UiTest, RearPanelSettingsReachTheProcessingSide) {
    LV2UI_Handle handle = open(host);
    ASSERT_NE(handle, nullptr);
    const std::uintptr_t child = driver->firstChild(host);
    const layout::PixelRect flip = layout::frontRect(layout::tag::FrontPanelSwitch, layout::Kind::PanelSwitch);
    driver->sendButtonPress(child, static_cast<int>(flip.centreX()), static_cast<int>(flip.centreY()), 1);
    idle->idle(handle);
    const layout::PixelRect knobMode = layout::rearRect(Param::KnobMode, layout::Kind::StockSlideSwitch);
    driver->sendButtonPress(child, static_cast<int>(knobMode.centreX()), knobMode.bottom - 3, 1);
    ASSERT_TRUE(idleUntil(handle, [&] { return !globalSettings.empty(); }));
    EXPECT_EQ(globalSettings.back().parameter, static_cast<std::uint32_t>(Param::KnobMode));
    EXPECT_EQ(globalSettings.back().normalized, 1.0f);
    EXPECT_TRUE(writes.empty()) << "no port changes";
    descriptor->cleanup(handle);
}

// The scale a host offers (ui:scaleFactor) sizes the editor: the host is asked for the scaled
// size, and a click at a control's scaled centre reaches that control. Factors between the
// editor's steps take the nearest step.
TEST_F(Lv2UiTest, TheHostsScaleFactorSizesTheEditor) {
    struct Case {
        float offered, expected;
    };
    for (const Case c : {Case{1.0f, 1.0f}, Case{2.0f, 2.0f}, Case{1.6f, 1.5f}}) {
        sizes.clear();
        writes.clear();
        const std::uintptr_t parent = driver->createHostWindow(static_cast<int>(layout::kEditorWidthPx * c.expected),
                                                               static_cast<int>(layout::kEditorHeightPx * c.expected));
        LV2UI_Handle handle = open(parent, c.offered);
        ASSERT_NE(handle, nullptr) << c.offered;
        ASSERT_FALSE(sizes.empty()) << c.offered;
        EXPECT_EQ(sizes.back().first, static_cast<int>(std::lround(layout::kEditorWidthPx * c.expected))) << c.offered;
        EXPECT_EQ(sizes.back().second, static_cast<int>(std::lround(layout::kEditorHeightPx * c.expected))) << c.offered;

        const std::uint32_t linkPort = ports.at("Link");
        const layout::PixelRect link = layout::frontRect(Param::Link, layout::Kind::Toggle);
        idle->idle(handle);
        driver->sendButtonPress(driver->firstChild(parent), static_cast<int>(link.centreX() * c.expected),
                                static_cast<int>(link.centreY() * c.expected), 1);
        EXPECT_TRUE(idleUntil(handle, [&] { return wrote(linkPort); })) << c.offered;
        descriptor->cleanup(handle);
        driver->destroyWindow(parent);
    }
}

// Choosing a preset in the editor's menu writes the ports the processing side needs, in the
// port's own units.
TEST_F(Lv2UiTest, PresetBarWritesEveryControlOfTheSlot) {
    LV2UI_Handle handle = open(host);
    ASSERT_NE(handle, nullptr);
    idle->idle(handle);
    // The previous/next rocker steps from slot 0 to slot 1 and on; its right half is "next".
    const layout::PixelRect rocker = layout::presetBarRect(layout::tag::PresetRocker);
    const int nextX = static_cast<int>(rocker.centreX()) + 8;
    const std::uintptr_t child = driver->firstChild(host);
    driver->sendButtonPress(child, nextX, static_cast<int>(rocker.centreY()), 1);
    idleUntil(handle, [&] { return wrote(ports.at("Drive")); });
    driver->sendButtonPress(child, nextX, static_cast<int>(rocker.centreY()), 1);
    ASSERT_TRUE(idleUntil(handle, [&] {
        for (const PortWrite& entry : writes)
            if (entry.port == ports.at("Mode") && entry.value == 1.0f) return true;
        return false;
    })) << "slot 2 (Mastering First Aid) is multi-band";
    float drive = 0;
    for (const PortWrite& entry : writes)
        if (entry.port == ports.at("Drive")) drive = entry.value;
    EXPECT_NEAR(drive, 48 * 0.535 - 24, 1e-4) << "Drive in dB";
    // The name goes to the processing side, which keeps it with the session.
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "Mastering First Aid");

    // A name from the processing side (a reopened session) is the one the bar works with:
    // storing it in the A memory and recalling it brings it back as the name sent.
    sendName(handle, "My Session Mix");
    idle->idle(handle);
    messages.clear();
    driver->sendButtonPress(child, static_cast<int>(layout::presetBarRect(layout::tag::StoreA).centreX()),
                            static_cast<int>(layout::presetBarRect(layout::tag::StoreA).centreY()), 1);
    for (int i = 0; i < 10; ++i) idle->idle(handle);
    driver->sendButtonPress(child, static_cast<int>(layout::presetBarRect(layout::tag::RecallA).centreX()),
                            static_cast<int>(layout::presetBarRect(layout::tag::RecallA).centreY()), 1);
    EXPECT_TRUE(idleUntil(handle, [&] { return !messages.empty(); }));
    if (!messages.empty()) {
        EXPECT_EQ(messages.back(), "My Session Mix");
    }
    descriptor->cleanup(handle);
}

// Stepping to the last slot, "Track Tape Fast": its LowFreq (0.2) has no port value of its own,
// so the exact value goes along as a message.
TEST_F(Lv2UiTest, PresetBarSendsTheExactValuesPortsCannotHold) {
    LV2UI_Handle handle = open(host);
    ASSERT_NE(handle, nullptr);
    idle->idle(handle);
    const std::uintptr_t child = driver->firstChild(host);
    const layout::PixelRect rocker = layout::presetBarRect(layout::tag::PresetRocker);
    for (int slot = 1; slot < 31; ++slot) {
        driver->sendButtonPress(child, static_cast<int>(rocker.centreX()) + 8, static_cast<int>(rocker.centreY()), 1);
        for (int i = 0; i < 3; ++i) idle->idle(handle);
    }
    ASSERT_TRUE(idleUntil(handle, [&] { return !messages.empty() && messages.back() == "Track Tape Fast"; }));
    bool lowFreq = false;
    for (const lv2face::ExactValueMessage& exact : exactValues)
        lowFreq = lowFreq || (exact.port == ports.at("LowFreq") && exact.normalized == 0.2f);
    EXPECT_TRUE(lowFreq);
    descriptor->cleanup(handle);
}

TEST_F(Lv2UiTest, OpenAndCloseManyTimesLeavesNothingBehind) {
    for (int i = 0; i < 3; ++i) {
        LV2UI_Handle handle = open(host);
        ASSERT_NE(handle, nullptr);
        idle->idle(handle);
        descriptor->cleanup(handle);
    }
    const int descriptors = openDescriptors();
    for (int i = 0; i < 30; ++i) {
        LV2UI_Handle handle = open(host);
        ASSERT_NE(handle, nullptr);
        idle->idle(handle);
        descriptor->cleanup(handle);
    }
    EXPECT_EQ(driver->firstChild(host), 0u);
    EXPECT_EQ(openDescriptors(), descriptors) << "every X connection is closed";
}

TEST_F(Lv2UiTest, WithoutAParentWindowNothingOpens) {
    const LV2_Feature* features[] = {&world.urids.mapEntry, nullptr};
    LV2UI_Widget none = nullptr;
    EXPECT_EQ(descriptor->instantiate(descriptor, kMainUri, CALORVANE_LV2_BUNDLE, write, this, &none, features),
              nullptr);
    EXPECT_EQ(open(host + 0x100000), nullptr) << "a parent the server does not know";
}

}  // namespace
