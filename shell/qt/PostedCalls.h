// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

/// Calls posted from any thread and run on this object's thread, in the order they came. A call
/// crosses the threads through a lock of its own; the toolkit's event only says that one waits.
class PostedCalls : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    void post(std::function<void()> call);

private:
    Q_INVOKABLE void runNext();

    std::mutex mutex_;
    std::deque<std::function<void()>> calls_;
};
