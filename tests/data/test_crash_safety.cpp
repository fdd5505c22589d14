// A process saving in a loop is killed with SIGKILL at random moments; after every kill
// the file must open to one whole state: the last one the process reported, or the one
// after it if the kill fell between the rename and the report.
#include "crash_state.h"
#include "data/secure_store.h"
#include "platform/keychain/key_file/key_file_keychain.h"

#include <QtTest>

#include <random>

class TestCrashSafety : public QObject {
    Q_OBJECT
private slots:
    void everyKillLeavesOneWholeState()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.path() + QStringLiteral("/data/personal-data.bin");
        const QString keys = dir.path() + QStringLiteral("/keys");
        const auto open = [&] { return SecureStore(std::make_unique<KeyFileKeychain>(keys), file); };
        {
            SecureStore first = open();
            first.save(crashState(0));
            QVERIFY(!first.errorMessage());
        }

        std::mt19937 random(20261212);
        std::uniform_int_distribution<int> delayUs(0, 20'000);
        int previous = 0;
        int afterRename = 0;
        int midWrite = 0;
        constexpr int kills = 200;
        for (int i = 0; i < kills; ++i) {
            QProcess saver;
            saver.start(QStringLiteral(ZAZ_CRASH_SAVER), {file, keys});
            QVERIFY(saver.waitForReadyRead(10'000)); // saving is under way
            QThread::usleep(ulong(delayUs(random)));
            saver.kill(); // SIGKILL
            QVERIFY(saver.waitForFinished(10'000));
            const QList<QByteArray> lines = saver.readAllStandardOutput().trimmed().split('\n');
            const int reported = lines.last().toInt();

            SecureStore after = open();
            const std::optional<int> state = crashStateNumber(after.load());
            QVERIFY2(state && !after.errorMessage(), qPrintable(QStringLiteral("kill %1").arg(i)));
            QVERIFY2(*state == reported || *state == reported + 1,
                qPrintable(
                    QStringLiteral("kill %1: file holds %2, last reported %3").arg(i).arg(*state).arg(reported)));
            QVERIFY(*state > previous);
            afterRename += *state == reported + 1;
            previous = *state;

            // A kill during a write leaves its temporary file behind, never the data file.
            const QStringList leftovers =
                QDir(dir.path() + QStringLiteral("/data")).entryList(QDir::Files | QDir::Hidden);
            midWrite += int(leftovers.size()) - 1;
            for (const QString &name : leftovers)
                if (name.startsWith(u'.'))
                    QFile::remove(dir.path() + QStringLiteral("/data/") + name);
        }
        qInfo("%d kills, %d saves completed, %d kills mid-write, %d between rename and report", kills, previous,
            midWrite, afterRename);
    }
};

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "test_crash_safety.moc"
