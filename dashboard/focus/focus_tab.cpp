/*
 * Connects a FocusCountdown to whichever FocusPanel the current window holds. The tab is the
 * countdown's View, so the countdown's display calls land here and reach the panel only while one
 * is built. The panel's preset, toggle and reset controls call back into the countdown. build must
 * come before tabChain and focusEntry, which use the panel without checking it; after release,
 * display calls are dropped while the countdown runs on.
 */
#include "dashboard/focus/focus_tab.h"

#include "dashboard/focus/focus_panel.h"
#include "dashboard/focus/focus_settings.h"
#include "dashboard/segmented_control.h"
#include "platform/event_sound.h"
#include "platform/settings_store.h"

#include <QPushButton>

namespace zaz {

FocusTab::FocusTab(Window window, SettingsStore &settings, EventSound *sound, std::function<void()> beep, double scale,
    TimeSource &time)
    : m_window(std::move(window)), m_settings(settings), m_sound(sound), m_beep(std::move(beep))
{
    // The View base is private, so only code inside the class can convert this object to it; the
    // countdown is handed that view.
    FocusCountdown::View &view = *this;
    m_countdown = std::make_unique<FocusCountdown>(view, scale, time);
}

FocusTab::~FocusTab() = default;

FocusPanel *FocusTab::build(QWidget *parent)
{
    m_panel = new FocusPanel(parent);
    connect(
        m_panel->preset(), &SegmentedControl::selected, this, [this](int index) { m_countdown->changePreset(index); });
    connect(m_panel->toggleButton(), &QPushButton::clicked, this, [this] { m_countdown->toggle(); });
    connect(m_panel->resetButton(), &QPushButton::clicked, this, [this] { m_countdown->reset(); });
    // The new panel starts from the countdown's current preset, state and title rather than its
    // own defaults, since the countdown outlives any one window.
    m_panel->preset()->setSelectedIndex(m_countdown->presetIndex());
    if (m_countdown->state() == FocusCountdown::State::finished)
        m_panel->showFinished();
    else
        m_panel->showRemaining(m_countdown->seconds());
    m_panel->toggleButton()->setText(m_countdown->buttonTitle());
    return m_panel;
}

QList<QWidget *> FocusTab::tabChain() const
{
    QList<QWidget *> chain;
    // Every segment of the preset in its own order, then the two buttons.
    for (int index = 0; index < m_panel->preset()->count(); ++index)
        chain << m_panel->preset()->segment(index);
    chain << m_panel->toggleButton() << m_panel->resetButton();
    return chain;
}

void FocusTab::focusEntry()
{
    m_panel->toggleButton()->setFocus();
}

void FocusTab::showRemaining(qint64 seconds)
{
    // Null between release and the next build; the countdown's updates in that gap are simply not
    // shown.
    if (m_panel)
        m_panel->showRemaining(seconds);
}

void FocusTab::showFinished()
{
    if (m_panel)
        m_panel->showFinished();
}

void FocusTab::setButtonTitle(const QString &title)
{
    if (m_panel)
        m_panel->toggleButton()->setText(title);
}

void FocusTab::playEndSound()
{
    // Read at each end, so a change in the settings applies to the next one.
    if (!m_settings.readBool(focusEndSoundKey, true))
        return;
    // The theme's sound where there is one; the bell, which many desktops mute, otherwise.
    if (!m_sound || !m_sound->play(QStringLiteral("complete")))
        m_beep();
}

} // namespace zaz
