/*
 * Tests NotificationCenter. Observers are registered under an owner's address and a notification
 * name. post calls the handlers for that name in the order they were registered, and has finished
 * calling them by the time it returns. Observers can be removed by owner alone or by owner and
 * name, and handlers may change the registrations during a delivery. An observer whose owner is a
 * QObject stops hearing notifications once the owner is destroyed. The fixture's handlers append
 * "<observer>:<name>" to one shared log, so tests can compare both order and content.
 */
#include "platform/core/NotificationCenter.h"

#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::Notification;
using platform::NotificationCenter;

// Observers that write "<observer>:<notification>" into one log.
class NotificationCenterTest : public ::testing::Test {
protected:
    // The observer's label is captured by value, so each handler keeps its own label after logAs
    // returns.
    NotificationCenter::Handler logAs(const QString& observer)
    {
        return [this, observer](const Notification& notification) { heard << observer + ":" + notification.name; };
    }

    NotificationCenter center;
    QStringList heard;
    // These ints serve only as three distinct owner addresses; their values are never read.
    const int ownerA = 0, ownerB = 0, ownerC = 0;
};

TEST_F(NotificationCenterTest, DeliversToObserversOfTheNameInRegistrationOrder)
{
    // b, then a, then c register for VoucherSaved. a's PeriodSaved observer must stay silent when
    // VoucherSaved is posted.
    center.addObserver(&ownerB, "VoucherSaved", logAs("b"));
    center.addObserver(&ownerA, "PeriodSaved", logAs("a"));
    center.addObserver(&ownerA, "VoucherSaved", logAs("a"));
    Notification received;
    center.addObserver(&ownerC, "VoucherSaved", [&](const Notification& notification) { received = notification; });

    const QVariantMap saved{{"newObject", QVariantMap{{"vouKey", "20240305/14:02:09/0000042"}}}};
    // The object and userInfo maps must reach the handler unchanged in the Notification.
    center.post("VoucherSaved", saved, QVariantMap{{"source", "editor"}});

    // post has already called every handler by the time it returns, so the log can be checked
    // right away.
    EXPECT_EQ(heard, QStringList({"b:VoucherSaved", "a:VoucherSaved"}));
    EXPECT_EQ(received.name, "VoucherSaved");
    EXPECT_EQ(received.object, QVariant(saved));
    EXPECT_EQ(received.userInfo, QVariant(QVariantMap{{"source", "editor"}}));
}

// During one delivery, b is removed before its turn and is not called. c, added mid-delivery, is
// heard only from the next post on.
TEST_F(NotificationCenterTest, HandlersMayRemoveAndAddObserversWhileANotificationIsDelivered)
{
    // a removes b, whose turn has not come, and itself, and adds c.
    center.addObserver(&ownerA, "LogStatusChanged", [&](const Notification& notification) {
        heard << "a:" + notification.name;
        center.removeObserver(&ownerB);
        center.removeObserver(&ownerA);
        center.addObserver(&ownerC, "LogStatusChanged", logAs("c"));
    });
    center.addObserver(&ownerB, "LogStatusChanged", logAs("b"));

    center.post("LogStatusChanged");
    EXPECT_EQ(heard, QStringList({"a:LogStatusChanged"}));
    center.post("LogStatusChanged");
    EXPECT_EQ(heard, QStringList({"a:LogStatusChanged", "c:LogStatusChanged"}));
}

// Removing by owner and name drops only that one registration; the owner's other names and other
// owners' observers remain.
TEST_F(NotificationCenterTest, RemovingByNameKeepsTheOwnersOtherObservers)
{
    center.addObserver(&ownerA, "VoucherSaved", logAs("a"));
    center.addObserver(&ownerA, "VoucherDeleted", logAs("a"));
    center.addObserver(&ownerB, "VoucherSaved", logAs("b"));

    center.removeObserver(&ownerA, "VoucherSaved");
    center.post("VoucherSaved");
    center.post("VoucherDeleted");

    EXPECT_EQ(heard, QStringList({"b:VoucherSaved", "a:VoucherDeleted"}));
}

// The QObject owner is destroyed without calling removeObserver, and the second post must not call
// the handler.
TEST_F(NotificationCenterTest, DestroyedQObjectOwnerHearsNothingMore)
{
    auto window = std::make_unique<QObject>();
    center.addObserver(window.get(), "AccountSaved", logAs("window"));
    center.post("AccountSaved");
    window.reset();
    center.post("AccountSaved");

    EXPECT_EQ(heard, QStringList({"window:AccountSaved"}));
}

} // namespace
