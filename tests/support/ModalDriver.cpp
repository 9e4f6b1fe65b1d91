/*
 * Polls for a newly shown modal widget with a zero-interval timer parented to the application,
 * which goes on firing inside a dialog's own event loop. ModalDriver and RunOnNextModal arm the
 * same watcher; they differ in that ModalDriver keeps the shared Outcome and deletes its timer on
 * destruction. CancelModalWatchers finds waiting timers by their object name.
 */
#include "tests/support/ModalDriver.h"

#include <QApplication>
#include <QElapsedTimer>

namespace {

const char *const WatcherName = "ModalDriverWatcher";

// The timer belongs to the application and deletes itself once it has fired or
// given up.
QTimer *watchForModal(
    std::function<void(QWidget *)> action, int timeoutMs, std::shared_ptr<ModalDriver::Outcome> outcome)
{
    auto *timer = new QTimer(qApp);
    timer->setObjectName(QLatin1String(WatcherName));
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QPointer<QWidget> before = QApplication::activeModalWidget();
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != before.data() && modal->isVisible()) {
            // The timer stops before the action runs: an action that spins an event loop of its
            // own would otherwise be entered again by the next timeout.
            timer->stop();
            timer->deleteLater();
            outcome->ran = true;
            if (action)
                action(modal);
        } else if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            outcome->timedOut = true;
        }
    });
    timer->start();
    return timer;
}

} // namespace

ModalDriver::ModalDriver(std::function<void(QWidget *dialog)> action, int timeoutMs)
    : m_outcome(std::make_shared<Outcome>())
{
    m_timer = watchForModal(std::move(action), timeoutMs, m_outcome);
}

ModalDriver::~ModalDriver()
{
    delete m_timer.data();
}

void RunOnNextModal(std::function<void(QWidget *dialog)> action, int timeoutMs)
{
    watchForModal(std::move(action), timeoutMs, std::make_shared<ModalDriver::Outcome>());
}

void CancelModalWatchers()
{
    for (QTimer *timer : qApp->findChildren<QTimer *>(QLatin1String(WatcherName), Qt::FindDirectChildrenOnly))
        delete timer;
}
