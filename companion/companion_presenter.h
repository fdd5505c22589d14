#pragma once

#include "companion/companion_places.h"
#include "companion/full_screen_wait.h"
#include "companion/presenter_model.h"
#include "companion/window_slide.h"
#include "platform/desktop_window_factory.h"

#include <QHash>
#include <QObject>
#include <QRegion>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace zaz {

class CharacterView;
class SpeechBubble;

// The floating companion: a frameless, translucent window at the bottom right of the
// screen, or wherever the user drags it, that never takes focus, with the character and a
// speech bubble above it. It slides in from the nearest screen edge to show an event, and
// slides out again when the event's time is up, unless pinned. Decisions are the model's;
// this class draws and moves.
class CompanionPresenter : public QObject, private PresenterView {
    Q_OBJECT
public:
    // The screen frame comes from `desktop` unless the environment gives one.
    CompanionPresenter(QSize characterSize, PresenterModel::Environment environment,
        std::unique_ptr<DesktopWindow> desktop = createDesktopWindow());
    ~CompanionPresenter() override;

    // Shows the event now, or once no full-screen window is in front (see waitOutFullScreen).
    void show(const CompanionEvent &event);
    void dismiss() { m_model.dismiss(); }
    void setPinned(bool pinned) { m_model.setPinned(pinned); }
    void resize(QSize characterSize) { m_model.resize(characterSize); }
    bool pinned() const { return m_model.pinned(); }
    // Only the flag, without showing or hiding anything.
    void setPinnedFlag(bool pinned) { m_model.setPinnedFlag(pinned); }

    // From now on the place the user drags the companion to is kept in `settings`, one for
    // each arrangement of screens, and the one kept for the screens of now is used.
    void rememberPlacesIn(SettingsStore &settings);
    // Back to the bottom-right corner of the primary screen, for this arrangement of screens.
    void returnToCorner();
    // See PresenterModel::setPutAway.
    void setPutAway(bool putAway) { m_model.setPutAway(putAway); }

    // From now on the companion keeps out of the full-screen windows `frontmost` reports.
    void waitOutFullScreen(FrontmostApplication &frontmost);

    // Called when the user clicks the character or the bubble.
    std::function<void()> onTap;
    // Called with the pointer's place on the screen when the user asks for a context
    // menu (a right click) on the character or the bubble.
    std::function<void(QPoint at)> onMenu;

    const PresenterModel &model() const { return m_model; }
    QWidget *window() const { return m_window.get(); }
    CharacterView *character() const { return m_character; }
    SpeechBubble *bubble() const { return m_bubble; }

private:
    // PresenterView
    QString currentMotion() const override;
    void playMotion(const QString &motion) override;
    void stopMotion() override;
    void setBubbleText(const QString &text, qsizetype keptEnd) override;
    void setBubbleVisible(bool visible) override;
    void resizeContent(QSize characterSize) override;
    void placeAt(QPoint origin) override;
    void slideTo(QPoint origin, Slide slide) override;
    void orderFront() override;
    void orderOut() override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void layoutBubble();
    void tap();
    void watchScreens();
    void screensChanged();
    void dropped();
    static QString screenArrangement();
    void updateShape();
    QRegion characterShape();

    TimeSource &m_time;
    std::unique_ptr<DesktopWindow> m_desktop;
    std::unique_ptr<QWidget> m_window;
    SpeechBubble *m_bubble;
    CharacterView *m_character;
    WindowSlide m_slide;
    Slide m_slideKind = Slide::in;
    // Without a compositing manager the window is cut to its painted pixels instead of
    // being translucent; the character's outline is kept per frame image.
    bool m_shaped = false;
    QHash<qint64, QRegion> m_frameShapes;
    QRegion m_bubbleShape;
    qint64 m_shapedFrame = 0;
    PresenterModel m_model;
    std::unique_ptr<FullScreenWait> m_fullScreenWait;
    std::optional<CompanionPlaces> m_places;
};

} // namespace zaz
