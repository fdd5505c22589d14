/*
 * Checks preferXWayland, which adjusts QT_QPA_PLATFORM before Qt starts: in a Wayland session that
 * also offers an X display it chooses xcb.
 */
#include "app/display_platform.h"

#include <QTest>

using namespace zaz;

class TestLaunchSettings : public QObject {
    Q_OBJECT
private slots:
    void waylandSessionsRunThroughXWayland_data()
    {
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("chosen");
        QTest::addColumn<QByteArray>("platform");
        QTest::newRow("wayland with XWayland")
            << QByteArray("wayland-0") << QByteArray(":0") << QByteArray() << QByteArray("xcb");
        // A platform the user set is kept even when XWayland is there.
        QTest::newRow("user's choice stays")
            << QByteArray("wayland-0") << QByteArray(":0") << QByteArray("wayland") << QByteArray("wayland");
        QTest::newRow("no XWayland") << QByteArray("wayland-0") << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("plain X11") << QByteArray() << QByteArray(":0") << QByteArray() << QByteArray();
    }
    void waylandSessionsRunThroughXWayland()
    {
        QFETCH(QByteArray, wayland);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, chosen);
        QFETCH(QByteArray, platform);
        // The test changes the test process's real environment, so the caller's platform choice is
        // saved and put back afterwards.
        const QByteArray saved = qgetenv("QT_QPA_PLATFORM");
        const auto set = [](const char *name, const QByteArray &value) {
            // An empty column means the variable is absent, not set to an empty string.
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        set("WAYLAND_DISPLAY", wayland);
        set("DISPLAY", display);
        set("QT_QPA_PLATFORM", chosen);
        preferXWayland();
        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), platform);
        set("QT_QPA_PLATFORM", saved);
    }
};

QTEST_GUILESS_MAIN(TestLaunchSettings)
#include "test_launch_settings.moc"
