/*
 * Builds the status item's menu once, in the constructor, and forwards each entry to its callback
 * in Actions, doing nothing for unset ones. Pinning and sizing are handled here instead: each
 * updates the companion, the setting and the check marks together. showFocusState and showPutAway
 * later relabel the focus entry or swap which put-away entry is visible. Each size entry carries
 * its setting value as data, and changeCharacterSize reads that value back to learn which size was
 * picked.
 */
#include "app/status_menu.h"

#include "app/companion_settings.h"
#include "base/desktop_texts.h"
#include "companion/character_size.h"
#include "companion/companion_presenter.h"

#include <QAction>
#include <QActionGroup>

#include <algorithm>

namespace zaz {

namespace {

// The size submenu's entries in order: title and the setting's value.
const std::pair<const char *, const char *> sizeEntries[] = {
    {"小", "small"},
    {"標準", "standard"},
    {"大", "large"},
};

// True only for the setting values listed in sizeEntries, so an empty name is rejected.
bool isSizeName(const QString &name)
{
    return std::any_of(std::begin(sizeEntries), std::end(sizeEntries),
        [&](const auto &entry) { return name == QLatin1String(entry.second); });
}

QAction *addEntry(QMenu &menu, const QString &title, const std::function<void()> &action)
{
    QAction *entry = menu.addAction(title);
    // The lambda holds its own copy of the callback and checks it before the call, so an unset
    // field of Actions gives an entry that does nothing. The menu is the connection's context, so
    // the connection ends with the menu.
    QObject::connect(entry, &QAction::triggered, &menu, [action] {
        if (action)
            action();
    });
    return entry;
}

} // namespace

StatusMenu::StatusMenu(Actions actions, CompanionPresenter &companion, SettingsStore &settings)
    : m_companion(companion), m_settings(settings)
{
    addEntry(m_menu, QStringLiteral("zazを開く"), actions.openDashboard);
    addEntry(m_menu, QStringLiteral("メモ"), actions.openMemo);
    addEntry(m_menu, QStringLiteral("ToDo"), actions.openTodo);
    addEntry(m_menu, QStringLiteral("集中タイマー"), actions.openFocus);
    // Created without text, because showFocusState on the next line gives it its first label,
    // "集中を始める".
    m_focusItem = addEntry(m_menu, QString(), actions.toggleFocus);
    showFocusState(FocusCountdown::State::ready);
    m_menu.addSeparator();
    addEntry(m_menu, desktop_texts::shortcutsEntry(), actions.showDirivo);
    m_menu.addSeparator();
    addEntry(m_menu, QStringLiteral("zazを呼ぶ"), actions.summon);
    m_pinnedItem = addEntry(m_menu, QStringLiteral("zazをずっと表示"), [this] { togglePinned(); });
    m_pinnedItem->setCheckable(true);
    // The check mark starts from the stored setting, false when the setting is absent, not from
    // the companion's current state.
    m_pinnedItem->setChecked(m_settings.readBool(companionPinnedKey, false));

    QMenu *sizes = m_menu.addMenu(QStringLiteral("zazの大きさ"));
    const auto saved = characterSizeNamed(m_settings.readString(characterSizeKey));
    // One size at a time: the entries are drawn as radio items.
    auto *sizeGroup = new QActionGroup(sizes);
    sizeGroup->setExclusive(true);
    for (const auto &[title, name] : sizeEntries) {
        QAction *entry = sizes->addAction(QString::fromUtf8(title));
        entry->setData(QString::fromLatin1(name));
        entry->setCheckable(true);
        entry->setActionGroup(sizeGroup);
        // Both sides go through characterSizeNamed, so the entry checked is the one naming the
        // same size as the stored text.
        entry->setChecked(characterSizeNamed(QString::fromLatin1(name)) == saved);
        // The entry is captured so that changeCharacterSize can read the setting value stored in
        // its data.
        QObject::connect(entry, &QAction::triggered, sizes, [this, entry] { changeCharacterSize(entry); });
    }
    addEntry(m_menu, QStringLiteral("右下に戻す"), [this] { m_companion.returnToCorner(); });

    QMenu *putAway = m_menu.addMenu(QStringLiteral("しばらく隠す"));
    m_putAwayItem = putAway->menuAction();
    // Each span's entry copies the callback and checks it, like addEntry, but passes its own Span.
    addEntry(*putAway, QStringLiteral("1時間"), [action = actions.putAway] {
        if (action)
            action(PutAway::Span::anHour);
    });
    addEntry(*putAway, QStringLiteral("今日はもう出てこない"), [action = actions.putAway] {
        if (action)
            action(PutAway::Span::restOfTheDay);
    });
    m_comeBackItem = addEntry(m_menu, QStringLiteral("もう一度出てくる"), actions.comeBack);
    // The menu starts out offering to put the companion away, with the come-back entry hidden.
    showPutAway(false);
    m_menu.addSeparator();
    addEntry(m_menu, QStringLiteral("設定…"), actions.openSettings);
    m_menu.addSeparator();
    // No shortcut shown: Ctrl+Q works in the dashboard, whose own menu has it, not here.
    m_quitItem = addEntry(m_menu, QStringLiteral("終了"), actions.quit);
}

void StatusMenu::showFocusState(FocusCountdown::State state)
{
    m_focusItem->setText(state == FocusCountdown::State::running ? QStringLiteral("一時停止")
            : state == FocusCountdown::State::paused             ? QStringLiteral("再開")
                                                                 : QStringLiteral("集中を始める"));
}

void StatusMenu::showPutAway(bool putAway)
{
    m_putAwayItem->setVisible(!putAway);
    m_comeBackItem->setVisible(putAway);
}

void StatusMenu::togglePinned()
{
    // The new state is taken from the companion rather than from the check mark, so the toggle
    // follows what is actually shown.
    const bool pinned = !m_companion.pinned();
    m_companion.setPinned(pinned);
    m_settings.setValue(companionPinnedKey, pinned);
    m_pinnedItem->setChecked(pinned);
}

void StatusMenu::changeCharacterSize(const QAction *sender)
{
    const QVariant data = sender->data();
    // Data that is not text becomes an empty name, which isSizeName then rejects.
    const QString name = data.typeId() == QMetaType::QString ? data.toString() : QString();
    if (!isSizeName(name))
        return;
    m_settings.setValue(characterSizeKey, name);
    m_companion.resize(pointSize(characterSizeNamed(name)));
    // The sender may sit in several menus. In each of them, only entries whose data equals the
    // chosen name stay checked, and all others are unchecked.
    for (QObject *container : sender->associatedObjects())
        if (auto *menu = qobject_cast<QMenu *>(container))
            for (QAction *entry : menu->actions()) {
                const QVariant value = entry->data();
                entry->setChecked(value.typeId() == QMetaType::QString && value.toString() == name);
            }
}

} // namespace zaz
