// The CalDAV store's work on worker threads: letting it go never waits for the work, which
// is told to stop and whose result goes nowhere.

#include "reminders/caldav/worker_tasks.h"

#include <QSemaphore>
#include <QtTest>

using namespace zaz::caldav;

class TestCalDavWorkerTasks : public QObject {
    Q_OBJECT

private slots:
    void resultsComeBackOnTheOwnersThread()
    {
        WorkerTasks tasks;
        std::optional<int> result;
        QThread *workedOn = nullptr;
        tasks.run<int>(
            [&](const StopRequest &) {
                workedOn = QThread::currentThread();
                return 42;
            },
            [&](int value) {
                QCOMPARE(QThread::currentThread(), tasks.thread());
                result = value;
            });
        QTRY_COMPARE(result, 42);
        QVERIFY(workedOn != tasks.thread());
    }

    // The work is held at a gate until the tasks are gone: destroying them must not wait
    // for it (it would never end), and the work sees that it is to stop.
    void destroyingWaitsForNoWork()
    {
        QSemaphore started;
        QSemaphore gate;
        std::atomic<bool> stopSeen = false;
        bool delivered = false;
        auto tasks = std::make_unique<WorkerTasks>();
        tasks->run<int>(
            [&](const StopRequest &stop) {
                started.release();
                gate.acquire();
                stopSeen = stop.requested();
                return 1;
            },
            [&](int) { delivered = true; });
        started.acquire();
        tasks.reset();
        gate.release();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QVERIFY(stopSeen);
        QVERIFY(!delivered);
    }

    void workNotYetStartedIsDropped()
    {
        QSemaphore gate;
        // Every worker thread busy, so that the work waits in the queue.
        const int threads = QThreadPool::globalInstance()->maxThreadCount();
        for (int i = 0; i < threads; ++i)
            QThreadPool::globalInstance()->start([&] { gate.acquire(); });
        std::atomic<bool> ran = false;
        {
            WorkerTasks tasks;
            tasks.run<int>(
                [&](const StopRequest &) {
                    ran = true;
                    return 1;
                },
                [](int) {});
        }
        gate.release(threads);
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(!ran);
    }
};

QTEST_GUILESS_MAIN(TestCalDavWorkerTasks)
#include "test_caldav_worker_tasks.moc"
