#include "companion/character_view.h"
#include "companion/companion_presenter.h"
#include "tests/support/fake_desktop_window.h"
#include "tests/support/manual_time.h"
#include "widgets/speech_bubble.h"

#include <QBitmap>
#include <QImage>
#include <QTest>

using namespace std::chrono_literals;
using namespace zaz;

namespace {

// What a widget paints, as a region of its window: every pixel at least half opaque (the
// soft edges of the bubble's outline are cut there).
QRegion paintedPixels(QWidget *widget)
{
    QImage picture(widget->size(), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    widget->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    QRegion painted;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) >= 128)
                painted += QRect(widget->x() + x, widget->y() + y, 1, 1);
    return painted;
}

// Regions compare as sets of pixels (the same pixels can be split into rectangles differently).
bool samePixels(const QRegion &a, const QRegion &b)
{
    return a.xored(b).isEmpty();
}

} // namespace

// The companion window on a display whose transparent pixels would show black (an X server
// without a compositing manager): it is cut to the pixels it paints instead.
class TestShapedWindow : public QObject {
    Q_OBJECT
private:
    ManualTime m_time{QDateTime(QDate(2026, 3, 5), QTime(10, 0))};
    zaz::FakeDesktopWindow *m_desktop = nullptr;

    std::unique_ptr<CompanionPresenter> make(bool translucent)
    {
        auto desktop = std::make_unique<zaz::FakeDesktopWindow>(translucent);
        m_desktop = desktop.get();
        return std::make_unique<CompanionPresenter>(
            QSize(112, 161), PresenterModel::Environment{m_time, {}}, std::move(desktop));
    }

private slots:
    void theShapeFollowsTheFrameAndTheBubble()
    {
        const auto presenter = make(false);
        presenter->setPinned(true);
        presenter->show(CompanionEvent::reminderDue(QStringLiteral("はい")));
        QVERIFY(presenter->bubble()->isVisible());
        const QRegion figure = paintedPixels(presenter->character());
        const QRegion bubble = paintedPixels(presenter->bubble());
        QVERIFY(!figure.isEmpty());
        // Cut to the painted pixels, not the rectangles: the corners around the head and
        // the bubble's rounded corners stay out.
        QVERIFY(figure != QRegion(presenter->character()->geometry()));
        QVERIFY(!bubble.contains(presenter->bubble()->geometry().topLeft()));
        QVERIFY(samePixels(presenter->window()->mask(), figure + bubble));

        // The bubble goes after its time; by then the animation shows another frame,
        // whose outline comes as it is painted.
        m_time.advance(7s);
        QVERIFY(!presenter->bubble()->isVisible());
        presenter->character()->repaint();
        QVERIFY(samePixels(presenter->window()->mask(), paintedPixels(presenter->character())));
    }

    void aNewFrameBringsItsOwnOutline()
    {
        const auto presenter = make(false);
        presenter->setPinned(true);
        presenter->show(CompanionEvent::focusPaused());
        presenter->dismiss();
        const QRegion sleepy = paintedPixels(presenter->character());
        QVERIFY(samePixels(presenter->window()->mask(), sleepy));
        // The outline changes as the new frame is about to be painted.
        presenter->show(CompanionEvent::focusFinished());
        presenter->dismiss();
        const QRegion snack = paintedPixels(presenter->character());
        QVERIFY(snack != sleepy);
        QVERIFY(samePixels(presenter->window()->mask(), snack));
    }

    // A compositing manager may start or stop while the program runs: each show asks again.
    void eachShowAsksWhetherTranslucencyWorks()
    {
        const auto presenter = make(true);
        presenter->setPinned(true);
        QCOMPARE(m_desktop->preparedCount(), 1);
        QCOMPARE(presenter->window()->mask(), QRegion(presenter->character()->geometry()));
        presenter->setPinned(false);
        m_time.advance(1s);
        QVERIFY(!presenter->window()->isVisible());

        m_desktop->setTranslucent(false);
        presenter->setPinned(true);
        QCOMPARE(m_desktop->preparedCount(), 2);
        QVERIFY(samePixels(presenter->window()->mask(), paintedPixels(presenter->character())));
    }
};

QTEST_MAIN(TestShapedWindow)
#include "test_shaped_window.moc"
