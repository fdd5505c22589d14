#pragma once

#include "companion/companion_event.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zaz {

class StatusItem;

// The mascot's face in the status item and the focus countdown with it.

// The pixel sizes the status picture is offered at: what panels ask for (16, 22, 24, 32
// and 48 px) and twice that, so no panel has to scale it.
QList<int> statusPictureSizes();
// Face `name` from `folder` at every status picture size: drawn from "face-<name>.png"
// (18 px), or from "face-<name>@2x.png" when only that one loads; none when neither does.
QList<QImage> statusFaceImages(const QString &folder, const QString &name);
// Sparkles in the accent colour at every status picture size: the picture when no face loads.
QList<QImage> sparklesSymbol();
// `pictures` with a ring at their edge: the accent colour over the part `fractionLeft`
// (0 to 1, clockwise from the top), a faint track over the rest.
QList<QImage> withTimeRing(QList<QImage> pictures, double fractionLeft);
// The face a focus event leaves in the status item; none for the events that keep it.
std::optional<QString> statusFaceAfter(const CompanionEvent &event);

// `pictures` with a dot at their top right in the accent colour: something waits to be seen.
QList<QImage> withAttentionDot(QList<QImage> pictures);

// Seconds left as " mm:ss" (a leading space; minutes are not folded into hours).
QString countdownText(qint64 seconds);

// What the status item shows: the face, and while a countdown runs the time left, as the
// label beside the face and in the tooltip (titled "zaz"). Where the panel is not known
// to draw the label (see StatusItem::showsLabel) a ring of the whole minutes left also
// goes round the face, so the picture changes at most once a minute. While reminders
// wait to be seen the item asks for attention with the face and a dot, and their titles
// are in the tooltip.
class StatusFace {
public:
    // Without an item nothing is shown.
    explicit StatusFace(StatusItem *item);
    ~StatusFace();
    StatusFace(const StatusFace &) = delete;
    StatusFace &operator=(const StatusFace &) = delete;

    // Face `name` from the resources' assets/menubar (the sparkles when it does not load).
    void showFace(const QString &name);
    // The seconds left of a countdown `length` seconds long; none when no countdown runs.
    void showRemaining(std::optional<qint64> seconds, qint64 length);
    // The titles of the announced reminders not seen yet, oldest first; none ends the
    // request for attention.
    void showUnseenReminders(const QStringList &titles);

private:
    void update();
    QString toolTipText() const;

    StatusItem *m_item;
    QString m_face = QStringLiteral("default");
    std::optional<qint64> m_seconds;
    qint64 m_length = 0;
    QStringList m_unseen;
    // What the picture was last drawn for: the face and the ring's minutes, if any.
    std::optional<std::pair<QString, std::optional<std::pair<qint64, qint64>>>> m_drawn;
};

} // namespace zaz
