/*
 * Sizes the button from its content: the text's advance plus the icon width, with a spacing only
 * when both are present, and padding on each side. The height stays the style's.
 */
#include "widgets/push_button.h"

namespace zaz {

namespace {

// Between an icon and the text beside it.
constexpr int iconSpacing = 4;

} // namespace

PushButton::PushButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
}

QSize PushButton::sizeHint() const
{
    int content = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text());
    if (!icon().isNull())
        content += iconSize().width() + (text().isEmpty() ? 0 : iconSpacing);
    return {content + 2 * horizontalPadding, QPushButton::sizeHint().height()};
}

QSize PushButton::minimumSizeHint() const
{
    return sizeHint();
}

} // namespace zaz
