#pragma once

#include "app/Launcher.h"
#include "datakit/Decimal.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "support/TempDir.h"
#include "support/TestBook.h"

#include <gtest/gtest.h>

#include <memory>

// A fresh book on the back end of the test's parameter, reached through the
// application delegate as the application reaches its book: settings in a
// temporary file, no decimal rounding, and a delegate whose data modeller is
// a new connection to the book. Skips when the back end's test server is not
// running (fails instead when servers are required). For the binaries that
// link the application.
class DelegateBook : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        previousSettingsFile_ = settings().filePath();
        settings().reset(folder_.filePath(QStringLiteral("Quor.plist")));
        Launcher::initialize();
        Decimal::clearRoundingScale();
        QString problem;
        book_ = quor::test::TestBook::create(GetParam(), &problem);
        if (!book_) {
            if (quor::test::TestBook::serverMissing(GetParam()) && !quor::test::TestServers::required())
                GTEST_SKIP() << problem.toStdString();
            FAIL() << problem.toStdString();
        }
        OpenBook::setDataModellerProvider([book = book_.get()] { return book->newModeller(); });
        launcher_ = std::make_unique<Launcher>();
    }

    void TearDown() override
    {
        launcher_.reset();
        OpenBook::setDataModellerProvider(nullptr);
        OpenBook::setClock(nullptr);
        book_.reset();
        settings().reset(previousSettingsFile_);
    }

    static platform::UserDefaults& settings() { return platform::UserDefaults::standard(); }
    static platform::NotificationCenter& center() { return platform::NotificationCenter::defaultCenter(); }

    quor::test::TempDir folder_;
    std::unique_ptr<quor::test::TestBook> book_;
    std::unique_ptr<Launcher> launcher_;

private:
    QString previousSettingsFile_;
};
