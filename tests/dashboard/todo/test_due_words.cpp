// How a to-do's due reads in the list, and the list's order, seen from one fixed moment.

#include "dashboard/todo/due_words.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace zaz;

namespace {

// Sunday 2026-12-20 14:00 local time.
const QDateTime now(QDate(2026, 12, 20), QTime(14, 0));

// Builds a reminder with only title, due and the whole-day flag set. Every other field keeps its
// default, including an unset creation time.
Reminder dueAt(const QDateTime &due, bool isDate, const QString &title = {})
{
    Reminder reminder;
    reminder.title = title;
    reminder.due = due;
    reminder.dueIsDate = isDate;
    return reminder;
}

// A whole-day due is stored as the start of that day, flagged as a date.
Reminder dueOn(const QDate &day, const QString &title = {})
{
    return dueAt(day.startOfDay(), true, title);
}

} // namespace

class TestDueWords : public QObject {
    Q_OBJECT

private slots:
    void words_data()
    {
        QTest::addColumn<Reminder>("reminder");
        QTest::addColumn<QString>("words");
        QTest::addColumn<bool>("overdue");
        const QDate today = now.date();
        // A default reminder has no due, so it gets no words and is never overdue.
        QTest::newRow("undated") << Reminder{} << QString() << false;
        QTest::newRow("today, a whole day") << dueOn(today) << u"今日"_s << false;
        QTest::newRow("today, later") << dueAt(QDateTime(today, QTime(18, 30)), false) << u"今日 18:30"_s << false;
        // 09:05 is before the fixed 14:00, so a timed due earlier today is already overdue.
        QTest::newRow("today, passed") << dueAt(QDateTime(today, QTime(9, 5)), false) << u"今日 09:05"_s << true;
        QTest::newRow("tomorrow, a whole day") << dueOn(today.addDays(1)) << u"明日"_s << false;
        QTest::newRow("tomorrow at a time")
            << dueAt(QDateTime(today.addDays(1), QTime(8, 0)), false) << u"明日 08:00"_s << false;
        // A whole day that has ended counts as overdue, unlike today's whole day in the previous
        // rows.
        QTest::newRow("yesterday") << dueOn(today.addDays(-1)) << u"昨日"_s << true;
        // Dates in the current year show month, day and weekday without the year, whether past or
        // future. The next year's date gains the year.
        QTest::newRow("this year") << dueOn(QDate(2026, 12, 27)) << u"12月27日(日)"_s << false;
        QTest::newRow("earlier this year")
            << dueAt(QDateTime(QDate(2026, 3, 2), QTime(7, 0)), false) << u"3月2日(月) 07:00"_s << true;
        QTest::newRow("next year") << dueOn(QDate(2027, 1, 5)) << u"2027年1月5日(火)"_s << false;
        // A time given in UTC, as servers and other programs write it, reads in local time.
        const QDateTime utc = QDateTime(today, QTime(16, 0)).toUTC();
        QTest::newRow("UTC time") << dueAt(utc, false) << u"今日 16:00"_s << false;
        // A floating time is a local one.
        QTest::newRow("floating") << dueAt(QDateTime(today.addDays(2), QTime(10, 0)), false) << u"12月22日(火) 10:00"_s
                                  << false;
    }

    void words()
    {
        QFETCH(Reminder, reminder);
        QFETCH(QString, words);
        QFETCH(bool, overdue);
        // Both functions read the same fixed moment, so the expected words never depend on when
        // the test runs.
        QCOMPARE(due_words::describe(reminder, now), words);
        QCOMPARE(due_words::isOverdue(reminder, now), overdue);
    }

    void order()
    {
        const QDate today = now.date();
        Reminder older;
        older.title = u"older"_s;
        older.created = now.addDays(-3);
        Reminder newer;
        newer.title = u"newer"_s;
        newer.created = now.addDays(-1);
        Reminder unknown;
        unknown.title = u"unknown"_s;
        // The input is scrambled on purpose, so the expected order can only come from
        // listedBefore.
        QList<Reminder> reminders = {newer, dueOn(today, u"today"_s), older,
            dueAt(QDateTime(today, QTime(10, 0)), false, u"passed this morning"_s), unknown,
            dueOn(today.addDays(-2), u"two days ago"_s), dueAt(QDateTime(today, QTime(15, 0)), false, u"at three"_s)};
        // stable_sort leaves items that listedBefore treats as equal in their input order.
        std::stable_sort(reminders.begin(), reminders.end(),
            [](const Reminder &a, const Reminder &b) { return due_words::listedBefore(a, b, now); });
        QStringList titles;
        for (const Reminder &reminder : reminders)
            titles.append(reminder.title);
        // Today's whole-day item is not overdue yet, though its midnight lies before this morning.
        QCOMPARE(titles,
            (QStringList{u"two days ago"_s, u"passed this morning"_s, u"today"_s, u"at three"_s, u"unknown"_s,
                u"older"_s, u"newer"_s}));
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication only, since no widget is involved.
QTEST_GUILESS_MAIN(TestDueWords)
#include "test_due_words.moc"
