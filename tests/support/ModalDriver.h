#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Drives a modal dialog from a test: arm it, then call the code that runs the
// dialog's event loop. Once a modal widget other than the one active at arming time
// is shown, the action runs on it from inside that loop (polled by a zero timer).
// When no dialog shows within timeoutMs the action is not run and timedOut() is true.
class ModalDriver
{
public:
    explicit ModalDriver(std::function<void(QWidget *dialog)> action, int timeoutMs = 5000);
    ~ModalDriver();

    bool ran() const { return m_outcome->ran; }
    bool timedOut() const { return m_outcome->timedOut; }

    struct Outcome
    {
        bool ran = false;
        bool timedOut = false;
    };

private:
    std::shared_ptr<Outcome> m_outcome;
    QPointer<QTimer> m_timer;
};

// Arms a watcher that outlives the statement, for one-liners:
// RunOnNextModal([](QWidget *d) { ... }); ShowModalByName(...);
void RunOnNextModal(std::function<void(QWidget *dialog)> action, int timeoutMs = 5000);

// Drops every watcher still waiting: one armed by a case must not act on the next case's dialog.
void CancelModalWatchers();
