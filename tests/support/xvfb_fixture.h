// A private X server for each test suite and, for each test, a connection of the test's own to
// drive it. `Base` is the fixture the suite builds on: a plain test or a plug-in fixture.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/x11_test_driver.h"
#include "platform/xvfb_server.h"

template <typename Base = ::testing::Test>
class XvfbTest : public Base {
protected:
    static void SetUpTestSuite() { server = std::make_unique<platform::XvfbServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override {
        ASSERT_TRUE(server->running()) << server->error();
        Base::SetUp();
        if (::testing::Test::HasFatalFailure()) return;
        driver = platform::X11TestDriver::open();
        ASSERT_NE(driver, nullptr);
    }

    inline static std::unique_ptr<platform::XvfbServer> server;
    std::unique_ptr<platform::X11TestDriver> driver;
};
