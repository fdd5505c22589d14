#include "app/display_platform.h"
#include "app/user_defaults.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestLaunchSettings : public QObject {
    Q_OBJECT
private slots:
    void readsBooleansOfAnyStoredForm_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<bool>("expected");
        QTest::newRow("absent") << QVariant() << true << true;
        QTest::newRow("true") << QVariant(true) << false << true;
        QTest::newRow("false") << QVariant(false) << true << false;
        QTest::newRow("text TRUE") << QVariant("TRUE") << false << true;
        QTest::newRow("text no") << QVariant("no") << true << false;
        QTest::newRow("text 1") << QVariant("1") << false << true;
        QTest::newRow("other text") << QVariant("sometimes") << true << true;
        QTest::newRow("number") << QVariant(5) << false << true;
        QTest::newRow("zero") << QVariant(0) << true << false;
        QTest::newRow("list") << QVariant(QStringList{"true"}) << false << false;
    }
    void readsBooleansOfAnyStoredForm()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, fallback);
        QFETCH(bool, expected);
        QTemporaryDir dir;
        // Through a file, as the values come back on Linux: written types turn into text.
        QSettings settings(dir.filePath("s.conf"), QSettings::IniFormat);
        if (stored.isValid())
            settings.setValue("key", stored);
        settings.sync();
        const QSettings reread(dir.filePath("s.conf"), QSettings::IniFormat);
        QCOMPARE(UserDefaults::readBool(reread, "key", fallback), expected);
        QCOMPARE(UserDefaults::readBool(settings, "key", fallback), expected);
    }

    void waylandSessionsRunThroughXWayland_data()
    {
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("chosen");
        QTest::addColumn<QByteArray>("platform");
        QTest::newRow("wayland with XWayland")
            << QByteArray("wayland-0") << QByteArray(":0") << QByteArray() << QByteArray("xcb");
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
        const QByteArray saved = qgetenv("QT_QPA_PLATFORM");
        const auto set = [](const char *name, const QByteArray &value) {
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
