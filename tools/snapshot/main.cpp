// calorvane-snapshot <output folder> [percent ...]
// Draws, with no X server, every editor bitmap through the toolkit (bitmap-<id>.png), a test
// frame holding one of each control on the editor's background (controls.png), and the whole
// editor of a fresh effect, front and rear panel with the preset bar (editor-front.png,
// editor-rear.png). Each is drawn at every factor asked for (by default 100, 150 and 200 %),
// with "@150" and the like before ".png" but at 100 %.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tools/common/tool_help.h"
#include "effect/vst/calorvane.h"
#include "effect/vst/editor_attachment.h"
#include "effect/editor/anim_knob2.h"
#include "effect/editor/anim_knob3.h"
#include "effect/editor/calorvane_editor.h"
#include "effect/editor/counter.h"
#include "effect/editor/counter_glyphs.h"
#include "effect/editor/label2.h"
#include "effect/editor/movie_led.h"
#include "effect/editor/movie_meter.h"
#include "effect/editor/my_frame.h"
#include "effect/editor/my_lrud_button.h"
#include "effect/editor/my_on_off_button.h"
#include "effect/editor/my_vertical_switch.h"
#include "effect/editor/ps_on_off_button.h"
#include "effect/editor/ps_rocker_switch.h"
#include "effect/editor/save_load_button.h"
#include "platform/test_window.h"
#include "platform/window_factory.h"
#include "resources/editor_layout.h"
#include "resources/bitmap_resources.h"
#include "widgets/bitmap.h"
#include "widgets/knob.h"
#include "widgets/option_menu.h"
#include "widgets/param_display.h"
#include "widgets/text_edit.h"
#include "widgets/vertical_switch.h"

using namespace VSTGUI;
namespace layout = calorvane::layout;
namespace bitmap = calorvane::layout::bitmap;
namespace tag = calorvane::layout::tag;
using calorvane::layout::Kind;

namespace {

// Renders the frame's views into an image and writes it as PNG. On failure it names the path on
// stderr and returns false, which every caller passes up so that main exits with 1.
bool writeFrame(CFrame& frame, const std::string& path) {
    const platform::Image picture = frame.drawToImage();
    if (!picture.writePng(path)) {
        std::fprintf(stderr, "calorvane-snapshot: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// Gives a CRect with the same four edges as the layout rectangle.
CRect rect(const layout::PixelRect& place) {
    return {place.left, place.top, place.right, place.bottom};
}

// Keeps the size of `place` but puts its top-left corner at (left, top). A 30 x 40 place moved to
// 375, 320 becomes 375, 320 to 405, 360.
CRect movedTo(const layout::PixelRect& place, int left, int top) {
    return {left, top, left + place.width(), top + place.height()};
}

// The file-name tag for a factor: 100 adds nothing and 150 gives "@150". Every caller puts it just
// before ".png".
std::string suffix(int percent) { return percent == 100 ? "" : "@" + std::to_string(percent); }

// Writes each editor bitmap on its own, at each factor, as the background of a frame exactly its
// size. A bitmap that cannot be drawn at a factor is counted in `missing` and skipped, so the rest
// are still written. Only a failed write stops the run early.
bool writeStrips(const std::string& folder, const std::vector<int>& percents, int& missing) {
    for (const int percent : percents) {
        for (const EditorBitmapSize& size : editorBitmaps()) {
            // The reference made here is dropped with forget() on both paths: right away when the
            // bitmap is skipped, otherwise after setBackground.
            auto* bitmap = new CBitmap(size.id);
            // Empty when drawing failed or when the drawn picture's size disagreed with the table,
            // as CBitmap::imageFor decides.
            if (bitmap->imageFor(percent / 100.0).empty()) {
                ++missing;
                std::fprintf(stderr, "calorvane-snapshot: bitmap %d could not be drawn at %d %%\n",
                             size.id, percent);
                bitmap->forget();
                continue;
            }
            // A frame with no platform window, the bitmap's size in points and the requested
            // factor, so the background fills it exactly.
            CFrame frame(CRect(0, 0, bitmap->getWidth(), bitmap->getHeight()),
                         std::unique_ptr<platform::PlatformWindow>(), nullptr, percent / 100.0);
            frame.setBackground(bitmap);
            bitmap->forget();
            const std::string name =
                folder + "/bitmap-" + std::to_string(size.id) + suffix(percent) + ".png";
            if (!writeFrame(frame, name)) return false;
        }
    }
    return true;
}

// Builds one frame the editor's size on the front background, holds one control of each kind at a
// chosen value, and writes it as controls<suffix>.png. Each bitmap made here is kept by pointer
// and released together at the end, after every control using it exists.
bool writeControls(const std::string& folder, int percent) {
    CMyFrame frame(CRect(0, 0, layout::kEditorWidthPx, layout::kEditorHeightPx),
                   std::unique_ptr<platform::PlatformWindow>(), nullptr, percent / 100.0);
    auto* background = new CBitmap(bitmap::FrontBackground);
    frame.setBackground(background);

    constexpr layout::PixelRect kDrive = layout::frontRect(Param::Drive, Kind::GridKnob);
    constexpr layout::PixelRect kReadout = layout::frontRect(tag::Readout, Kind::Readout);
    constexpr layout::PixelRect kLatencyMs = layout::frontRect(0, Kind::LatencyMs);
    constexpr layout::PixelRect kName = layout::presetBarRect(tag::PresetName);
    // Gives a control the value it is shown at, then hands it to the frame.
    auto add = [&](CControl* control, float value) {
        control->setValue(value);
        frame.addView(control);
    };
    auto* knobStrip = new CBitmap(bitmap::DynamicsKnob);
    add(new CAnimKnob2(rect(layout::frontRect(Param::Knee, Kind::StripKnob)), nullptr, Param::Knee,
                       layout::kKnobFrames, 50, knobStrip),
        0.25f);
    auto* drive = new CBitmap(bitmap::DriveKnob);
    add(new CAnimKnob3(rect(kDrive), nullptr, Param::Drive, layout::kKnobFrames, kDrive.width(),
                       kDrive.height(), drive),
        0.7f);
    auto* meterStandard = new CBitmap(bitmap::MeterStandardScale);
    auto* meterAlternate = new CBitmap(bitmap::MeterAlternateScale);
    // The two meters share one parameter and the same two scale bitmaps. The index 0 or 1 picks
    // the layout place and is also the last argument. The first is shown full and the second at
    // 0.3.
    add(new CMovieMeter(rect(layout::frontRect(Param::MeterScale, Kind::Meter, 0)), nullptr,
                        Param::MeterScale, layout::kKnobFrames, 70, meterStandard, meterAlternate,
                        CPoint(), 0),
        1.0f);
    add(new CMovieMeter(rect(layout::frontRect(Param::MeterScale, Kind::Meter, 1)), nullptr,
                        Param::MeterScale, layout::kKnobFrames, 70, meterStandard, meterAlternate,
                        CPoint(), 1),
        0.3f);
    auto* led = new CBitmap(bitmap::OverLed);
    add(new CMovieLED(rect(layout::frontRect(tag::LedLeft, Kind::OverLed)), nullptr, tag::LedLeft,
                      6, 21, led, CPoint()),
        1.0f);
    auto* glyphs = new CBitmap(bitmap::ReadoutGlyphs);
    // -3.25 is given both at construction and as the value. The glyph cells are one sixth of the
    // read-out's width, so a 120-point read-out gives 20-point cells.
    add(new CCounter(rect(kReadout), nullptr, tag::Readout, -3.25f, UnitDecibel, kReadout.left,
                     kReadout.top, kReadout.width() / 6, kReadout.height(), glyphs),
        -3.25f);
    auto* process = new CBitmap(bitmap::ProcessToggle);
    add(new CMyOnOffButton(rect(layout::frontRect(Param::Process, Kind::Toggle)), nullptr,
                           Param::Process, process),
        1.0f);
    auto* lever = new CBitmap(bitmap::StereoLever);
    add(new CMyLRUDButton(rect(layout::frontRect(tag::StereoMode, Kind::Lever)), nullptr,
                          tag::StereoMode, lever),
        0.33f);
    auto* meters = new CBitmap(bitmap::MetersSwitch);
    add(new CMyVerticalSwitch(rect(layout::frontRect(Param::Meters, Kind::SlideSwitch)), nullptr,
                              Param::Meters, 3, 50, 3, meters),
        0.5f);
    auto* rearKnob = new CBitmap(bitmap::RearKnob);
    // Rear-panel controls, moved onto a free spot of the front background.
    add(new CAnimKnob(movedTo(layout::rearRect(Param::LowSat, Kind::RearKnob), 375, 320), nullptr,
                      Param::LowSat, layout::kRearKnobFrames, 30, rearKnob),
        0.8f);
    auto* knobMode = new CBitmap(bitmap::KnobModeSwitch);
    add(new CVerticalSwitch(
            movedTo(layout::rearRect(Param::KnobMode, Kind::StockSlideSwitch), 420, 320), nullptr,
            Param::KnobMode, 2, 29, 2, knobMode),
        1.0f);
    // A label has no value of its own; 0 only fits the add lambda.
    add(new CLabel2(rect(layout::rearRect(0, Kind::Label)), layout::kVersionText), 0);

    // The display takes the front background as its own. The back offset set next is its own
    // top-left corner, the same corner it occupies on the panel.
    auto* latency = new CParamDisplay(rect(kLatencyMs), background);
    latency->setBackOffset(CPoint(kLatencyMs.left, kLatencyMs.top));
    latency->setFont(kNormalFontVerySmall);
    latency->setFontColor({40, 40, 40, 255});
    // Formats with one decimal and the unit, writing at most 256 bytes, so 14.5 shows as "14.5
    // ms".
    latency->setStringConvert([](float value, char* text) {
        std::snprintf(text, 256, "%.1f ms", static_cast<double>(value));
    });
    add(latency, 14.5f);

    // Added with addView directly, like the menu and the memo button below, so they keep the
    // values they were made with.
    auto* name = new CTextEdit(rect(kName), nullptr, tag::PresetName, "Current", background);
    name->setBackOffset(CPoint(kName.left, kName.top));
    name->setFont(kNormalFontSmall);
    name->setFontColor({76, 76, 72, 255});
    frame.addView(name);
    auto* menu = new COptionMenu(rect(layout::presetBarRect(tag::PresetMenu)), nullptr,
                                 tag::PresetMenu, nullptr, nullptr, 5120);
    menu->addEntry("Current");
    frame.addView(menu);
    auto* rocker = new CBitmap(bitmap::PresetRocker);
    auto* rockerSwitch = new CPSRockerSwitch(rect(layout::presetBarRect(tag::PresetRocker)),
                                             nullptr, tag::PresetRocker, 14, rocker, CPoint(), 1);
    rockerSwitch->setHover(true, 338, 450);
    add(rockerSwitch, 0);
    auto* saveBank = new CBitmap(bitmap::SaveBankArrow);
    add(new CSaveLoadButton(rect(layout::presetBarRect(tag::SaveBank)), nullptr, tag::SaveBank, 14,
                            saveBank, CPoint(), kSaveBank),
        1.0f);
    auto* recallA = new CBitmap(bitmap::RecallAArrow);
    auto* memo = new CPSOnOffButton(rect(layout::presetBarRect(tag::RecallA)), nullptr,
                                    tag::RecallA, recallA);
    // Highlight is turned on so that this state appears in the test frame.
    memo->setHighlight(true);
    frame.addView(memo);

    // Each reference made in this function is dropped only here. The background serves the frame,
    // the latency display and the text edit, yet it is released once because it was made once.
    for (CBitmap* bitmap :
         {background, knobStrip, drive, meterStandard, meterAlternate, led, glyphs, process, lever,
          meters, rearKnob, knobMode, rocker, saveBank, recallA})
        bitmap->forget();
    return writeFrame(frame, folder + "/controls" + suffix(percent) + ".png");
}

// A host callback that answers the version query with 2400 and every other request with 0, so the
// effect runs with no real host behind it.
VstIntPtr quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

// The settings store of a throw-away folder: the picture shows the defaults, and the user's
// own meter settings are neither read nor written.
class ScratchSettings {
public:
    ScratchSettings() {
        // mkdtemp replaces the six X's in place and creates the folder.
        char pattern[] = "/tmp/calorvane-snapshot-XXXXXX";
        // The folder is kept only if mkdtemp succeeded, and only then is the settings variable
        // pointed at it, overwriting any value already set.
        if (::mkdtemp(pattern) != nullptr) folder = pattern;
        if (!folder.empty()) ::setenv("CALORVANE_SETTINGS_DIR", folder.c_str(), 1);
    }
    ~ScratchSettings() {
        std::error_code ignored;
        // Removes the folder with everything the effect wrote into it. Errors go to `ignored`, so
        // the destructor never throws.
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
    bool ok() const { return !folder.empty(); }

private:
    std::string folder;
};

// The editor of a fresh effect opened on an off-screen window, as a host would open it, with
// the needles and an over LED moving.
bool writeEditor(const std::string& folder, int percent) {
    // Declared before the effect's block, so it is destroyed after the effect and removes the
    // folder only once the effect is gone.
    ScratchSettings settings;
    // The user's choice, the second source after a host's hint (none here).
    ::setenv("CALORVANE_UI_SCALE", std::to_string(percent).c_str(), 1);
    if (!settings.ok()) {
        std::fprintf(stderr, "calorvane-snapshot: cannot create a scratch settings folder\n");
        return false;
    }
    // Set by the window maker below when the editor opens, so it stays null if no window was made.
    // It points at the window handed over as a unique_ptr.
    platform::TestWindow* window = nullptr;
    // From here on, every window the platform layer makes is an off-screen TestWindow of the
    // requested size. The first argument, the parent id, is ignored.
    platform::setWindowMaker([&window](std::uintptr_t, int w, int h) {
        auto made = std::make_unique<platform::TestWindow>(w, h);
        window = made.get();
        return std::unique_ptr<platform::PlatformWindow>(std::move(made));
    });
    bool written = false;
    {
        // The effect lives in its own block so that it and its editor are gone before the window
        // maker is reset.
        Calorvane effect(quietHost);
        attachEditor(effect);
        // The parent passed is the non-null value 1. The base editor stores it as its window and
        // reports itself open while it is non-null.
        effect.dispatcher(effEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t{1}), 0);
        auto* editor = static_cast<CalorvaneEditor*>(effect.getEditor());
        // Any of the three can be missing if opening failed. Then nothing is written, and the
        // false result makes main exit with 1.
        if (editor != nullptr && editor->getFrame() != nullptr && window != nullptr) {
            // The left needle is set to 0.9, the right to 0.7 and the left over LED to lit, all
            // stored before the idle passes below.
            MeterFields& meters = effect.meters();
            meters.meterL.store(0.9f);
            meters.meterR.store(0.7f);
            meters.overL.store(1.0f);
            // Over the Drive knob, so the read-out shows its value.
            const auto drive = layout::frontRect(Param::Drive, Kind::GridKnob);
            // The layout centre is in 100 % units and is scaled by the factor after truncation. At
            // 150 %, a centre at 201.5, 100 lands at 301, 150 in window pixels.
            window->setPointer({static_cast<int>(drive.centreX()) * percent / 100,
                                static_cast<int>(drive.centreY()) * percent / 100, 0});
            // Ten idle passes run before drawing, so whatever the editor updates on idle is
            // applied first.
            for (int i = 0; i < 10; ++i) effect.dispatcher(effEditIdle, 0, 0, nullptr, 0);
            written = writeFrame(*editor->getFrame(),
                                 folder + "/editor-front" + suffix(percent) + ".png");
            // Setting this parameter to 1 gives the rear panel, which one more idle pass applies
            // before the second picture.
            effect.setParameter(tag::FrontPanelSwitch, 1.0f);
            effect.dispatcher(effEditIdle, 0, 0, nullptr, 0);
            // The rear picture is skipped if the front one already failed.
            written = written && writeFrame(*editor->getFrame(),
                                            folder + "/editor-rear" + suffix(percent) + ".png");
        } else {
            std::fprintf(stderr, "calorvane-snapshot: the editor did not open\n");
        }
        // The editor is closed on every path, whether or not any pictures were written.
        effect.dispatcher(effEditClose, 0, 0, nullptr, 0);
    }
    // Resets the window maker so later windows are not test windows and the lambda's reference to
    // the local `window` is not kept.
    platform::setWindowMaker({});
    ::unsetenv("CALORVANE_UI_SCALE");
    return written;
}

}  // namespace

namespace {

constexpr const char* kHelp =
    "usage: calorvane-snapshot OUTPUT_FOLDER [PERCENT ...]\n"
    "\n"
    "Draws the editor off-screen, with no X server, into OUTPUT_FOLDER (created if missing):\n"
    "  bitmap-<id>.png     every editor bitmap\n"
    "  controls.png        a frame with one of each control on the front panel\n"
    "  editor-front.png    the whole editor, front panel with the preset bar\n"
    "  editor-rear.png     the whole editor, rear panel\n"
    "Each picture is written at every PERCENT (100 to 300 in steps of 25; by default 100,\n"
    "150 and 200), with \"@PERCENT\" before \".png\" but at 100 % (name@150.png).\n"
    "\n"
    "Options:\n"
    "  -h, --help          this text\n"
    "  -V, --version       the version\n"
    "\n"
    "Exit codes: 0 done, 1 a picture could not be drawn or written, 2 usage.\n"
    "\n"
    "Examples:\n"
    "  calorvane-snapshot out/snapshot\n"
    "  calorvane-snapshot /tmp/look 125 175 300 && xdg-open /tmp/look/editor-front@175.png\n";

}  // namespace

// Reads the output folder and the factors, draws every bitmap, then draws the test frame and the
// editor at each factor. It exits 2 on a usage error and 1 when the folder or a picture fails. It
// also exits 1 when any bitmap was skipped, even though the rest were written.
int main(int argc, char** argv) {
    if (const auto answered = answerHelpOrVersion(argc, argv, "calorvane-snapshot", kHelp)) return *answered;
    std::vector<int> percents;
    // The folder argument must be present, non-empty and must not start with '-', so an unknown
    // option is rejected as usage rather than taken as a folder.
    bool usable = argc >= 2 && argv[1][0] != '\0' && argv[1][0] != '-';
    for (int i = 2; usable && i < argc; ++i) {
        char* end = nullptr;
        // Each factor must be a whole decimal number with nothing after it, inside the art range
        // and on its step. With the steps of 25 from the usage text, "125" passes, "125%" stops at
        // '%', and "130" fails the step. The loop ends at the first bad factor.
        const long percent = std::strtol(argv[i], &end, 10);
        usable = end != argv[i] && *end == '\0' && percent >= kMinArtPercent &&
                 percent <= kMaxArtPercent && percent % kArtPercentStep == 0;
        if (usable) percents.push_back(static_cast<int>(percent));
    }
    if (!usable) {
        std::fprintf(stderr, "usage: calorvane-snapshot <output folder> [percent ...]\n"
                             "(percent: 100 to 300 in steps of 25)\n");
        return 2;
    }
    // No factor given means 100, 150 and 200.
    if (percents.empty()) percents = {100, 150, 200};
    const std::string folder = argv[1];
    // An existing folder is accepted. Any other failure, such as a missing parent (mkdir creates
    // one level only), exits 1.
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "calorvane-snapshot: cannot create %s\n", folder.c_str());
        return 1;
    }
    int missing = 0;
    // Bitmaps come first at every factor, then the controls and the editor for each factor. The
    // first failed write ends the run.
    if (!writeStrips(folder, percents, missing)) return 1;
    for (const int percent : percents) {
        // The editor is not drawn at a factor whose test frame failed.
        if (!writeControls(folder, percent) || !writeEditor(folder, percent)) return 1;
    }
    // The count leaves out skipped bitmaps: 40 bitmaps at 3 factors with 2 skipped reports 118.
    std::printf(
        "calorvane-snapshot: wrote %zu bitmaps, controls.png, editor-front.png and "
        "editor-rear.png at %zu factors to %s\n",
        editorBitmaps().size() * percents.size() - static_cast<std::size_t>(missing),
        percents.size(), folder.c_str());
    // Skipped bitmaps turn an otherwise full run into exit code 1.
    return missing == 0 ? 0 : 1;
}
