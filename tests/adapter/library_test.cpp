// wrapper.so as a library: its exports, its load-time initialisation in the host and in a
// process that is not the host, and the effect description the host reads.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "host/tessarine/elf_resources.h"
#include "tests/adapter/adapter_fixture.h"

namespace {

// Runs the command through the shell and collects its standard output. Status is written only when
// the pipe opened, so a failed popen returns empty text and leaves the caller's -1 in place.
std::string output(const std::string& command, int* status) {
    std::string text;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return text;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
    *status = ::pclose(pipe);
    return text;
}

}  // namespace

// nm -D lists the defined dynamic symbols, awk keeps the name column, and sort puts them in byte
// order, which is why the expected names appear sorted; any further export makes the string
// differ.
TEST(WrapperLibrary, ExportsExactlyTheFourEntries) {
    int status = -1;
    const std::string symbols = output(
        "nm -D --defined-only '" ADAPTER_REAL_WRAPPER "' | awk '{ print $3 }' | sort", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(symbols, "NewPlugIn\nWinPlugInClose\nWinPlugInOpen\n_PI_GetRoutineDescriptor\n");
}

// If the engine library is already in this process, the wrapper would initialise on load, so the
// test only means something where the engine is absent.
TEST(WrapperLibrary, OutsideTheHostNothingIsInitialised) {
    // A VST host scanning the folder: no engine library in the process.
    if (platform::Module::findLoaded("libVAE.so") != nullptr)
        GTEST_SKIP() << "engine already loaded";
    std::string error;
    auto wrapper = platform::Module::open(ADAPTER_REAL_WRAPPER, &error);
    ASSERT_NE(wrapper, nullptr) << error;
    const auto getRoutine =
        reinterpret_cast<TessGetRoutineDescriptorProc>(wrapper->symbol("_PI_GetRoutineDescriptor"));
    ASSERT_NE(getRoutine, nullptr);
    void* routine = nullptr;
    // Without the engine the routine is still handed out, but group info fails because no group
    // was created.
    getRoutine(kRoutineGetGroupInfo, &routine);
    ASSERT_NE(routine, nullptr);
    TessGroupInfo info{};
    EXPECT_EQ(reinterpret_cast<TessGetGroupInfoRoutine>(routine)(&info), kTessFailed);  // no group
    // An unknown selector sets the out pointer to null.
    getRoutine(9999, &routine);
    EXPECT_EQ(routine, nullptr);
}

TEST(WrapperLibrary, OpensOnlyForInterfaceVersion73AndCountsOpens) {
    std::string error;
    // The engine and extension are loaded before the wrapper so that its load-time initialisation
    // finds them and registers; the registered routines are then taken from the engine so the test
    // can call them by hand.
    auto engine =
        platform::Module::open(std::string(TESSARINE_ENGINE_FOLDER) + "/libVAE.so", &error);
    auto extension =
        platform::Module::open(std::string(TESSARINE_ENGINE_FOLDER) + "/libQuextra.so", &error);
    ASSERT_NE(extension, nullptr) << error;
    auto wrapper = platform::Module::open(ADAPTER_REAL_WRAPPER, &error);
    ASSERT_NE(wrapper, nullptr) << error;
    // Loading registered the open and close routines with the engine, and created nothing.
    TessPlugInOpenProc open = nullptr;
    TessPlugInCloseProc close = nullptr;
    using Take = std::int32_t (*)(TessPlugInOpenProc*, TessPlugInCloseProc*);
    ASSERT_EQ(reinterpret_cast<Take>(engine->symbol("VAESimTakeRegistration"))(&open, &close), 1);
    void* routine = nullptr;
    reinterpret_cast<TessGetRoutineDescriptorProc>(wrapper->symbol("_PI_GetRoutineDescriptor"))(
        kRoutineGetGroupInfo, &routine);
    const auto groupInfo = reinterpret_cast<TessGetGroupInfoRoutine>(routine);
    TessGroupInfo info{};
    EXPECT_EQ(groupInfo(&info), kTessFailed);

    const auto winOpen = reinterpret_cast<TessWinPlugInOpenProc>(wrapper->symbol("WinPlugInOpen"));
    const auto winClose =
        reinterpret_cast<TessWinPlugInCloseProc>(wrapper->symbol("WinPlugInClose"));
    using Count = std::int32_t (*)();
    const auto resourceCount =
        reinterpret_cast<Count>(extension->symbol("QuextraSimResourceFileCount"));
    // Interface version 72 is refused with -1 and initialises nothing: there is no group and no
    // resource file.
    EXPECT_EQ(winOpen(72), -1);
    EXPECT_EQ(groupInfo(&info), kTessFailed);
    EXPECT_EQ(resourceCount(), 0);
    // Version 73 opens once, and the engine's own open raises the count to two. The group
    // therefore survives the first close, and only winClose, which brings the count to zero,
    // removes it and unregisters the resource file.
    EXPECT_EQ(winOpen(73), 0);
    EXPECT_EQ(open(), 0);  // the engine's own open: counted, no second group
    EXPECT_EQ(groupInfo(&info), kTessNoError);
    EXPECT_EQ(resourceCount(), 1);
    EXPECT_EQ(close(), 0);
    EXPECT_EQ(groupInfo(&info), kTessNoError);  // still one open left
    EXPECT_EQ(winClose(), 0);
    EXPECT_EQ(groupInfo(&info), kTessFailed);
    EXPECT_EQ(resourceCount(), 0);
}

// The host library lives in the inner block; its destruction at the closing brace must unregister
// the resource file, which the count of 0 afterwards checks.
TEST(WrapperLibrary, RegistersItsResourceFileBesideItself) {
    std::string error;
    auto extension =
        platform::Module::open(std::string(TESSARINE_ENGINE_FOLDER) + "/libQuextra.so", &error);
    {
        auto library = openHost(ADAPTER_REAL_WRAPPER);
        ASSERT_NE(library, nullptr);
        EXPECT_TRUE(library->registeredOpenClose());
        const auto files = library->registeredResourceFiles();
        ASSERT_EQ(files.size(), 1u);
        // The resource file is the wrapper's own path with ".rsr" appended.
        EXPECT_EQ(files[0], std::string(ADAPTER_REAL_WRAPPER) + ".rsr");
    }
    using Count = std::int32_t (*)();
    EXPECT_EQ(reinterpret_cast<Count>(extension->symbol("QuextraSimResourceFileCount"))(), 0);
}

TEST(EffectDescription, ProductMakerAndTheThreeTypes) {
    auto library = openHost(ADAPTER_REAL_WRAPPER);
    ASSERT_NE(library, nullptr);
    const TessGroupInfo group = library->group();
    EXPECT_STREQ(group.productName, "KYT Calorvane2");
    EXPECT_EQ(group.productVersion, 1);
    EXPECT_STREQ(group.makerName, "Kytheral\nKYT");
    EXPECT_EQ(group.makerCode, code("KYTa"));
    ASSERT_EQ(group.propertyCount, 1);
    EXPECT_EQ(group.properties[0], 14);
    // The settings base name takes only the maker's first line.
    EXPECT_EQ(library->settingsBaseName(), "Plug-Ins/Kytheral/KYT Calorvane2/1");
    EXPECT_EQ(library->versionText(), "230.0.0.0");

    struct Row {
        const char* plugIn;
        std::int32_t form, format, capability0, capability1;
    };
    // One row per type, in the order the library lists them; only the form, the format and the two
    // capability values differ between rows.
    const Row rows[] = {{"KCVs", kTessFormRealTime, 0, 8, 48},
                        {"KCVm", kTessFormRealTime, 1, 8, 48},
                        {"KCVa", kTessFormOffline, 0, 8, 2}};
    // Types are compared by position, so the order types() returns is part of what is tested.
    const auto types = library->types();
    ASSERT_EQ(types.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const TessTypeInfo& type = types[i];
        const Row& row = rows[i];
        EXPECT_EQ(tessarine::codeText(type.plugInCode), row.plugIn);
        EXPECT_EQ(type.productCode, code("KCv2"));
        EXPECT_EQ(type.form, row.form);
        EXPECT_EQ(type.inputFormat, row.format);
        EXPECT_EQ(type.outputFormat, row.format);
        EXPECT_EQ(type.typeConstant, 2);
        EXPECT_EQ(type.category, 6);
        EXPECT_STREQ(type.name, "KYT Calorvane2");
        ASSERT_EQ(type.capabilityCount, 2);
        EXPECT_EQ(type.capabilities[0], row.capability0);
        EXPECT_EQ(type.capabilities[1], row.capability1);
    }
    // The stem-channel lookup is checked at 0, 1 and 10, and an index of 11 gives 0.
    EXPECT_EQ(tessStemChannels(0), 1);
    EXPECT_EQ(tessStemChannels(1), 2);
    EXPECT_EQ(tessStemChannels(10), 8);
    EXPECT_EQ(tessStemChannels(11), 0);
}

TEST(EffectDescription, VersionResourceIsReadFromTheFile) {
    const auto resource =
        tessarine::readResource(ADAPTER_REAL_WRAPPER, "VERSION", "VS_VERSION_INFO");
    ASSERT_TRUE(resource.has_value());
    // Each line is found by substring, so their order and any other lines in the resource do not
    // matter.
    for (const char* line :
         {"FileVersion=230.0.0.0\n", "ProductVersion=230.0.0.0\n", "Translation=0409 04B0\n",
          "InternalName=KYT Calorvane2.vst\n", "OriginalFilename=KYT Calorvane2.vst\n",
          "ProductName=KYT Calorvane2.vst\n"})
        EXPECT_NE(resource->find(line), std::string::npos) << line;
    // A wrong resource name, a file without that resource and a missing file all give no value
    // rather than throwing.
    EXPECT_FALSE(tessarine::readResource(ADAPTER_REAL_WRAPPER, "VERSION", "OTHER").has_value());
    EXPECT_FALSE(tessarine::readResource(TESSARINE_HOST, "VERSION", "VS_VERSION_INFO").has_value());
    EXPECT_FALSE(tessarine::readResource("/nonexistent/wrapper.so", "VERSION", "VS_VERSION_INFO")
                     .has_value());
}
