/*
 * Tests ExclusiveLock::tryAcquire on files in a temporary folder that all slots and data rows
 * share. Only one attempt can hold a lock at a time, even within the same process, and a busy
 * attempt reports the holder's text. The lock file is created with mode 0600 and remains after
 * release. Lock paths that are a symbolic link, a FIFO, a folder, or inside a missing folder must
 * fail with an error message, and nothing may be created through the link.
 */
#include "platform/exclusive_lock.h"

#include <QtTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using Outcome = zaz::LockAttempt::Outcome;

class TestExclusiveLock : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void oneHolderAtATime()
    {
        const QString path = m_dir.filePath(u"one.lock"_s);
        // The attempt is kept in an optional so that reset() can destroy it, releasing the lock,
        // while the test continues.
        std::optional<zaz::LockAttempt> first = zaz::ExclusiveLock::tryAcquire(path, u"first holder"_s);
        QCOMPARE(first->outcome, Outcome::Acquired);
        struct stat info { };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // Masking with 0777 keeps only the permission bits, dropping the file-type bits from
        // st_mode.
        QCOMPARE(info.st_mode & 0777, mode_t(0600));

        // Also from the same process: the lock belongs to the open file, not the process.
        const zaz::LockAttempt second = zaz::ExclusiveLock::tryAcquire(path, u"second"_s);
        QCOMPARE(second.outcome, Outcome::Busy);
        // The busy attempt reads the text that the first holder stored with its lock.
        QCOMPARE(second.holder, u"first holder"_s);
        QVERIFY(!second.lock);

        first.reset();
        const zaz::LockAttempt third = zaz::ExclusiveLock::tryAcquire(path, u"third"_s);
        QCOMPARE(third.outcome, Outcome::Acquired);
        QVERIFY(QFile::exists(path)); // the lock file stays for the next holder
    }

    void refusesALockFileThatIsNotAFileOfItsOwn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("symbolic link") << u"link.lock"_s;
        QTest::newRow("FIFO") << u"fifo.lock"_s;
        QTest::newRow("folder") << u"folder.lock"_s;
        QTest::newRow("missing folder") << u"missing/x.lock"_s;
    }
    void refusesALockFileThatIsNotAFileOfItsOwn()
    {
        QFETCH(QString, name);
        // m_dir persists across data rows, so from the second row on the link already exists and
        // QFile::link fails. The isSymLink check accepts that case, and mkfifo and mkdir failing
        // on a repeat is likewise harmless.
        QVERIFY(QFile::link(m_dir.filePath(u"target"_s), m_dir.filePath(u"link.lock"_s)) ||
            QFileInfo(m_dir.filePath(u"link.lock"_s)).isSymLink());
        ::mkfifo(QFile::encodeName(m_dir.filePath(u"fifo.lock"_s)).constData(), 0600);
        QDir(m_dir.path()).mkdir(u"folder.lock"_s);

        const zaz::LockAttempt attempt = zaz::ExclusiveLock::tryAcquire(m_dir.filePath(name), u"x"_s);
        QCOMPARE(attempt.outcome, Outcome::Failed);
        QVERIFY(!attempt.error.isEmpty());
        // The link points at a missing file, and the attempt must not create that file by opening
        // through the link.
        QVERIFY(!QFile::exists(m_dir.filePath(u"target"_s))); // nothing made through the link
    }
};

QTEST_GUILESS_MAIN(TestExclusiveLock)
#include "test_exclusive_lock.moc"
