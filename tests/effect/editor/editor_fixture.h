// The effect with its editor open on a test window (no X server): host calls are recorded,
// presses and keys are injected, and the frame's picture is read back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "effect/vst/calorvane.h"
#include "effect/vst/editor_attachment.h"
#include "effect/editor/calorvane_editor.h"
#include "platform/graphics.h"
#include "platform/test_window.h"
#include "platform/window_factory.h"
#include "resources/bitmap_resources.h"
#include "resources/editor_layout.h"
#include "tests/support/temp_settings.h"
#include "widgets/frame.h"

namespace editor_test {

struct HostCall {
    VstInt32 opcode;
    VstInt32 index;
    float value;
    friend bool operator==(const HostCall&, const HostCall&) = default;
};

// Edit brackets and automation the host received, in order.
inline std::vector<HostCall>& hostCalls() {
    static std::vector<HostCall> calls;
    return calls;
}

inline VstIntPtr recordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*,
                               float value) {
    if (opcode == audioMasterVersion) return 2400;
    if (opcode == audioMasterAutomate || opcode == audioMasterBeginEdit ||
        opcode == audioMasterEndEdit)
        hostCalls().push_back({opcode, index, value});
    return 0;
}

inline platform::Image bitmapPicture(int id) {
    return platform::Image::adopt(drawEditorBitmap(id, 100));
}

class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        hostCalls().clear();
        platform::setWindowMaker([this](std::uintptr_t parent, int w,
                                        int h) -> std::unique_ptr<platform::PlatformWindow> {
            if (parent == 0) return nullptr;
            auto made = std::make_unique<platform::TestWindow>(w, h);
            window = made.get();
            return made;
        });
        effect = std::make_unique<Calorvane>(recordingHost);
        attachEditor(*effect);
        editor = static_cast<CalorvaneEditor*>(effect->getEditor());
        VSTGUI::CFrame::setKnobMode(VSTGUI::kCircularMode);
    }
    void TearDown() override {
        effect.reset();
        platform::setWindowMaker({});
    }

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0) {
        return effect->dispatcher(opcode, index, value, ptr, opt);
    }
    void open() {
        ASSERT_EQ(dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t{0x2a00001})),
                  1);
        ASSERT_NE(editor->getFrame(), nullptr);
        idle();
        hostCalls().clear();
    }
    void idle(int count = 1) {
        for (int i = 0; i < count; ++i) dispatch(effEditIdle);
    }
    // The pointer rests at (x, y) with no button.
    void pointAt(int x, int y) { window->setPointer({x, y, 0}); }
    // A press at (x, y), then the pointer states of a drag; the editor idles afterwards.
    void press(int x, int y, int buttons = VSTGUI::kLButton,
               std::vector<platform::TestWindow::PointerState> drag = {}) {
        window->setPointer({x, y, buttons});
        window->queuePointer(std::move(drag));
        editor->getFrame()->pressAt({x, y}, buttons);
        window->setPointer({x, y, 0});
        idle();
    }
    void clickCentre(const calorvane::layout::PixelRect& area) {
        press(static_cast<int>(area.centreX()), static_cast<int>(area.centreY()));
    }
    void typeKey(int character, int virtualKey = 0) {
        window->injectKey({character, virtualKey, 0});
        idle();
    }
    // What the window shows: the frame's picture as the idle redraws left it.
    const platform::Image& picture() { return editor->getFrame()->getPicture(); }

    // The global meter settings a test changes stay out of the next one's effect.
    TempSettings settings;
    std::unique_ptr<Calorvane> effect;
    CalorvaneEditor* editor = nullptr;
    platform::TestWindow* window = nullptr;
};

}  // namespace editor_test
