/*
 * Lays out the focus tab in one column: the large time display, the preset selector, and a row
 * holding the toggle and reset buttons. showRemaining and showFinished both go through showText,
 * which sets the label's text colour and its text together, so the colour always matches what was
 * shown last.
 */
#include "dashboard/focus/focus_panel.h"

#include "base/accent.h"
#include "dashboard/focus/focus_settings.h"
#include "dashboard/segmented_control.h"
#include "widgets/push_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zaz {

namespace {

// Both of the panel's buttons are made here, so they answer the keyboard alike.
QPushButton *makeReturnButton(const QString &title, QWidget *parent)
{
    auto *button = new PushButton(title, parent);
    // Return presses the button with the focus, as Space does.
    button->setAutoDefault(true);
    return button;
}

} // namespace

FocusPanel::FocusPanel(QWidget *parent)
    : QWidget(parent),
      m_display(new QLabel(this)),
      m_preset(new SegmentedControl({QStringLiteral("25分"), QStringLiteral("50分")}, this)),
      m_toggle(makeReturnButton(QStringLiteral("開始"), this)),
      m_reset(makeReturnButton(QStringLiteral("リセット"), this))
{
    // The label's own font is copied, so only its size and weight change.
    QFont digits = m_display->font();
    digits.setPixelSize(44);
    digits.setWeight(QFont::DemiBold);
    m_display->setFont(digits);
    m_display->setAlignment(Qt::AlignCenter);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_toggle);
    buttons->addWidget(m_reset);

    auto *column = new QVBoxLayout(this);
    column->setSpacing(14);
    column->setContentsMargins(16, 20, 16, 12);
    column->addWidget(m_display, 0, Qt::AlignHCenter);
    column->addWidget(m_preset, 0, Qt::AlignHCenter);
    column->addLayout(buttons);
    column->setAlignment(buttons, Qt::AlignHCenter);
    column->addStretch();
}

void FocusPanel::showRemaining(qint64 seconds)
{
    // Reads the panel's palette, not the label's, because showFinished left the accent colour in
    // the label's palette.
    showText(focusClockText(seconds), palette().color(QPalette::WindowText));
}

void FocusPanel::showFinished()
{
    showText(QStringLiteral("完了"), accent);
}

void FocusPanel::showText(const QString &text, const QColor &colour)
{
    // A label takes a new colour only through setPalette, so its palette is copied, changed and
    // set back.
    QPalette colours = m_display->palette();
    colours.setColor(QPalette::WindowText, colour);
    m_display->setPalette(colours);
    m_display->setText(text);
}

} // namespace zaz
