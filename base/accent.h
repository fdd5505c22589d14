#pragma once

#include <QColor>
#include <QPalette>

namespace zaz {

// The application's accent colour: the speech bubble's border and the focus display.
inline const QColor accent = QColor::fromRgbF(0.48f, 0.38f, 0.78f, 1.0f);
// Beside the accent, what needs the user's attention: a due that has passed.
inline const QColor accentWarning = QColor::fromRgbF(0.80f, 0.24f, 0.36f, 1.0f);

// `palette` with the accent as the colour of selections and of the entry under the
// pointer in menus, in active and inactive windows alike.
inline QPalette withAccentHighlight(QPalette palette)
{
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, accent);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    return palette;
}

} // namespace zaz
