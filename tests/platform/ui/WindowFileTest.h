#pragma once

// A test on the window of one of the test window files
// (tests/platform/ui/windows/<Name>.ui), shown, and gone after the test.

#include "UserActions.h"

#include "platform/ui/WindowController.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

class WindowFileTest : public ::testing::Test {
protected:
    explicit WindowFileTest(const char* windowNibName) : windowNibName_(QString::fromLatin1(windowNibName)) {}

    void SetUp() override
    {
        controller_ = new platform::WindowController(windowNibName_);
        controller_->showWindow();
        useractions::settle();
    }

    void TearDown() override
    {
        delete controller_.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A widget of the window by its name; null when it has none of that kind.
    template <typename Widget = QWidget> Widget* field(const char* name) const
    {
        return controller_->window()->findChild<Widget*>(QLatin1String(name));
    }

    QString windowNibName_;
    QPointer<platform::WindowController> controller_;
};
