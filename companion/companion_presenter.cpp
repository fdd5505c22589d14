#include "companion/companion_presenter.h"

#include "companion/character_view.h"
#include "companion/companion_layout.h"
#include "companion/pixel_art_fit.h"
#include "widgets/speech_bubble.h"

#include <QBitmap>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTransform>
#include <QWidget>

using namespace std::chrono_literals;

namespace zaz {

namespace {

// The platform's standard ease-out and ease-in curves (cubic Béziers).
QEasingCurve bezier(QPointF c1, QPointF c2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return curve;
}

PresenterModel::Environment withScreens(PresenterModel::Environment environment, DesktopWindow &desktop)
{
    if (!environment.screenFrame)
        environment.screenFrame = [&desktop] { return desktop.screenFrame(); };
    if (!environment.screenAreaAt) {
        environment.screenAreaAt = [&desktop](QPoint point) {
            const QScreen *screen = QGuiApplication::screenAt(point);
            if (!screen)
                return QRect();
            // The desktop's own answer for the primary screen: Qt's may span every monitor.
            return screen == QGuiApplication::primaryScreen() ? desktop.screenFrame() : screen->availableGeometry();
        };
    }
    return environment;
}

// The pixels a widget paints, as a region of its parent: drawn by the widget itself so
// the outline matches its antialiasing.
QRegion paintedRegion(QWidget *widget)
{
    QImage picture(widget->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    widget->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return QRegion(QBitmap::fromImage(picture.createAlphaMask())).translated(widget->pos());
}

} // namespace

CompanionPresenter::CompanionPresenter(
    QSize characterSize, PresenterModel::Environment environment, std::unique_ptr<DesktopWindow> desktop)
    : m_time(environment.time),
      m_desktop(std::move(desktop)),
      m_window(std::make_unique<QWidget>(nullptr,
          Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
              Qt::NoDropShadowWindowHint)),
      m_bubble(new SpeechBubble(m_window.get())),
      m_character(new CharacterView(environment.time, m_window.get())),
      m_slide(*m_window, environment.time),
      m_model(*this, characterSize, withScreens(std::move(environment), *m_desktop))
{
    m_window->setAttribute(Qt::WA_TranslucentBackground);
    m_window->setAttribute(Qt::WA_ShowWithoutActivating);
    m_window->setAttribute(Qt::WA_MacAlwaysShowToolWindow);
    m_window->setWindowTitle(QStringLiteral("zaz"));

    // A click opens; a press that moves drags the window somewhere else.
    m_character->onOpen = [this] { tap(); };
    m_character->onDragStarted = [this] {
        m_slide.stop();
        m_model.startDrag();
    };
    m_character->onDragFinished = [this] { dropped(); };
    m_character->installEventFilter(this);
    connect(m_bubble, &SpeechBubble::tapped, this, &CompanionPresenter::tap);
    // The character and the bubble leave a right click to the window.
    m_window->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_window.get(), &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        if (onMenu)
            onMenu(m_window->mapToGlobal(at));
    });
    m_bubble->hide();

    m_slide.onFinished = [this] {
        if (m_slideKind == Slide::out)
            m_model.slideOutFinished();
    };
    resizeContent(characterSize);
    watchScreens();
}

CompanionPresenter::~CompanionPresenter() = default;

void CompanionPresenter::show(const CompanionEvent &event)
{
    if (m_fullScreenWait)
        m_fullScreenWait->show(event);
    else
        m_model.show(event);
}

void CompanionPresenter::waitOutFullScreen(FrontmostApplication &frontmost)
{
    // The one before stops listening first.
    m_fullScreenWait.reset();
    m_fullScreenWait = std::make_unique<FullScreenWait>(frontmost, m_time,
        FullScreenWait::Companion{
            [this](const CompanionEvent &event) { m_model.show(event); },
            [this](bool aside) { m_model.stepAside(aside); },
        });
}

void CompanionPresenter::rememberPlacesIn(SettingsStore &settings)
{
    m_places.emplace(settings);
    m_model.setPlace(m_places->recall(screenArrangement()));
}

void CompanionPresenter::returnToCorner()
{
    m_model.setPlace(std::nullopt);
    if (m_places)
        m_places->remember(screenArrangement(), std::nullopt);
}

void CompanionPresenter::dropped()
{
    const QPoint place = m_model.dropAt(m_window->pos());
    if (m_places)
        m_places->remember(screenArrangement(), place);
}

QString CompanionPresenter::screenArrangement()
{
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens << screen->geometry();
    return CompanionPlaces::arrangementOf(screens);
}

void CompanionPresenter::screensChanged()
{
    // Another arrangement has a place of its own, or none: a screen that is gone takes the
    // place on it along, and the companion goes back to the corner.
    if (m_places)
        m_model.setPlace(m_places->recall(screenArrangement()));
    m_model.screensChanged();
}

void CompanionPresenter::tap()
{
    if (onTap)
        onTap();
}

void CompanionPresenter::watchScreens()
{
    const auto follow = [this](QScreen *screen) {
        connect(screen, &QScreen::availableGeometryChanged, this, [this] { screensChanged(); });
        connect(screen, &QScreen::geometryChanged, this, [this] { screensChanged(); });
    };
    for (QScreen *screen : QGuiApplication::screens())
        follow(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, follow](QScreen *screen) {
        follow(screen);
        screensChanged();
    });
    // Queued: while the signal runs the removed screen is still in the list.
    connect(
        qGuiApp, &QGuiApplication::screenRemoved, this, [this] { screensChanged(); }, Qt::QueuedConnection);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this] { screensChanged(); });
}

QString CompanionPresenter::currentMotion() const
{
    return m_character->currentMotion();
}

void CompanionPresenter::playMotion(const QString &motion)
{
    m_frameShapes.clear();
    m_character->play(motion);
}

void CompanionPresenter::stopMotion()
{
    m_character->stop();
}

void CompanionPresenter::setBubbleText(const QString &text, qsizetype keptEnd)
{
    m_bubble->setText(text, keptEnd);
    layoutBubble();
}

void CompanionPresenter::setBubbleVisible(bool visible)
{
    m_bubble->setVisible(visible);
    updateShape();
}

void CompanionPresenter::layoutBubble()
{
    m_bubble->setGeometry(CompanionLayout::bubbleFrame(m_model.characterSize(), m_bubble->fittedSize()));
    m_bubbleShape = QRegion();
    updateShape();
}

void CompanionPresenter::resizeContent(QSize characterSize)
{
    m_window->setFixedSize(CompanionLayout::contentSize(characterSize));
    m_character->setGeometry(CompanionLayout::characterFrame(characterSize));
    m_frameShapes.clear();
    // The model stores the new size before asking for this.
    layoutBubble();
}

void CompanionPresenter::placeAt(QPoint origin)
{
    m_slide.stop();
    m_window->move(origin);
}

void CompanionPresenter::slideTo(QPoint origin, Slide slide)
{
    m_slideKind = slide;
    const bool in = slide == Slide::in;
    m_slide.start(origin, in ? 350ms : 300ms, in ? bezier({0, 0}, {0.58, 1}) : bezier({0.42, 0}, {1, 1}));
}

void CompanionPresenter::orderFront()
{
    if (!m_window->isVisible()) {
        m_desktop->prepareFloatingWindow(m_window.get());
        // Checked at each show: a compositing manager may have started or stopped.
        m_shaped = !m_desktop->translucencyWorks();
        updateShape();
        m_window->show();
    }
    m_window->raise();
}

void CompanionPresenter::orderOut()
{
    m_window->hide();
}

bool CompanionPresenter::eventFilter(QObject *watched, QEvent *event)
{
    // A new frame is about to be painted: the outline changes first, so that the frame's
    // pixels land inside it rather than being cut and left unpainted.
    if (m_shaped && watched == m_character && event->type() == QEvent::Paint &&
        m_character->flipBook().currentImage().cacheKey() != m_shapedFrame)
        updateShape();
    return QObject::eventFilter(watched, event);
}

QRegion CompanionPresenter::characterShape()
{
    const QImage &frame = m_character->flipBook().currentImage();
    m_shapedFrame = frame.cacheKey();
    const auto known = m_frameShapes.constFind(m_shapedFrame);
    if (known != m_frameShapes.constEnd())
        return *known;
    if (frame.isNull())
        return {};
    // The frame's opaque pixels, placed and scaled as the character view draws them.
    const QRectF target = pixelArtRect(m_character->size(), m_character->devicePixelRatioF(), frame.size());
    const QTransform toWindow = QTransform::fromTranslate(m_character->x() + target.x(), m_character->y() + target.y())
                                    .scale(target.width() / frame.width(), target.height() / frame.height());
    const QRegion shape = toWindow.map(QRegion(QBitmap::fromImage(frame.createAlphaMask())));
    return *m_frameShapes.insert(m_shapedFrame, shape);
}

void CompanionPresenter::updateShape()
{
    // The window covers only what it shows, so the rest of the screen corner keeps its
    // clicks: without a compositing manager the painted pixels (transparent ones would
    // show black), with one the character's and the bubble's rectangles.
    QRegion shape = m_shaped ? characterShape() : QRegion(m_character->geometry());
    if (m_bubble->isVisibleTo(m_window.get())) {
        if (m_shaped && m_bubbleShape.isEmpty())
            m_bubbleShape = paintedRegion(m_bubble);
        shape += m_shaped ? m_bubbleShape : QRegion(m_bubble->geometry());
    }
    if (shape == m_window->mask())
        return;
    // Qt paints only inside the mask it had: what the new outline adds is painted anew.
    const QRegion gained = shape - m_window->mask();
    m_desktop->setShape(m_window.get(), shape);
    if (!gained.isEmpty())
        m_window->update(gained);
}

} // namespace zaz
