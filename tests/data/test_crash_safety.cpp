// Processes saving in a loop are killed with SIGKILL at random moments; after every kill
// the file must open to one whole state: the last one a writer reported, or the one after
// it if the kill fell between the rename and the report. In some runs two writers start
// together: one saves, the other waits for the lock and goes on from where the first was
// killed, so the states never go back.
#include "crash_state.h"
#include "data/secure_store.h"
#include "platform/keychain/key_file/key_file_keychain.h"

#include <QtTest>

#include <random>

using namespace zaz;

namespace {

// One saving process.
class Saver {
public:
    Saver(const QString &file, const QString &keys, bool wait)
    {
        QStringList args{file, keys};
        if (wait)
            args.append(QStringLiteral("--wait"));
        m_process.start(QStringLiteral(ZAZ_CRASH_SAVER), args);
    }
    ~Saver()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    // Whether it has reported a save; waits up to `ms` for one.
    bool hasSaved(int ms)
    {
        collect(ms);
        return m_last > 0;
    }
    // The last number it reported after being killed, or 0 if none.
    int kill()
    {
        m_process.kill();
        m_process.waitForFinished(10'000);
        collect(0);
        return m_last;
    }

private:
    void collect(int ms)
    {
        if (m_process.bytesAvailable() == 0 && ms > 0)
            m_process.waitForReadyRead(ms);
        const QList<QByteArray> lines = m_process.readAllStandardOutput().trimmed().split('\n');
        if (!lines.last().isEmpty())
            m_last = lines.last().toInt();
    }

    QProcess m_process;
    int m_last = 0;
};

} // namespace

class TestCrashSafety : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_file;
    QString m_keys;
    int m_previous = 0;

    // The state the file holds now, read as a backup would, while a writer may run.
    std::optional<int> stateNow(StoreAccess access)
    {
        SecureStore store(std::make_unique<KeyFileKeychain>(m_keys), m_file, access);
        const std::optional<int> state = crashStateNumber(store.load());
        return store.errorMessage() ? std::nullopt : state;
    }

    // After every writer is gone: one of the last two states, never an older one.
    bool holdsTheLastReportedState(int reported, int kill)
    {
        const std::optional<int> state = stateNow(StoreAccess::ReadWrite);
        const bool whole = state && (*state == reported || *state == reported + 1) && *state >= m_previous;
        if (!whole)
            qWarning("kill %d: file holds %d, last reported %d", kill, state.value_or(-1), reported);
        if (state)
            m_previous = *state;
        return whole;
    }

    int leftovers() const
    {
        return int(QDir(QFileInfo(m_file).path())
                       .entryList({QStringLiteral(".personal-data.bin.*")}, QDir::Files | QDir::Hidden)
                       .size());
    }

private slots:
    void everyKillLeavesOneWholeState()
    {
        QVERIFY(m_dir.isValid());
        m_file = m_dir.path() + QStringLiteral("/data/personal-data.bin");
        m_keys = m_dir.path() + QStringLiteral("/keys");
        {
            SecureStore first(std::make_unique<KeyFileKeychain>(m_keys), m_file);
            first.save(crashState(0));
            QVERIFY(!first.errorMessage());
        }

        std::mt19937 random(20261212);
        std::uniform_int_distribution<int> delayUs(0, 20'000);
        constexpr int kills = ZAZ_CRASH_KILLS;
        int kill = 0;
        int midWrite = 0;
        int afterRename = 0;
        int twoWriterRuns = 0;
        while (kill < kills) {
            // One run in four has two writers competing; the others one.
            if (kill % 4 == 3 && kill + 2 <= kills) {
                ++twoWriterRuns;
                Saver a(m_file, m_keys, true);
                Saver b(m_file, m_keys, true);
                Saver *saving = nullptr;
                for (QDeadlineTimer deadline(10'000); !saving && !deadline.hasExpired();)
                    saving = a.hasSaved(5) ? &a : b.hasSaved(5) ? &b : nullptr;
                QVERIFY(saving);
                Saver *waiting = saving == &a ? &b : &a;
                QThread::usleep(ulong(delayUs(random)));
                const int first = saving->kill();
                ++kill;
                // The other writer may be saving already: the file holds a whole state,
                // no older than the one reported last.
                const std::optional<int> between = stateNow(StoreAccess::ReadOnly);
                QVERIFY2(between && *between >= first, qPrintable(QStringLiteral("kill %1").arg(kill)));
                QVERIFY(waiting->hasSaved(10'000));
                QThread::usleep(ulong(delayUs(random)));
                const int second = waiting->kill();
                ++kill;
                QVERIFY(second > first);
                midWrite += leftovers();
                QVERIFY(holdsTheLastReportedState(second, kill));
            } else {
                Saver saver(m_file, m_keys, false);
                QVERIFY(saver.hasSaved(10'000)); // saving is under way
                QThread::usleep(ulong(delayUs(random)));
                const int reported = saver.kill();
                ++kill;
                midWrite += leftovers();
                QVERIFY(holdsTheLastReportedState(reported, kill));
                afterRename += m_previous == reported + 1;
            }
            // The writer that opened the file to check it removed what the kill left.
            QCOMPARE(leftovers(), 0);
        }
        qInfo("%d kills (%d runs with two writers), %d saves completed, %d kills mid-write, %d between rename and "
              "report (one writer)",
            kills, twoWriterRuns, m_previous, midWrite, afterRename);
    }
};

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "test_crash_safety.moc"
