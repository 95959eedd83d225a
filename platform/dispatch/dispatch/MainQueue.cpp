/*
 * Joins a worklist to the Qt event loop. A post from any thread lands in the worklist, which calls
 * wake() unless a wake-up is already outstanding; the event this sends makes the receiver drain
 * the ready tasks on the GUI thread and arm its timer for the next delayed one. The receiver comes
 * and goes with the application object, while the queue and its loop state stay.
 */
#include "dispatch/MainQueue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimerEvent>
#include <atomic>
#include <chrono>
#include <mutex>

#include "dispatch/internal/Thread.h"
#include "dispatch/internal/Worklist.h"

namespace dispatch {

namespace {

const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

// The Qt side: one child object of the application that receives payload-free wake-up events and
// the one timer for the earliest delayed post. Tasks themselves go only through the worklist.
class MainQueue::Loop {
public:
    explicit Loop(MainQueue& queue) : m_queue(queue), m_tasks(queue, [this] { wake(); }) {}

    internal::Worklist& tasks() { return m_tasks; }
    bool dropping() const { return m_state.load(std::memory_order_acquire) == State::Gone; }

    // On the GUI thread, from the QCoreApplication's constructor.
    void attach(QCoreApplication& application) {
        std::lock_guard lock(m_mutex);
        m_receiver = new Receiver(*this, application);
        m_state.store(State::Live, std::memory_order_release);
        // Serves the posts made earlier, whose wake() found no receiver. The worklist still counts
        // that wake-up as outstanding, so without this event later posts would not wake the loop
        // either.
        QCoreApplication::postEvent(m_receiver, new QEvent(kWakeEvent));
    }

private:
    // Posts are kept before the first application and dropped in Gone; attach() leads from either
    // state to Live.
    enum class State { BeforeApplication, Live, Gone };

    class Receiver final : public QObject {
    public:
        Receiver(Loop& loop, QObject& parent) : QObject(&parent), m_loop(loop) {}
        // Qt deletes the child together with its application, which is how the loop learns that
        // the application is gone.
        ~Receiver() override { m_loop.detach(); }

        bool event(QEvent* event) override {
            if (event->type() == kWakeEvent) {
                m_loop.drain();
                return true;
            }
            return QObject::event(event);
        }

        void timerEvent(QTimerEvent* event) override {
            if (event->timerId() == m_timer) {
                m_loop.drain();
            }
        }

        // The one timer for the earliest delayed post, re-armed after each drain.
        void arm(std::optional<std::chrono::milliseconds> wait) {
            if (m_timer != 0) {
                killTimer(m_timer);
                m_timer = 0;
            }
            if (wait) {
                m_timer = startTimer(*wait, Qt::PreciseTimer);
            }
        }

    private:
        Loop& m_loop;
        int m_timer = 0;
    };

    void wake() {
        // The destructor of the receiver takes this lock in detach(), so the receiver cannot go
        // away between the check and the post.
        std::lock_guard lock(m_mutex);
        if (m_receiver != nullptr) {
            QCoreApplication::postEvent(m_receiver, new QEvent(kWakeEvent));
        }
    }

    void detach() {
        {
            std::lock_guard lock(m_mutex);
            m_receiver = nullptr;
            m_state.store(State::Gone, std::memory_order_release);
        }
        // The state is Gone by now, so a capture that posts again while it is destroyed is turned
        // away by async() instead of refilling the list.
        m_tasks.clear();
    }

    void drain() {
        for (auto& task : m_tasks.takeReady()) {
            internal::runTask(m_queue.label(), task);
        }
        std::optional<std::chrono::milliseconds> wait;
        const auto due = m_tasks.nextDue();
        if (due && m_queue.clock().movesByItself()) {
            const auto left = *due - m_queue.clock().now();
            // Rounded up, because a timer cut to whole milliseconds would fire before the task is
            // due: 1.2 ms left gives 2 ms. An overdue task gives 0, not a negative wait.
            wait = std::max(std::chrono::ceil<std::chrono::milliseconds>(left),
                            std::chrono::milliseconds(0));
        }
        std::lock_guard lock(m_mutex);
        if (m_receiver != nullptr) {
            m_receiver->arm(wait);
        }
    }

    MainQueue& m_queue;
    internal::Worklist m_tasks;
    std::mutex m_mutex;
    Receiver* m_receiver = nullptr;
    std::atomic<State> m_state{State::BeforeApplication};
};

MainQueue::MainQueue() : Queue("main", steadyClock()), m_loop(std::make_unique<Loop>(*this)) {}

MainQueue::~MainQueue() = default;

void MainQueue::async(Task task) {
    if (!m_loop->dropping()) {
        m_loop->tasks().post(std::move(task));
    }
}

void MainQueue::asyncAfter(Duration delay, Task task) {
    if (!m_loop->dropping()) {
        m_loop->tasks().postAfter(delay, std::move(task));
    }
}

void MainQueue::useClock(Clock& clock) {
    // Detach first: clock() must still return the old clock here, and after setClock() it would
    // name the new one.
    this->clock().detach(m_loop->tasks());
    setClock(clock);
    clock.attach(m_loop->tasks());
}

MainQueue& main() {
    static MainQueue* queue = new MainQueue;  // never destroyed: posts may come until the end
    return *queue;
}

void delayOnMain(double seconds, Task closure) {
    // A negative number of seconds acts like 0, since the worklist clamps the delay.
    main().postAfter(std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds)),
                     std::move(closure));
}

void internal::startMainQueue() {
    becomeGuiThread();
    main().m_loop->attach(*QCoreApplication::instance());
}

}  // namespace dispatch

namespace {

// Qt calls it on the GUI thread from every QCoreApplication's constructor.
void startDispatchMainQueue() {
    dispatch::internal::startMainQueue();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startDispatchMainQueue)
