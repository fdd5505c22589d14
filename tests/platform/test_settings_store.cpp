#include "platform/settings/qsettings/system_settings_store.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zaz;

class TestSettingsStore : public QObject {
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
        const auto storeAt = [&] {
            return SystemSettingsStore(std::make_unique<QSettings>(dir.filePath("s.conf"), QSettings::IniFormat));
        };
        SystemSettingsStore settings = storeAt();
        if (stored.isValid())
            settings.setValue("key", stored);
        const SystemSettingsStore reread = storeAt();
        QCOMPARE(reread.readBool("key", fallback), expected);
        QCOMPARE(settings.readBool("key", fallback), expected);
    }

    // Written through at once: a second store on the same file, as in a second instance
    // of the program, reads the value without waiting for the first to close.
    void valuesReachTheFileAtOnce()
    {
        QTemporaryDir dir;
        SystemSettingsStore first(std::make_unique<QSettings>(dir.filePath("s.conf"), QSettings::IniFormat));
        first.setValue("companionLastGreetingDay", "2026-03-05");
        const SystemSettingsStore second(std::make_unique<QSettings>(dir.filePath("s.conf"), QSettings::IniFormat));
        QCOMPARE(second.readString("companionLastGreetingDay"), QString("2026-03-05"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
