#pragma once

#include <QFontMetrics>
#include <QLabel>

namespace zaz::testing {

// What keeps a person from seeing the label's whole text, wrapped at its width: a hidden
// label, lines that do not fit its height, or a label that reaches outside its window.
// Empty when the whole text shows.
inline QString hiddenText(const QLabel *label)
{
    const QRect area = label->contentsRect();
    const QRect needed =
        label->fontMetrics().boundingRect(QRect(0, 0, area.width(), QWIDGETSIZE_MAX), Qt::TextWordWrap, label->text());
    const QWidget *window = label->window();
    const QRect inWindow(label->mapTo(window, QPoint()), label->size());
    if (!label->isVisible())
        return QStringLiteral("hidden");
    if (needed.width() > area.width() || needed.height() > area.height())
        return QStringLiteral("needs %1×%2, has %3×%4")
            .arg(needed.width())
            .arg(needed.height())
            .arg(area.width())
            .arg(area.height());
    if (!window->rect().contains(inWindow))
        return QStringLiteral("at %1,%2 %3×%4 outside the window's %5×%6")
            .arg(inWindow.x())
            .arg(inWindow.y())
            .arg(inWindow.width())
            .arg(inWindow.height())
            .arg(window->width())
            .arg(window->height());
    return {};
}

} // namespace zaz::testing
