// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>

class QWidget;

/// The window manager's close requests (WM_DELETE_WINDOW) for one window on X11, taken from the
/// toolkit while `held()` says so. Those sent during a command are held with the input until its
/// end, and then come out inside the error box's loop, where the toolkit drops a close of the
/// window the box blocks; taken here, they go to `close` instead.
class CloseRequests : public QAbstractNativeEventFilter {
public:
    CloseRequests(QWidget& window, std::function<bool()> held, std::function<void()> close);
    ~CloseRequests() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QWidget& window_;
    std::function<bool()> held_;
    std::function<void()> close_;
    std::uint32_t protocols_ = 0;    ///< the atom WM_PROTOCOLS, 0 off X11
    std::uint32_t deleteWindow_ = 0; ///< the atom WM_DELETE_WINDOW
};
