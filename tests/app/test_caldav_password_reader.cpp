#include "app/caldav_password_reader.h"
#include "tests/support/dummy_keychain.h"
#include "tests/support/manual_time.h"

#include <QTest>

using namespace std::chrono_literals;
using namespace zaz;

namespace {

const QString item = QStringLiteral("me@dav.example.org");

// A reader over an in-memory keychain that holds the password, on a clock moved by hand.
struct Reader {
    Reader()
    {
        keychain.items.insert({calDavPasswordService(), item}, "pw");
        reader.onAnswer = [this] { ++answers; };
    }
    // Waits for the answer to the question under way.
    void answered(int reads)
    {
        QTRY_COMPARE(keychain.reads, reads);
        QTRY_VERIFY(!reader.password(item).problem.isEmpty() || reader.password(item).password);
    }

    ManualTime time{QDateTime(QDate(2026, 3, 5), QTime(8, 15))};
    std::unique_ptr<DummyKeychain> made = std::make_unique<DummyKeychain>();
    DummyKeychain &keychain = *made;
    KeychainWorker worker{std::move(made)};
    CalDavPasswordReader reader{worker, time};
    int answers = 0;
};

} // namespace

class TestCalDavPasswordReader : public QObject {
    Q_OBJECT

private slots:
    // Only a keychain that did not answer is asked again; one that said no has answered.
    void onlySilenceIsAskedAgain_data()
    {
        QTest::addColumn<QString>("keychainState");
        QTest::addColumn<bool>("askedAgain");
        QTest::newRow("silent") << "silent" << true;
        QTest::newRow("no item") << "empty" << false;
        QTest::newRow("failing") << "failing" << false;
    }
    void onlySilenceIsAskedAgain()
    {
        QFETCH(QString, keychainState);
        QFETCH(bool, askedAgain);
        Reader reader;
        reader.keychain.silent = keychainState == "silent";
        if (keychainState == "empty")
            reader.keychain.items.clear();
        if (keychainState == "failing")
            reader.keychain.readFailure = 5;
        QCOMPARE(reader.reader.password(item).password, std::nullopt);
        QTRY_COMPARE(reader.answers, 1);
        QVERIFY(!reader.reader.password(item).problem.isEmpty());
        QCOMPARE(reader.time.activeTimers(), askedAgain ? 1 : 0);
    }

    // Asked again after pauses that double up to a limit, a few times only; the same
    // silence each time is no news.
    void aSilentKeychainIsAskedAgainLessAndLessOften()
    {
        Reader reader;
        reader.keychain.silent = true;
        reader.reader.password(item);
        reader.answered(1);
        int reads = 1;
        for (const std::chrono::seconds pause : {30s, 60s, 120s, 240s, 480s, 480s}) {
            QTRY_COMPARE(reader.time.activeTimers(), 1);
            reader.time.advance(pause - 1s);
            QCoreApplication::processEvents();
            QCOMPARE(reader.keychain.reads, reads);
            reader.time.advance(1s);
            reader.answered(++reads);
        }
        QTRY_COMPARE(reader.time.activeTimers(), 0);
        reader.time.advance(2h);
        QCoreApplication::processEvents();
        QCOMPARE(reader.keychain.reads, 7);
        QCOMPARE(reader.answers, 1);
    }

    // A keychain that answers by the next question gives the password, and the asking stops.
    void aKeychainThatAnswersLateGivesThePassword()
    {
        Reader reader;
        reader.keychain.silent = true;
        reader.reader.password(item);
        QTRY_COMPARE(reader.time.activeTimers(), 1);
        reader.keychain.silent = false;
        reader.time.advance(CalDavPasswordReader::firstRetryDelay);
        QTRY_COMPARE(reader.answers, 2);
        QCOMPARE(reader.reader.password(item).password, QString("pw"));
        QCOMPARE(reader.reader.password(item).problem, QString());
        QCOMPARE(reader.time.activeTimers(), 0);
    }

    // Forgotten (the user gave the password again), the keychain is asked at once, and a
    // question planned for later is dropped.
    void forgettingAsksAgainAtOnce()
    {
        Reader reader;
        reader.keychain.silent = true;
        reader.reader.password(item);
        QTRY_COMPARE(reader.time.activeTimers(), 1);
        reader.reader.forget();
        QCOMPARE(reader.time.activeTimers(), 0);
        reader.keychain.silent = false;
        QCOMPARE(reader.reader.password(item).password, std::nullopt);
        QTRY_COMPARE(reader.reader.password(item).password, QString("pw"));
        QCOMPARE(reader.keychain.reads, 2);
    }
};

QTEST_MAIN(TestCalDavPasswordReader)
#include "test_caldav_password_reader.moc"
