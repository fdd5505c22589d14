#include "companion/character_view.h"
#include "companion/companion_presenter.h"
#include "tests/support/manual_time.h"
#include "tests/support/memory_settings.h"
#include "widgets/speech_bubble.h"

#include <QApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using namespace zaz;

// The real window on the offscreen platform: one 800 × 800 screen, or with
// test_presenter_two_screens.json a 1920 × 1080 primary screen and a second one right of it;
// with QT_SCALE_FACTOR=2, two device pixels per point.
class TestPresenterWindow : public QObject {
    Q_OBJECT
private:
    ManualTime m_time{QDateTime(QDate(2026, 3, 5), QTime(10, 0))};

    CompanionPresenter *make(QSize character) { return new CompanionPresenter(character, {m_time, {}}); }

private slots:
    void restsInTheBottomRightCornerOfThePrimaryScreen_data()
    {
        QTest::addColumn<QSize>("character");
        QTest::addColumn<QPoint>("resting");
        const bool two = QGuiApplication::screens().size() == 2;
        // The screens are given in device pixels; windows are placed in points.
        const int ratio = qRound(QGuiApplication::primaryScreen()->devicePixelRatio());
        // Right edge − window width − 16, bottom edge − window height − 12.
        const int right = (two ? 1920 : 800) / ratio;
        const int bottom = (two ? 1080 : 800) / ratio;
        QTest::newRow("small") << QSize(112, 161) << QPoint(right - 240 - 16, bottom - 221 - 12);
        QTest::newRow("standard") << QSize(140, 201) << QPoint(right - 240 - 16, bottom - 261 - 12);
        QTest::newRow("large") << QSize(168, 241) << QPoint(right - 240 - 16, bottom - 301 - 12);
    }
    void restsInTheBottomRightCornerOfThePrimaryScreen()
    {
        QFETCH(QSize, character);
        QFETCH(QPoint, resting);
        std::unique_ptr<CompanionPresenter> presenter(make(character));
        QWidget *window = presenter->window();
        presenter->show(CompanionEvent::summoned());
        QVERIFY(window->isVisible());
        // It starts beyond the right edge and slides in over 0.35 s, ahead of an even pace.
        const int hiddenX = resting.x() + 240 + 16 + 8;
        QCOMPARE(window->pos(), QPoint(hiddenX, resting.y()));
        m_time.advance(176ms);
        QVERIFY(window->x() < (hiddenX + resting.x()) / 2);
        QVERIFY(window->x() > resting.x());
        m_time.advance(174ms);
        QCOMPARE(window->pos(), resting);
        QCOMPARE(window->size(), QSize(240, character.height() + 60));
        QCOMPARE(presenter->character()->geometry(),
            QRect(240 - character.width(), 60, character.width(), character.height()));

        // Summoned stays 10 s, then slides out over 0.3 s, slow at first, and hides.
        m_time.advance(10s - 350ms);
        QCOMPARE(window->pos(), resting);
        m_time.advance(144ms);
        QVERIFY(window->isVisible());
        QVERIFY(window->x() < (hiddenX + resting.x()) / 2);
        m_time.advance(155ms);
        QVERIFY(window->isVisible());
        m_time.advance(1ms);
        QVERIFY(!window->isVisible());
        QCOMPARE(window->x(), hiddenX);
        // Hidden, the companion runs no timer at all: no slide frames, no animation.
        QCOMPARE(m_time.activeTimers(), 0);
    }

    void resizeKeepsTheCorner()
    {
        std::unique_ptr<CompanionPresenter> presenter(make({112, 161}));
        presenter->setPinned(true);
        const QRect before = presenter->window()->geometry();
        presenter->resize({168, 241});
        const QRect after = presenter->window()->geometry();
        QCOMPARE(after.bottomRight(), before.bottomRight());
        QCOMPARE(after.height(), 301);
    }

    void theBubbleSitsAboveTheCharacter_data()
    {
        QTest::addColumn<QSize>("character");
        QTest::addColumn<QString>("text");
        QTest::newRow("short over small: centred") << QSize(112, 161) << "はい";
        QTest::newRow("short over large: centred") << QSize(168, 241) << "はい";
        QTest::newRow("long: flush right") << QSize(112, 161) << "半分きたよ。いい調子。半分きたよ。いい調子。";
    }
    void theBubbleSitsAboveTheCharacter()
    {
        QFETCH(QSize, character);
        QFETCH(QString, text);
        std::unique_ptr<CompanionPresenter> presenter(make(character));
        presenter->show(CompanionEvent::reminderDue(text));
        const QRect bubble = presenter->bubble()->geometry();
        const QRect figure = presenter->character()->geometry();
        QVERIFY(presenter->bubble()->isVisible());
        QCOMPARE(bubble.bottom() + 1, figure.top());
        QVERIFY(bubble.top() >= 0);
        if (bubble.width() < figure.width()) {
            const int left = bubble.left() - figure.left();
            const int right = figure.right() - bubble.right();
            QVERIFY2(left - right == 0 || left - right == 1, qPrintable(QString("%1 %2").arg(left).arg(right)));
        } else {
            QCOMPARE(bubble.right(), presenter->window()->width() - 1);
        }
    }

    void clicksOnTheCharacterAndTheBubbleAreTaps()
    {
        std::unique_ptr<CompanionPresenter> presenter(make({112, 161}));
        int taps = 0;
        presenter->onTap = [&taps] { ++taps; };
        presenter->setPinned(true);
        presenter->show(CompanionEvent::focusStarted());
        QTest::mouseClick(presenter->character(), Qt::LeftButton, {}, QPoint(50, 80));
        // A hand that trembles a little still clicks, and the window stays.
        const QPoint at = presenter->window()->pos();
        QTest::mousePress(presenter->character(), Qt::LeftButton, {}, QPoint(50, 80));
        QTest::mouseMove(presenter->character(), QPoint(53, 78));
        QTest::mouseRelease(presenter->character(), Qt::LeftButton, {}, QPoint(53, 78));
        QCOMPARE(presenter->window()->pos(), at);
        QTest::mouseClick(presenter->bubble(), Qt::LeftButton, {}, presenter->bubble()->rect().center());
        QCOMPARE(taps, 3);
    }

    // Dragged elsewhere, the companion rests there from then on, also after a restart with
    // the same screens, until sent back to the corner; a click still opens the dashboard.
    void aDraggedCompanionStaysWhereItIsPut()
    {
        MemorySettings settings;
        int taps = 0;
        const auto makePinned = [&] {
            std::unique_ptr<CompanionPresenter> presenter(make({112, 161}));
            presenter->rememberPlacesIn(settings);
            presenter->onTap = [&taps] { ++taps; };
            presenter->setPinned(true);
            return presenter;
        };
        std::unique_ptr<CompanionPresenter> presenter = makePinned();
        const QPoint corner = presenter->window()->pos();
        CharacterView *character = presenter->character();
        // The pointer moves on the screen; each event's point is local to the view, which
        // moves with its window.
        const QPoint grab = character->mapToGlobal(QPoint(50, 80));
        const auto local = [&](QPoint global) { return character->mapFromGlobal(global); };
        QTest::mousePress(character, Qt::LeftButton, {}, local(grab));
        QTest::mouseMove(character, local(grab + QPoint(-50, -50)));
        QTest::mouseMove(character, local(grab + QPoint(-100, -100)));
        QTest::mouseRelease(character, Qt::LeftButton, {}, local(grab + QPoint(-100, -100)));
        const QPoint put = corner - QPoint(100, 100);
        QCOMPARE(presenter->window()->pos(), put);
        QCOMPARE(taps, 0);

        presenter = makePinned();
        QCOMPARE(presenter->window()->pos(), put);
        QTest::mouseClick(presenter->character(), Qt::LeftButton, {}, QPoint(50, 80));
        QCOMPARE(taps, 1);

        presenter->returnToCorner();
        QCOMPARE(presenter->window()->pos(), corner);
        presenter = makePinned();
        QCOMPARE(presenter->window()->pos(), corner);
    }

    void placesAreKeptForEachArrangementOfScreens()
    {
        MemorySettings settings;
        CompanionPlaces places(settings);
        const QString laptop = CompanionPlaces::arrangementOf({QRect(0, 0, 1920, 1080)});
        const QString desk = CompanionPlaces::arrangementOf({QRect(0, 0, 1920, 1080), QRect(-1280, 0, 1280, 800)});
        QCOMPARE(CompanionPlaces::arrangementOf({QRect(-1280, 0, 1280, 800), QRect(0, 0, 1920, 1080)}), desk);
        QVERIFY(desk != laptop);
        QVERIFY(desk != CompanionPlaces::arrangementOf({QRect(0, 0, 1920, 1080), QRect(1280, 0, 1280, 800)}));

        places.remember(desk, QPoint(-1200, 40));
        QCOMPARE(places.recall(desk), QPoint(-1200, 40));
        QCOMPARE(places.recall(laptop), std::nullopt);
        places.remember(desk, std::nullopt);
        QCOMPARE(places.recall(desk), std::nullopt);
        // Edited by hand into something else: the corner.
        for (const QVariant &kept : {QVariant("12"), QVariant("a,b"), QVariant("1,2,3"), QVariant(5), QVariant()}) {
            settings.values.insert("companionPlace/" + laptop, kept);
            QCOMPARE(places.recall(laptop), std::nullopt);
        }
    }

    // A pinned companion stays all day in the screen corner: only the character and the
    // bubble may take clicks there, not the transparent rest of the window.
    void coversOnlyTheCharacterAndTheBubble()
    {
        std::unique_ptr<CompanionPresenter> presenter(make({112, 161}));
        presenter->setPinned(true);
        presenter->show(CompanionEvent::reminderDue(QStringLiteral("はい")));
        const QRect figure = presenter->character()->geometry();
        const QRect bubble = presenter->bubble()->geometry();
        QVERIFY(bubble.width() < 240);
        QCOMPARE(presenter->window()->mask(), QRegion(figure) + bubble);
        m_time.advance(6s);
        QVERIFY(!presenter->bubble()->isVisible());
        QCOMPARE(presenter->window()->mask(), QRegion(figure));
    }

    void theWindowFloatsWithoutTakingFocus()
    {
        std::unique_ptr<CompanionPresenter> presenter(make({112, 161}));
        const Qt::WindowFlags flags = presenter->window()->windowFlags();
        for (Qt::WindowType flag : {Qt::Tool, Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint,
                 Qt::WindowDoesNotAcceptFocus, Qt::NoDropShadowWindowHint})
            QVERIFY(flags.testFlag(flag));
        QVERIFY(presenter->window()->testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(presenter->window()->testAttribute(Qt::WA_ShowWithoutActivating));
        presenter->setPinned(true);
        QVERIFY(!presenter->window()->isActiveWindow());
    }
};

QTEST_MAIN(TestPresenterWindow)
#include "test_presenter_window.moc"
