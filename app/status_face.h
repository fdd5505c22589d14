#pragma once

#include "companion/companion_event.h"

#include <QImage>
#include <QList>
#include <QString>

#include <optional>

namespace zaz {

class StatusItem;

// The mascot's face in the status item and the focus countdown beside it.

// The pictures of face `name` found in `folder`: "face-<name>.png" (18 px) and
// "face-<name>@2x.png" (36 px), in that order; those that do not load are left out.
QList<QImage> statusFaceImages(const QString &folder, const QString &name);
// Sparkles in the accent colour at 18 and 36 px: the picture when no face loads.
QList<QImage> sparklesSymbol();
// Shows face `name` from the resources' assets/menubar (the sparkles when none of its
// pictures load) and the tooltip "zaz". Without a status item nothing is shown.
void setStatusFace(StatusItem *item, const QString &name);
// The face a focus event leaves in the status item; none for the events that keep it.
std::optional<QString> statusFaceAfter(const CompanionEvent &event);

// Seconds left as " mm:ss" (a leading space; minutes are not folded into hours).
QString countdownText(int seconds);
// Shows the seconds left beside the face, or removes the countdown when there are none.
void showCountdown(StatusItem *item, std::optional<int> seconds);

} // namespace zaz
