// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionEndHold.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QVariantMap>

namespace {

const QString kWho = QStringLiteral("Quillmere");
const QString kWhy = QStringLiteral("rewriting the mailbox");
const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
// Long enough for the bus to start logind or the portal, short enough that a release asked for
// meanwhile does not wait behind a call for libdbus's 25 s.
constexpr int kCallTimeoutMs = 5000;
// The portal's flag for the session's end (logout); suspend and shutdown are logind's.
constexpr uint kPortalLogout = 1;

/// What is held: logind's lock lasts while its descriptor is open, the portal's while its
/// request object is not closed.
struct Held {
    QDBusUnixFileDescriptor sleepAndShutdown;
    QString logoutRequest;
};

/// A "block" lock: logind keeps suspend and shutdown from happening until it is let go. A
/// "delay" lock holds them back only for logind's InhibitDelayMaxSec (5 s by default), meant for
/// programs that finish up when told; a rewrite cannot be made to finish so soon.
QDBusUnixFileDescriptor holdSleepAndShutdown()
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                       QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("shutdown:sleep") << kWho << kWhy << QStringLiteral("block");
    const QDBusReply<QDBusUnixFileDescriptor> reply = QDBusConnection::systemBus().call(call, QDBus::Block, kCallTimeoutMs);
    return reply.isValid() ? reply.value() : QDBusUnixFileDescriptor();
}

/// The portal's request object for the held logout, or none. No window is named: the portal
/// shows nothing for an inhibitor.
QString holdLogout()
{
    QDBusMessage call = QDBusMessage::createMethodCall(kPortal, QStringLiteral("/org/freedesktop/portal/desktop"),
                                                       QStringLiteral("org.freedesktop.portal.Inhibit"),
                                                       QStringLiteral("Inhibit"));
    call << QString() << kPortalLogout << QVariantMap{{QStringLiteral("reason"), kWhy}};
    const QDBusReply<QDBusObjectPath> reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kCallTimeoutMs);
    return reply.isValid() ? reply.value().path() : QString();
}

void letGo(Held& held)
{
    held.sleepAndShutdown = QDBusUnixFileDescriptor();
    if (!held.logoutRequest.isEmpty()) {
        const QDBusMessage close = QDBusMessage::createMethodCall(
            kPortal, held.logoutRequest, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Close"));
        QDBusConnection::sessionBus().call(close, QDBus::Block, kCallTimeoutMs);
        held.logoutRequest.clear();
    }
}

} // namespace

SessionEndHold::SessionEndHold() : thread_([this] { run(); }) {}

SessionEndHold::~SessionEndHold()
{
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_one();
    thread_.join();
}

void SessionEndHold::hold()
{
    {
        const std::lock_guard lock(mutex_);
        wanted_ = true;
    }
    changed_.notify_one();
}

void SessionEndHold::release()
{
    {
        const std::lock_guard lock(mutex_);
        wanted_ = false;
    }
    changed_.notify_one();
}

/// Brings what is held in line with what is wanted, one call after another: a hold and a release
/// asked for while a call runs meet only the state they leave behind.
void SessionEndHold::run()
{
    Held held;
    bool holding = false;
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return ending_ || wanted_ != holding; });
        const bool take = wanted_ && !ending_;
        lock.unlock();
        if (take) {
            held = {holdSleepAndShutdown(), holdLogout()};
        } else {
            letGo(held);
        }
        lock.lock();
        holding = take;
        if (ending_ && !holding)
            return;
    }
}
