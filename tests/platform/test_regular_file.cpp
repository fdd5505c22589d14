/*
 * Checks readRegularFile and readInputFile against one scratch folder, built once in initTestCase,
 * holding a small file, a file of exactly the limit, an empty file, a symlink, a FIFO and a sparse
 * 100 GB file. readRegularFile follows links to regular files only, reports a missing path as
 * Missing and any other refusal as Failed with an error text. readInputFile also reads pipes and
 * devices as a stream. Both refuse more than the limit with tooLargeError.
 */
#include "platform/regular_file.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using Outcome = zaz::FileRead::Outcome;

namespace {

// The at-limit file holds exactly this many bytes and must still be read, so only more than the
// limit is refused.
constexpr qsizetype limit = 1000;

// QVERIFY and QCOMPARE return from this helper only, so a failed write is recorded yet
// initTestCase goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestRegularFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        writeFile(path(u"file"_s), "contents");
        writeFile(path(u"at-limit"_s), QByteArray(limit, 'x'));
        writeFile(path(u"empty"_s), {});
        QVERIFY(QFile::link(path(u"file"_s), path(u"link"_s)));
        QCOMPARE(::mkfifo(QFile::encodeName(path(u"fifo"_s)).constData(), 0600), 0);
        // Sparse: it takes no room on the disk, but reading it whole would need 100 GB.
        QFile huge(path(u"huge"_s));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // qint64(100) << 30 is 107,374,182,400 bytes.
        QVERIFY(huge.resize(qint64(100) << 30));
    }

    // Everything found in the user's folders: only a regular file is read, up to the
    // limit, and nothing waits (a FIFO without a writer would block an ordinary open).
    void readsOnlyRegularFilesWithinTheLimit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::newRow("file") << u"file"_s << Outcome::Ok << QByteArray("contents") << QString();
        QTest::newRow("empty file") << u"empty"_s << Outcome::Ok << QByteArray() << QString();
        QTest::newRow("exactly the limit") << u"at-limit"_s << Outcome::Ok << QByteArray(limit, 'x') << QString();
        QTest::newRow("link to a file") << u"link"_s << Outcome::Ok << QByteArray("contents") << QString();
        QTest::newRow("missing") << u"missing"_s << Outcome::Missing << QByteArray() << QString();
        QTest::newRow("FIFO") << u"fifo"_s << Outcome::Failed << QByteArray() << u"not a regular file"_s;
        // An empty name resolves to the scratch folder itself.
        QTest::newRow("folder") << u""_s << Outcome::Failed << QByteArray() << u"not a regular file"_s;
        QTest::newRow("device") << u"/dev/zero"_s << Outcome::Failed << QByteArray() << u"not a regular file"_s;
        QTest::newRow("100 GB sparse file")
            << u"huge"_s << Outcome::Failed << QByteArray() << zaz::tooLargeError(limit);
        // A path through a regular file fails with ENOTDIR, which counts as Failed with the
        // system's text, not as Missing.
        QTest::newRow("under a file") << u"file/inside"_s << Outcome::Failed << QByteArray()
                                      << qt_error_string(ENOTDIR);
    }
    void readsOnlyRegularFilesWithinTheLimit()
    {
        QFETCH(QString, name);
        QFETCH(Outcome, outcome);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        // Absolute names such as /dev/zero go through as they are; the rest are taken inside the
        // scratch folder.
        const zaz::FileRead read = zaz::readRegularFile(name.startsWith(u'/') ? name : path(name), limit);
        QCOMPARE(read.outcome, outcome);
        QCOMPARE(read.bytes, bytes);
        QCOMPARE(read.error, error);
    }

    // What the user names on a command line may be a pipe or a device, read as it comes,
    // but still no further than the limit.
    void readsNamedInputsWithinTheLimit()
    {
        QCOMPARE(zaz::readInputFile(path(u"file"_s), limit).bytes, QByteArray("contents"));
        // /dev/zero never ends, so the read must stop past the limit and fail rather than run on.
        const zaz::FileRead endless = zaz::readInputFile(u"/dev/zero"_s, limit);
        QCOMPARE(endless.outcome, Outcome::Failed);
        QCOMPARE(endless.error, zaz::tooLargeError(limit));
        QCOMPARE(zaz::readInputFile(path(u"huge"_s), limit).error, zaz::tooLargeError(limit));

        int pipe[2];
        QCOMPARE(::pipe(pipe), 0);
        QCOMPARE(::write(pipe[1], "piped", 5), 5);
        ::close(pipe[1]);
        // /dev/fd/N names this process's read end of the pipe, so it reaches readInputFile as a
        // path.
        const zaz::FileRead piped = zaz::readInputFile(u"/dev/fd/%1"_s.arg(pipe[0]), limit);
        ::close(pipe[0]);
        QCOMPARE(piped.outcome, Outcome::Ok);
        QCOMPARE(piped.bytes, QByteArray("piped"));
    }
};

QTEST_GUILESS_MAIN(TestRegularFile)
#include "test_regular_file.moc"
