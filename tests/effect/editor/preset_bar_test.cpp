// The preset bar of the open editor, with file dialogs answered by a script.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>

#include "editor_fixture.h"
#include "effect/editor/ps_on_off_button.h"
#include "platform/file_dialog.h"
#include "tests/support/temp_settings.h"
#include "widgets/option_menu.h"
#include "widgets/text_edit.h"

using namespace editor_test;
namespace layout = calorvane::layout;
namespace tag = calorvane::layout::tag;
namespace fs = std::filesystem;

namespace {

// Answers each dialog from a queue once it has been polled `pollsBeforeAnswer` times, as a
// user takes a while to choose.
class ScriptedDialogs : public platform::DialogRunner {
public:
    // What a dialog will report: chosen or cancelled, and the chosen path.
    struct Answer {
        bool chosen;
        std::string path;
    };
    class Pending : public platform::PendingDialog {
    public:
        Pending(Answer answer, int polls) : answer(std::move(answer)), pollsLeft(polls) {}
        // Reports Running once for each poll that is left, then Chosen or Cancelled on every later
        // poll.
        State poll() override {
            if (pollsLeft > 0) {
                --pollsLeft;
                return State::Running;
            }
            return answer.chosen ? State::Chosen : State::Cancelled;
        }
        std::string path() const override { return answer.path; }

    private:
        Answer answer;
        int pollsLeft;
    };

    // Records every request in order. It takes the next queued answer, or a cancel with an empty
    // path when the queue is empty. It returns a dialog that answers after pollsBeforeAnswer
    // Running polls.
    std::unique_ptr<platform::PendingDialog> startFileDialog(
        const platform::FileDialogRequest& request) override {
        requests.push_back(request);
        Answer answer{false, {}};
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        return std::make_unique<Pending>(answer, pollsBeforeAnswer);
    }

    std::deque<Answer> answers;
    std::vector<platform::FileDialogRequest> requests;
    // Read when each dialog starts, so a change takes effect for the next dialog only.
    int pollsBeforeAnswer = 2;
};

class PresetBarFixture : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // The scripted runner replaces the current one for the whole test; the previous runner is
        // kept.
        previous = platform::setDialogRunner(&dialogs);
    }
    void TearDown() override {
        EditorFixture::TearDown();
        // The previous runner is put back after the base teardown has run.
        platform::setDialogRunner(previous);
    }
    // Presses the centre of a bar control's layout rectangle, moved dx points sideways. The rocker
    // uses dx = -8 for its "previous" half and dx = 8 for its "next" half.
    void clickBar(int controlTag, int dx = 0) {
        const layout::PixelRect& area = layout::presetBarRect(controlTag);
        press(static_cast<int>(area.centreX()) + dx, static_cast<int>(area.centreY()));
    }
    VSTGUI::COptionMenu* menu() {
        return dynamic_cast<VSTGUI::COptionMenu*>(findBarControl(tag::PresetMenu));
    }
    VSTGUI::CTextEdit* nameField() {
        return dynamic_cast<VSTGUI::CTextEdit*>(findBarControl(tag::PresetName));
    }
    // Linear search over the frame's direct views for the first control with the tag; it returns
    // nullptr when there is none.
    VSTGUI::CControl* findBarControl(int controlTag) {
        VSTGUI::CFrame* frame = editor->getFrame();
        for (int i = 0; i < frame->getNbViews(); ++i)
            if (auto* control = dynamic_cast<VSTGUI::CControl*>(frame->getView(i)))
                if (control->getTag() == controlTag) return control;
        return nullptr;
    }
    std::string entry(int index) { return menu()->entryText(index); }
    // Lets the scripted dialog answer.
    void waitForDialog() { idle(dialogs.pollsBeforeAnswer + 1); }

    ScriptedDialogs dialogs;
    platform::DialogRunner* previous = nullptr;
    TempSettings scratch;
};

// Item 0 of the list shows the name of slot 0, which follows the chosen preset. Item 1 is the "-"
// separator. Item n, for n of 2 or more, is slot n - 1, so item 3 is slot 2.
TEST_F(PresetBarFixture, FreshInstanceListsTheFactorySlotsWithTheCheckAtCurrent) {
    open();
    EXPECT_EQ(nameField()->text(), "Current");
    ASSERT_EQ(menu()->getNbEntries(), 32);
    EXPECT_EQ(entry(0), "Current");
    EXPECT_EQ(entry(1), "-");
    EXPECT_EQ(entry(2), "Default");
    EXPECT_EQ(entry(3), "Mastering First Aid");
    EXPECT_EQ(entry(31), "Track Tape Fast");
    EXPECT_EQ(menu()->getCurrent(nullptr, true), 0);

    // The pop-up: 32 items in columns of 16, the check mark on the selected slot.
    window->setPopupChoice(-1);
    clickBar(tag::PresetMenu);
    ASSERT_EQ(window->lastMenu.size(), 32u);
    EXPECT_EQ(window->lastMenuItemsPerColumn, 16);
    EXPECT_TRUE(window->lastMenu[0].checked);
    EXPECT_FALSE(window->lastMenu[3].checked);

    // Choosing "Mastering First Aid" selects slot 2; the rocker's next step selects slot 3.
    window->setPopupChoice(3);
    clickBar(tag::PresetMenu);
    EXPECT_EQ(effect->getPresetIndex(), 2);
    EXPECT_EQ(nameField()->text(), "Mastering First Aid");
    EXPECT_EQ(entry(0), "Mastering First Aid");
    idle();
    // After an idle, every one of these controls matches the parameter value the preset set.
    for (int index : {Param::Drive, Param::Knee, Param::Release, Param::Output, Param::Mode})
        EXPECT_FLOAT_EQ(editor->getControl(index)->getValue(), effect->getParameter(index))
            << "the controls follow the preset, " << index;
    clickBar(tag::PresetRocker, 8);
    EXPECT_EQ(effect->getPresetIndex(), 3);
    EXPECT_EQ(menu()->getCurrent(nullptr, false), 3);
    EXPECT_EQ(nameField()->text(), std::string(effect->preset(3)->name()));
    window->setPopupChoice(-1);
    clickBar(tag::PresetMenu);
    // Slot 3 is popup item 4.
    EXPECT_TRUE(window->lastMenu[4].checked);
}

TEST_F(PresetBarFixture, RockerStaysAtEitherEndAndAppliesTheSlotAgain) {
    open();
    // The rocker's "previous" half at slot 0 stays there and applies slot 0 again, so Drive equals
    // slot 0's stored value.
    effect->setParameter(Param::Drive, 0.9f);  // changes slot 0, not the factory slot
    clickBar(tag::PresetRocker, -8);
    EXPECT_EQ(effect->getPresetIndex(), 0);
    EXPECT_FLOAT_EQ(effect->getParameter(Param::Drive),
                    effect->preset(0)->getParameter(Param::Drive));

    // Thirty-five "next" steps from slot 0 stop at the last slot, 30, which is list item 31.
    for (int i = 0; i < 35; ++i) clickBar(tag::PresetRocker, 8);
    EXPECT_EQ(effect->getPresetIndex(), 30);
    EXPECT_EQ(menu()->getCurrent(nullptr, true), 31);
    EXPECT_EQ(nameField()->text(), "Track Tape Fast");
}

TEST_F(PresetBarFixture, RenamingCutsTheNameTo24Characters) {
    open();
    window->setPopupChoice(5);  // slot 4
    clickBar(tag::PresetMenu);
    clickBar(tag::PresetName);
    ASSERT_TRUE(nameField()->isEditing());
    // Thirty characters are typed, and only the first 24 are kept everywhere the name appears.
    const std::string typed = "abcdefghijklmnopqrstuvwxyz0123";
    for (char c : typed) typeKey(c);
    typeKey(0, platform::kKeyReturn);
    const std::string cut = typed.substr(0, 24);
    EXPECT_EQ(nameField()->text(), cut);
    EXPECT_EQ(entry(0), cut);
    EXPECT_EQ(entry(5), cut);
    // Renaming changes both the chosen slot (4) and slot 0.
    EXPECT_EQ(std::string(effect->preset(4)->name()), cut);
    EXPECT_EQ(std::string(effect->preset(0)->name()), cut);
}

TEST_F(PresetBarFixture, LoadingABankRenamesEveryEntryAndSelectsTheFirst) {
    // The bank is written with numbered names. Then the factory presets are restored and slot 7 is
    // chosen (popup item 8), so loading the bank is the only source of the new names.
    const fs::path bank = scratch.path() / "mine.kyb";
    for (int slot = 0; slot < kPresetSlotCount; ++slot)
        effect->preset(slot)->setName(("Bank slot " + std::to_string(slot)).c_str());
    effect->saveBank(bank.string());
    effect->loadFactoryPresets();
    effect->selectPreset(0);
    open();
    window->setPopupChoice(8);
    clickBar(tag::PresetMenu);

    // One queued answer: the bank file is chosen.
    dialogs.answers.push_back({true, bank.string()});
    clickBar(tag::LoadBank);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    const platform::FileDialogRequest& request = dialogs.requests[0];
    EXPECT_FALSE(request.save);
    EXPECT_EQ(request.title, "Select bank to load...");
    ASSERT_EQ(request.filters.size(), 2u);
    EXPECT_EQ(request.filters[0].name, "All Files");
    EXPECT_EQ(request.filters[0].pattern, "*.*");
    EXPECT_EQ(request.filters[1].name, "KYT Banks");
    EXPECT_EQ(request.filters[1].pattern, "*.kyb");
    EXPECT_EQ(request.selectedFilter, 1);
    EXPECT_EQ(request.defaultExtension, "kyb");
    EXPECT_EQ(request.fileName, "");
    // With no folder remembered yet, the dialog starts in the working directory with a trailing
    // slash.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(request.folder, std::string(cwd) + "/");

    // The dialog is still running, so the list still has the factory names.
    EXPECT_EQ(entry(2), "Default") << "nothing changes before the dialog answers";
    waitForDialog();
    EXPECT_EQ(entry(0), "Bank slot 0");
    for (int slot = 1; slot < kPresetSlotCount; ++slot)
        EXPECT_EQ(entry(slot + 1), "Bank slot " + std::to_string(slot));
    // Loading selects slot 0 again. The bank's file name and its folder, with a trailing slash,
    // are remembered for the next dialogs.
    EXPECT_EQ(menu()->getCurrent(nullptr, true), 0);
    EXPECT_EQ(nameField()->text(), "Bank slot 0");
    EXPECT_EQ(effect->getPresetIndex(), 0);
    EXPECT_EQ(editor->getBankFileName(), "mine.kyb");
    EXPECT_EQ(editor->getPresetFolder(), scratch.path().string() + "/");
}

// Each dialog starts in the folder of the last chosen file. The preset dialogs reuse the last
// preset file name, while the bank dialogs keep their own, still empty, name.
TEST_F(PresetBarFixture, DialogsRememberTheFolderAndTheLastNames) {
    const fs::path folder = scratch.path() / "presets";
    fs::create_directories(folder);
    open();
    // Saved under a typed name without extension: the default one is added.
    dialogs.answers.push_back({true, (folder / "warm").string()});
    clickBar(tag::SavePreset);
    EXPECT_EQ(dialogs.requests.back().title, "Save preset as...");
    EXPECT_TRUE(dialogs.requests.back().save);
    EXPECT_EQ(dialogs.requests.back().filters[1].name, "KYT Presets");
    EXPECT_EQ(dialogs.requests.back().filters[1].pattern, "*.kyt");
    waitForDialog();
    EXPECT_TRUE(fs::exists(folder / "warm.kyt"));

    // A cancelled bank save still opens in the folder just used.
    dialogs.answers.push_back({false, {}});
    clickBar(tag::SaveBank);
    EXPECT_EQ(dialogs.requests.back().title, "Save bank as...");
    EXPECT_EQ(dialogs.requests.back().folder, folder.string() + "/");
    EXPECT_EQ(dialogs.requests.back().fileName, "");
    waitForDialog();

    // The load-preset dialog offers the file saved above.
    dialogs.answers.push_back({false, {}});
    clickBar(tag::LoadPreset);
    EXPECT_EQ(dialogs.requests.back().title, "Select preset to load...");
    EXPECT_FALSE(dialogs.requests.back().save);
    EXPECT_EQ(dialogs.requests.back().fileName, "warm.kyt");
    waitForDialog();

    // The memory outlives closing the window.
    dispatch(effEditClose);
    open();
    dialogs.answers.push_back({false, {}});
    clickBar(tag::LoadPreset);
    EXPECT_EQ(dialogs.requests.back().folder, folder.string() + "/");
    EXPECT_EQ(dialogs.requests.back().fileName, "warm.kyt");
}

TEST_F(PresetBarFixture, LoadingAPresetShowsItsNameAndAppliesIt) {
    // The file holds Drive 0.9 under the name "Loud"; the current state is then changed to 0.1 and
    // "Quiet" before loading.
    const fs::path file = scratch.path() / "loud.kyt";
    effect->setParameter(Param::Drive, 0.9f);
    effect->setPresetName("Loud");
    effect->savePreset(file.string());
    effect->setParameter(Param::Drive, 0.1f);
    effect->setPresetName("Quiet");
    open();
    dialogs.answers.push_back({true, file.string()});
    clickBar(tag::LoadPreset);
    waitForDialog();
    EXPECT_FLOAT_EQ(effect->getParameter(Param::Drive), 0.9f);
    EXPECT_EQ(nameField()->text(), "Loud");
    EXPECT_EQ(entry(0), "Loud");
    idle();
    // The Drive control shows the loaded value only after an idle.
    EXPECT_FLOAT_EQ(editor->getControl(Param::Drive)->getValue(), 0.9f);
}

TEST_F(PresetBarFixture, CancelChangesNothingAndClicksWaitForTheDialog) {
    open();
    // Five Running polls, so the dialog stays open across the presses below.
    dialogs.pollsBeforeAnswer = 5;
    dialogs.answers.push_back({false, {}});
    clickBar(tag::LoadBank);
    EXPECT_TRUE(editor->isDialogOpen());
    const float link = effect->getParameter(Param::Link);
    // Neither the toggle press nor the bank-save press while the dialog is open has an effect, and
    // no second dialog is started.
    clickCentre(layout::frontRect(Param::Link, layout::Kind::Toggle));
    clickBar(tag::SaveBank);
    EXPECT_FLOAT_EQ(effect->getParameter(Param::Link), link) << "presses wait for the dialog";
    EXPECT_EQ(dialogs.requests.size(), 1u);
    // Six idles: five Running polls, then the cancel.
    idle(6);
    EXPECT_FALSE(editor->isDialogOpen());
    EXPECT_EQ(entry(0), "Current");
    EXPECT_EQ(editor->getBankFileName(), "");
    // Presses take effect again once the dialog has closed.
    clickCentre(layout::frontRect(Param::Link, layout::Kind::Toggle));
    EXPECT_NE(effect->getParameter(Param::Link), link);
}

TEST_F(PresetBarFixture, StoreThenRecallReappliesTheSameValues) {
    open();
    effect->setParameter(Param::Drive, 0.6f);
    effect->setPresetName("Memo test");
    // StoreA keeps the current values and name. RecallA then applies them over the later changes.
    clickBar(tag::StoreA);
    effect->setParameter(Param::Drive, 0.2f);
    effect->setPresetName("Changed");
    clickBar(tag::RecallA);
    EXPECT_FLOAT_EQ(effect->getParameter(Param::Drive), 0.6f);
    EXPECT_EQ(nameField()->text(), "Memo test");
    EXPECT_EQ(entry(0), "Memo test");
    idle();
    EXPECT_FLOAT_EQ(editor->getControl(Param::Drive)->getValue(), 0.6f);
}

TEST_F(PresetBarFixture, MouseOverLightsOnlyTheButtonUnderIt) {
    open();
    const layout::PixelRect& storeA = layout::presetBarRect(tag::StoreA);
    // Hover is applied on the next idle. Only the button under the pointer is lit, and it goes
    // dark once the pointer leaves to bare panel.
    pointAt(static_cast<int>(storeA.centreX()), static_cast<int>(storeA.centreY()));
    idle();
    auto* store = dynamic_cast<CPSOnOffButton*>(findBarControl(tag::StoreA));
    auto* recall = dynamic_cast<CPSOnOffButton*>(findBarControl(tag::RecallA));
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->isHighlighted());
    EXPECT_FALSE(recall->isHighlighted());
    pointAt(10, 150);
    idle();
    EXPECT_FALSE(store->isHighlighted());
}

// The selected filter comes first and the others follow. A "*.*" pattern is passed as "*". The
// folder and file name are joined into --filename. A save request adds --save and
// --confirm-overwrite.
TEST(FileDialogs, ZenityArgumentsAndDefaultExtension) {
    platform::FileDialogRequest request;
    request.save = true;
    request.title = "Save bank as...";
    request.filters = {{"All Files", "*.*"}, {"KYT Banks", "*.kyb"}};
    request.selectedFilter = 1;
    request.folder = "/home/me/banks/";
    request.fileName = "old.kyb";
    const std::vector<std::string> expected = {"zenity",
                                               "--file-selection",
                                               "--title=Save bank as...",
                                               "--filename=/home/me/banks/old.kyb",
                                               "--save",
                                               "--confirm-overwrite",
                                               "--file-filter=KYT Banks | *.kyb",
                                               "--file-filter=All Files | *"};
    EXPECT_EQ(platform::zenityFileArguments(request), expected);

    // The default extension is added only when the last path part has no dot; a dot in a directory
    // does not count, and a path ending in "/" is left as it is.
    EXPECT_EQ(platform::withDefaultExtension("/a/b/warm", "kyt"), "/a/b/warm.kyt");
    EXPECT_EQ(platform::withDefaultExtension("/a/b.c/warm", "kyt"), "/a/b.c/warm.kyt");
    EXPECT_EQ(platform::withDefaultExtension("/a/b/warm.old", "kyt"), "/a/b/warm.old");
    EXPECT_EQ(platform::withDefaultExtension("/a/b/", "kyt"), "/a/b/");
}

TEST_F(PresetBarFixture, MissingZenityTellsOnceAndDoesNothing) {
    // Null installs the real zenity runner; PATH then points at a directory with no zenity in it.
    platform::setDialogRunner(nullptr);  // the real zenity runner
    const char* path = std::getenv("PATH");
    const std::string savedPath = path != nullptr ? path : "";
    setenv("PATH", (scratch.path() / "empty").string().c_str(), 1);
    open();
    ::testing::internal::CaptureStderr();
    clickBar(tag::LoadBank);
    clickBar(tag::SavePreset);
    const std::string told = ::testing::internal::GetCapturedStderr();
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_FALSE(editor->isDialogOpen());
    const std::size_t first = told.find("zenity");
    EXPECT_NE(first, std::string::npos);
    // "zenity" must not appear after the first newline, so the notice is given once for both
    // clicks.
    EXPECT_EQ(told.find("zenity", told.find('\n')), std::string::npos) << "told once: " << told;
    // No dialog is left open, so presses still take effect.
    const float link = effect->getParameter(Param::Link);
    clickCentre(layout::frontRect(Param::Link, layout::Kind::Toggle));
    EXPECT_NE(effect->getParameter(Param::Link), link) << "the editor still takes presses";
}

}  // namespace

namespace {

// A message about a refused file does not hold up the host: the box stays up while the editor
// idles on, and a box that could not be shown reaches standard error when it closes.
TEST_F(PresetBarFixture, MessageBoxesRunWhileTheEditorIdles) {
    const fs::path bin = scratch.path() / "bin";
    fs::create_directories(bin);
    const fs::path gate = scratch.path() / "gate";
    const fs::path shown = scratch.path() / "shown";
    {
        std::ofstream script(bin / "zenity");
        script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << shown.string() << "\"\n"
               << "i=0; while [ ! -e \"" << gate.string()
               << "\" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n"
               << "exit 1\n";
    }
    // The script must be executable to be found and run.
    fs::permissions(bin / "zenity", fs::perms::owner_all);
    const fs::path notABank = scratch.path() / "short.kyb";
    // A file with the bank extension whose contents are too short to be a bank.
    std::ofstream(notABank) << "not a bank";

    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath != nullptr ? oldPath : "";
    const char* oldDisplay = std::getenv("DISPLAY");
    const std::string savedDisplay = oldDisplay != nullptr ? oldDisplay : "";
    setenv("PATH", (bin.string() + ":" + savedPath).c_str(), 1);
    // A display is set so that the editor tries to show the box through zenity.
    setenv("DISPLAY", ":99", 1);
    open();
    dialogs.answers.push_back({true, notABank.string()});
    clickBar(tag::LoadBank);
    ::testing::internal::CaptureStderr();
    waitForDialog();
    // The box is up (the script waits for the gate) and the editor keeps idling.
    for (int i = 0; i < 100 && !fs::exists(shown); ++i) {
        idle();
        usleep(10000);
    }
    EXPECT_TRUE(fs::exists(shown));
    idle(3);
    EXPECT_EQ(entry(2), "Default") << "the refused bank changed nothing";
    // Creating the gate lets the script exit with status 1, so the box counts as not shown and its
    // text is expected on standard error.
    std::ofstream(gate) << "";
    std::string told;
    // Every 20 idles the capture is read. If it is still empty, capture starts again, so the
    // message is not lost between reads.
    for (int i = 0; i < 200 && told.empty(); ++i) {
        idle();
        usleep(10000);
        if (i % 20 == 19) {
            told = ::testing::internal::GetCapturedStderr();
            if (told.empty()) ::testing::internal::CaptureStderr();
        }
    }
    if (told.empty()) told = ::testing::internal::GetCapturedStderr();
    // PATH and DISPLAY are restored, and DISPLAY is unset again if it was unset before.
    setenv("PATH", savedPath.c_str(), 1);
    if (oldDisplay != nullptr)
        setenv("DISPLAY", savedDisplay.c_str(), 1);
    else
        unsetenv("DISPLAY");
    EXPECT_NE(told.find("Error... Error #01: Invalid preset file!"), std::string::npos) << told;
}

}  // namespace

// Choosing a preset while the music plays: Process and FAT are the same in every slot and Mode
// stays where it is, so nothing empties the rings and the audio never drops out.
TEST_F(PresetBarFixture, ChoosingAPresetWithTheSameSwitchesNeverDropsTheAudio) {
    open();
    // The effect is set to 44100 Hz and resumed before the blocks are processed.
    effect->setSampleRate(44100);
    effect->resume();
    std::vector<float> inL(64), inR(64), outL(64), outR(64);
    float* inputs[2] = {inL.data(), inR.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    unsigned seed = 5;
    int longestSilence = 0, run = 0;
    for (int block = 0; block < 400; ++block) {
        if (block == 200) {
            // Popup item 20 is slot 19.
            window->setPopupChoice(20);  // "Guitar Track", single band like "Current"
            clickBar(tag::PresetMenu);
            ASSERT_EQ(effect->getPresetIndex(), 19);
        }
        for (std::size_t i = 0; i < 64; ++i) {
            // A linear congruential generator. Its top 24 bits divided by 2^24 lie in [0, 1);
            // subtracting 0.5 gives noise in [-0.5, 0.5). The right channel is the inverted left.
            seed = seed * 1664525u + 1013904223u;
            inL[i] = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
            inR[i] = -inL[i];
        }
        effect->processReplacing(inputs, outputs, 64);
        // The first 40 blocks (2560 samples) are skipped. After that, `run` counts consecutive
        // samples where both outputs are exactly zero.
        for (std::size_t i = 0; i < 64 && block >= 40; ++i) {
            run = outL[i] == 0 && outR[i] == 0 ? run + 1 : 0;
            longestSilence = std::max(longestSilence, run);
        }
    }
    // No run of exact silence reaches 8 samples, including across the preset change at block 200.
    EXPECT_LT(longestSilence, 8);
}
