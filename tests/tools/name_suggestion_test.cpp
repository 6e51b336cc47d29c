// Names as people type them, and the suggestions for near misses.
#include "tools/common/name_suggestion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Case, blanks, underscores and dashes are ignored, but digits count, so Mix Finalize 1 and 2
// differ; a lone dash is not the same name as the empty string.
TEST(NameSuggestion, CaseBlanksAndDashesDoNotMatter) {
    EXPECT_TRUE(sameName("Mastering-First-Aid", "Mastering First Aid"));
    EXPECT_TRUE(sameName("mono_stereo", "Mono Stereo"));
    EXPECT_TRUE(sameName("L R", "lr"));
    EXPECT_FALSE(sameName("Mix Finalize 1", "Mix Finalize 2"));
    EXPECT_FALSE(sameName("-", ""));
}

TEST(NameSuggestion, NearMissesGetTheClosestNames) {
    const std::vector<std::string> presets = {
        "Default",        "Mastering First Aid", "Mix Finalize 1", "Mix Finalize 2",
        "Mix Finalize 3", "Guitar Track",        "Bass Track"};
    struct Case {
        const char* typed;
        std::vector<std::string> expected;
    };
    // Expected lists follow the order of the presets vector. A prefix suggests every name that
    // begins with it, and input with nothing close, the empty string included, gives no
    // suggestion.
    const Case cases[] = {
        {"Mastering Frist Aid", {"Mastering First Aid"}},  // swapped letters: one edit
        {"masteringfirstaide", {"Mastering First Aid"}},
        {"Gitar-Track", {"Guitar Track"}},
        {"Defualt", {"Default"}},
        {"Mix Finalize", {"Mix Finalize 1", "Mix Finalize 2", "Mix Finalize 3"}},  // a prefix
        {"Mix Finalise 4", {"Mix Finalize 1", "Mix Finalize 2", "Mix Finalize 3"}},
        {"Vocal", {}},
        {"zz", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(closestNames(c.typed, presets), c.expected) << c.typed;
    // The text starts with a space so it can be appended to an error message; several names are
    // joined with commas and a final "or", and no match gives an empty string.
    EXPECT_EQ(didYouMean("Defualt", presets), " Did you mean \"Default\"?");
    EXPECT_EQ(didYouMean("Mix Finalize", presets),
              " Did you mean \"Mix Finalize 1\", \"Mix Finalize 2\" or \"Mix Finalize 3\"?");
    EXPECT_EQ(didYouMean("Vocal", presets), "");
}

}  // namespace
