#include "app/status_face.h"
#include "base/accent.h"
#include "tests/support/fake_status_item.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace zaz;

namespace {

const QList<int> offeredSizes{16, 22, 24, 32, 44, 48, 64, 96};

QList<QSize> sizesOf(const QList<QImage> &pictures)
{
    QList<QSize> sizes;
    for (const QImage &picture : pictures)
        sizes << picture.size();
    return sizes;
}

QList<QSize> squares(const QList<int> &sides)
{
    QList<QSize> sizes;
    for (int side : sides)
        sizes << QSize(side, side);
    return sizes;
}

// The pictures a status item shows for `face` with no countdown.
QList<QImage> plainFace(const QString &face)
{
    FakeStatusItem item;
    StatusFace(&item).showFace(face);
    return item.icon;
}

// Whether the pixel is (nearly, at an antialiased edge) opaque accent colour.
bool isAccent(const QImage &picture, int x, int y)
{
    const QColor colour = picture.pixelColor(x, y);
    return colour.alpha() >= 200 && std::abs(colour.red() - accent.red()) <= 6 &&
        std::abs(colour.green() - accent.green()) <= 6 && std::abs(colour.blue() - accent.blue()) <= 6;
}

} // namespace

class TestStatusFace : public QObject {
    Q_OBJECT
private slots:
    // Every size a panel asks for, at 1 and 2 device pixels per point; the art is enlarged
    // by whole pixels where that fills the square, so it stays crisp.
    void faceAtEverySizeAPanelAsksFor_data()
    {
        QTest::addColumn<QString>("face");
        QTest::newRow("default") << "default";
        QTest::newRow("cheerful") << "cheerful";
        QTest::newRow("sleepy") << "sleepy";
    }
    void faceAtEverySizeAPanelAsksFor()
    {
        QFETCH(QString, face);
        QCOMPARE(statusPictureSizes(), offeredSizes);
        const QList<QImage> pictures = plainFace(face);
        QCOMPARE(sizesOf(pictures), squares(offeredSizes));
        const QImage art =
            QImage(ZAZ_RESOURCES "/assets/menubar/face-" + face + ".png").convertToFormat(QImage::Format_ARGB32);
        QImage art2x =
            QImage(ZAZ_RESOURCES "/assets/menubar/face-" + face + "@2x.png").convertToFormat(QImage::Format_ARGB32);
        art2x.setDevicePixelRatio(1);
        QCOMPARE(pictures[offeredSizes.indexOf(22)].copy(2, 2, 18, 18), art);
        QCOMPARE(pictures[offeredSizes.indexOf(24)].copy(3, 3, 18, 18), art);
        QCOMPARE(pictures[offeredSizes.indexOf(44)].copy(4, 4, 36, 36), art2x);
        // 16 px is smaller than the art: scaled, but still the face, not an empty square.
        QVERIFY(pictures[0].pixelColor(8, 8).alpha() > 0);
    }

    void missingFacesFallBack()
    {
        FakeStatusItem item;
        StatusFace(&item).showFace("nonexistent");
        QCOMPARE(sizesOf(item.icon), squares(offeredSizes));
        // The sparkles are drawn in the accent colour on a clear ground.
        const QImage &at36 = item.icon[offeredSizes.indexOf(32)];
        QCOMPARE(at36.pixelColor(0, 0).alpha(), 0);
        QVERIFY(isAccent(at36, 12, 18));

        // A face with only its twice-as-large picture is drawn from that one.
        QTemporaryDir folder;
        QVERIFY(QFile::copy(ZAZ_RESOURCES "/assets/menubar/face-sleepy@2x.png", folder.filePath("face-sleepy@2x.png")));
        QCOMPARE(statusFaceImages(folder.path(), "sleepy"), plainFace("sleepy"));
        QVERIFY(statusFaceImages(folder.path(), "default").isEmpty());
    }

    void faceFollowsFocusEvents_data()
    {
        QTest::addColumn<CompanionEvent>("event");
        QTest::addColumn<QString>("face"); // empty: unchanged
        QTest::newRow("started") << CompanionEvent::focusStarted() << "cheerful";
        QTest::newRow("resumed") << CompanionEvent::focusResumed() << "cheerful";
        QTest::newRow("milestone 50") << CompanionEvent::focusMilestone(50) << "cheerful";
        QTest::newRow("milestone 10") << CompanionEvent::focusMilestone(10) << "cheerful";
        QTest::newRow("paused") << CompanionEvent::focusPaused() << "sleepy";
        QTest::newRow("cancelled") << CompanionEvent::focusCancelled() << "default";
        QTest::newRow("finished") << CompanionEvent::focusFinished() << "default";
        QTest::newRow("greeting") << CompanionEvent::greeting() << "";
        QTest::newRow("summoned") << CompanionEvent::summoned() << "";
        QTest::newRow("reminder") << CompanionEvent::reminderDue("歯医者") << "";
    }
    void faceFollowsFocusEvents()
    {
        QFETCH(CompanionEvent, event);
        QFETCH(QString, face);
        QCOMPARE(statusFaceAfter(event).value_or(QString()), face);
    }

    void countdownText_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("65 s") << qint64(65) << " 01:05";
        QTest::newRow("one hour stays in minutes") << qint64(3600) << " 60:00";
        QTest::newRow("last second") << qint64(1) << " 00:01";
        QTest::newRow("zero") << qint64(0) << " 00:00";
        QTest::newRow("past zero") << qint64(-4) << " 00:00";
        QTest::newRow("beyond 32 bits") << qint64(3'000'000'061) << " 50000001:01";
    }
    void countdownText()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(zaz::countdownText(seconds), text);
    }

    // A panel that draws labels: the time beside the face, which stays as it is.
    void countdownBesideTheFace()
    {
        FakeStatusItem item;
        item.labelShown = true;
        StatusFace face(&item);
        face.showFace("cheerful");
        face.showRemaining(1499, 1500);
        QCOMPARE(item.label, " 24:59");
        QCOMPARE(item.labelGuide, " 00:00");
        QCOMPARE(item.toolTip, "zaz");
        QCOMPARE(item.toolTipText, "残り 24:59");
        QCOMPARE(item.icon, plainFace("cheerful"));

        face.showRemaining(std::nullopt, 1500);
        QCOMPARE(item.label, QString());
        QCOMPARE(item.labelGuide, QString());
        QCOMPARE(item.toolTipText, QString());
    }

    // A panel that draws no label: a ring of the whole minutes left round the face,
    // redrawn only when they change, and the time in the tooltip.
    void countdownAsARingWhereNoLabelIsDrawn()
    {
        FakeStatusItem item;
        StatusFace face(&item);
        face.showFace("cheerful");
        const int plainIcons = item.iconsSet;
        face.showRemaining(1499, 1500);
        QCOMPARE(item.label, " 24:59"); // for a panel that draws it unrecognised
        QCOMPARE(item.toolTipText, "残り 24:59");
        QCOMPARE(sizesOf(item.icon), squares(offeredSizes));
        const QImage full = item.icon[0];
        // 25 of 25 minutes: the ring is whole, in the accent colour, all the way round.
        for (const QPoint &edge : {QPoint(15, 8), QPoint(8, 15), QPoint(0, 8), QPoint(3, 3)})
            QVERIFY2(isAccent(full, edge.x(), edge.y()), qPrintable(QString("at %1,%2").arg(edge.x()).arg(edge.y())));

        for (qint64 left = 1498; left > 1440; --left)
            face.showRemaining(left, 1500);
        QCOMPARE(item.iconsSet, plainIcons + 1);
        QCOMPARE(item.toolTipText, "残り 24:01");
        face.showRemaining(1440, 1500);
        QCOMPARE(item.iconsSet, plainIcons + 2);

        // 12 of 25 minutes left: the ring runs clockwise from the top to just short of
        // the bottom; the left half is only the faint track.
        face.showRemaining(700, 1500);
        const QImage &at48 = item.icon[offeredSizes.indexOf(48)];
        QVERIFY(isAccent(at48, 44, 24));
        QVERIFY(!isAccent(at48, 3, 24));
        QVERIFY(at48.pixelColor(3, 24).alpha() > 0);

        // Another panel that draws labels takes over: the plain face and the label.
        item.setShowsLabel(true);
        QCOMPARE(item.icon, plainFace("cheerful"));
        QCOMPARE(item.label, " 11:40");

        face.showRemaining(std::nullopt, 1500);
        item.setShowsLabel(false);
        QCOMPARE(item.icon, plainFace("cheerful"));
        QCOMPARE(item.label, QString());
        QCOMPARE(item.toolTipText, QString());
    }

    // Reminders not seen yet: the item asks for attention with the face and a dot, the
    // titles (as text, whatever they hold) are listed under the time left, the rest counted.
    void unseenRemindersAskForAttention()
    {
        FakeStatusItem item;
        item.labelShown = true;
        StatusFace face(&item);
        QVERIFY(item.attention.isEmpty());
        face.showRemaining(1499, 1500);
        face.showUnseenReminders({"牛乳を買う", "A & <b>B</b>", "三", "四", "五"});
        QCOMPARE(item.icon, plainFace("default"));
        QCOMPARE(sizesOf(item.attention), squares(offeredSizes));
        const QImage &at48 = item.attention[offeredSizes.indexOf(48)];
        QVERIFY(isAccent(at48, 40, 8));
        QVERIFY(!isAccent(item.icon[offeredSizes.indexOf(48)], 40, 8));
        QCOMPARE(item.toolTipText,
            "残り 24:59\nリマインダー：牛乳を買う\nリマインダー：A &amp; "
            "&lt;b&gt;B&lt;/b&gt;\nリマインダー：三\nほか2件");

        // The face changes under the dot too.
        face.showFace("cheerful");
        QCOMPARE(item.attention, withAttentionDot(plainFace("cheerful")));

        face.showRemaining(std::nullopt, 1500);
        face.showUnseenReminders({});
        QVERIFY(item.attention.isEmpty());
        QCOMPARE(item.toolTipText, QString());
    }
};

QTEST_MAIN(TestStatusFace)
#include "test_status_face.moc"
