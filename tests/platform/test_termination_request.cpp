#include "platform/termination_request.h"

#include <QtTest>

#include <csignal>

// The real signals, sent by the test process to itself.
class TestTerminationRequest : public QObject {
    Q_OBJECT
private slots:
    void signalsReachTheEventLoop_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("Ctrl+C") << SIGINT;
        QTest::newRow("kill") << SIGTERM;
        QTest::newRow("terminal closed") << SIGHUP;
    }
    void signalsReachTheEventLoop()
    {
        QFETCH(int, signal);
        int requests = 0;
        zaz::onTerminationRequest([&requests] { ++requests; });
        // The process survives the signal, and the handler runs from the event loop,
        // never inside the signal handler.
        QCOMPARE(::raise(signal), 0);
        QCOMPARE(requests, 0);
        QTRY_COMPARE(requests, 1);
        zaz::onTerminationRequest({});
    }
};

QTEST_GUILESS_MAIN(TestTerminationRequest)
#include "test_termination_request.moc"
