/*
 * Tests PutAway, which keeps the companion away until an end it works out from a span, keeps that
 * end in settings and takes it back up after a restart. Each test builds it over MemorySettings
 * and a ManualTime, so time moves only when the test advances it. start sets the end, restore
 * reads a kept end back, and either end() or running out clears it, with each change reported
 * through onChanged.
 */
#include "companion/put_away.h"
#include "tests/support/manual_time.h"
#include "tests/support/memory_settings.h"

#include <QTest>

using namespace std::chrono_literals;
using namespace zaz;

class TestPutAway : public QObject {
    Q_OBJECT
private slots:
    void endsAfterItsSpanAndSurvivesARestart_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<int>("span");
        QTest::addColumn<QDateTime>("until");
        const QDate day(2026, 3, 5);
        QTest::newRow("an hour") << QDateTime(day, QTime(10, 0)) << int(PutAway::Span::anHour)
                                 << QDateTime(day, QTime(11, 0));
        // An hour from 23:30 crosses midnight and ends at 00:30 on the next date.
        QTest::newRow("an hour across midnight")
            << QDateTime(day, QTime(23, 30)) << int(PutAway::Span::anHour) << QDateTime(day.addDays(1), QTime(0, 30));
        QTest::newRow("rest of the day") << QDateTime(day, QTime(10, 0)) << int(PutAway::Span::restOfTheDay)
                                         << QDateTime(day.addDays(1), QTime(0, 0));
        // Even one minute before midnight, the rest of the day still ends at the next 00:00, not a
        // full day later.
        QTest::newRow("rest of the day, late") << QDateTime(day, QTime(23, 59)) << int(PutAway::Span::restOfTheDay)
                                               << QDateTime(day.addDays(1), QTime(0, 0));
    }
    void endsAfterItsSpanAndSurvivesARestart()
    {
        QFETCH(QDateTime, start);
        QFETCH(int, span);
        QFETCH(QDateTime, until);
        MemorySettings settings;
        ManualTime time{start};
        QList<bool> changes;
        {
            // The first instance goes out of scope at the closing brace, like a program that
            // quits, so only the settings carry the end over to the second.
            PutAway first(settings, time);
            first.onChanged = [&](bool away) { changes << away; };
            first.start(PutAway::Span(span));
            QCOMPARE(first.until(), until);
            QCOMPARE(changes, QList<bool>{true});
        }

        // The program is started again a little later: still away until the same time.
        time.advance(10s);
        PutAway second(settings, time);
        second.onChanged = [&](bool away) { changes << away; };
        second.restore();
        QVERIFY(second.active());
        QCOMPARE(second.until(), until);

        // These are the milliseconds still left. Stepping one short of them keeps it active, and
        // the last step ends it.
        const auto left = std::chrono::milliseconds(time.now().msecsTo(until));
        time.advance(left - 1ms);
        QVERIFY(second.active());
        time.advance(1ms);
        QVERIFY(!second.active());
        // The changes are true from start, true again when restore takes up the kept end, and
        // false when that end is reached.
        QCOMPARE(changes, (QList<bool>{true, true, false}));
        // Running out also clears the kept end, so a later restore finds nothing to take up.
        QCOMPARE(settings.values.value("companionPutAwayUntil").toString(), QString());
    }

    void comingBackEndsItAtOnce()
    {
        MemorySettings settings;
        ManualTime time{QDateTime(QDate(2026, 3, 5), QTime(10, 0))};
        PutAway putAway(settings, time);
        putAway.start(PutAway::Span::restOfTheDay);
        putAway.end();
        QVERIFY(!putAway.active());
        // Ending at once also stops its timer.
        QCOMPARE(time.activeTimers(), 0);
        PutAway later(settings, time);
        later.restore();
        QVERIFY(!later.active());
    }

    // Only an end this program could have written, still ahead, is taken up.
    void restoreTakesOnlyAPlausibleEnd_data()
    {
        QTest::addColumn<QVariant>("kept");
        QTest::addColumn<bool>("away");
        const QDateTime now(QDate(2026, 3, 5), QTime(10, 0));
        // Ends are kept as UTC ISO text with milliseconds; thirty minutes ahead is taken up.
        QTest::newRow("ahead") << QVariant(now.addSecs(1800).toUTC().toString(Qt::ISODateWithMs)) << true;
        QTest::newRow("run out") << QVariant(now.addSecs(-1).toUTC().toString(Qt::ISODateWithMs)) << false;
        // Eighty years ahead lies far beyond an hour or the rest of the day, so it is refused.
        QTest::newRow("years ahead") << QVariant(now.addYears(80).toUTC().toString(Qt::ISODateWithMs)) << false;
        QTest::newRow("not a time") << QVariant("tomorrow") << false;
        QTest::newRow("a number") << QVariant(42) << false;
        QTest::newRow("nothing") << QVariant() << false;
    }
    void restoreTakesOnlyAPlausibleEnd()
    {
        QFETCH(QVariant, kept);
        QFETCH(bool, away);
        MemorySettings settings;
        // An invalid QVariant stands for no kept value at all, so nothing is inserted.
        if (kept.isValid())
            settings.values.insert("companionPutAwayUntil", kept);
        ManualTime time{QDateTime(QDate(2026, 3, 5), QTime(10, 0))};
        PutAway putAway(settings, time);
        putAway.restore();
        QCOMPARE(putAway.active(), away);
        // Taking up an end arms exactly one timer for it; refusing one arms none.
        QCOMPARE(time.activeTimers(), away ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestPutAway)
#include "test_put_away.moc"
