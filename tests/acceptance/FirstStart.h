#pragma once

// The application started on the default book of a first start (see
// FreshProfile), its windows closed and the application ended after each test.

#include "../app/FreshProfile.h"
#include "RunningWindows.h"

#include "app/Launcher.h"
#include "platform/ui/WindowRegistry.h"

#include <memory>

class FirstStart : public FreshProfile {
protected:
    void SetUp() override
    {
        FreshProfile::SetUp();
        launcher_ = std::make_unique<Launcher>();
        ASSERT_TRUE(startUp(*launcher_));
        settle();
    }

    void TearDown() override
    {
        // What a test left unsaved goes unasked: the next test starts with
        // no window of this one.
        for (platform::WindowController* window : platform::WindowRegistry::windows())
            window->closeWithoutAsking();
        settle(50);
        if (launcher_)
            launcher_->applicationWillTerminate();
        launcher_.reset();
        FreshProfile::TearDown();
    }

    std::unique_ptr<Launcher> launcher_;
};
