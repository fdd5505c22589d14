#pragma once

#include <QString>

namespace zaz {

// Texts that name things of the desktop the program runs on. macOS has the Reminders
// application, a system setting for access to it and Dirivo's Option-Space; elsewhere the
// reminders live in a store the program names, the way back after a refusal is the
// connect button, and Dirivo has no key of its own that can be promised.
namespace desktop_texts {

#ifdef Q_OS_MACOS
inline constexpr bool isMacOS = true;
#else
inline constexpr bool isMacOS = false;
#endif

// The status menu's entry that hands the current application to Dirivo.
inline QString shortcutsEntry()
{
    return isMacOS ? QStringLiteral("今のアプリのショートカット  ⌥Space")
                   : QStringLiteral("今のアプリのショートカット");
}

// The button over the room that does the same: its glyph and tooltip. A keyboard means
// shortcuts where the command key does not.
inline QString shortcutsGlyph()
{
    return isMacOS ? QStringLiteral("⌘") : QStringLiteral("⌨");
}
inline QString shortcutsTooltip()
{
    return isMacOS ? QStringLiteral("Dirivo（⌥Space）") : QStringLiteral("Dirivo");
}

// The to-do tab's status line about the store named `store`: before the first look,
// connected, and not yet connected. A folder on this computer is not synced by anyone
// the program knows of, so it is only "in use".
inline QString remindersConnecting(const QString &store)
{
    return isMacOS ? QStringLiteral("Appleの「リマインダー」と連携します") : store + QStringLiteral("と連携します");
}
inline QString remindersConnected(const QString &store)
{
    return isMacOS ? QStringLiteral("Appleの「リマインダー」と同期中") : store + QStringLiteral("を使用中");
}
inline QString remindersNotConnected(const QString &store)
{
    return isMacOS ? QStringLiteral("Appleの「リマインダー」をそのまま使います")
                   : store + QStringLiteral("をそのまま使います");
}

// After the user said no: the status line, and what the room says.
inline QString remindersRefused()
{
    return isMacOS ? QStringLiteral("システム設定でリマインダーへのアクセスを許可してください")
                   : QStringLiteral("許可されていません。「もう一度確認」から許可できます");
}
inline QString roomRemindersRefused()
{
    return isMacOS ? QStringLiteral("設定から許可すると、ここで使えるよ。")
                   : QStringLiteral("「もう一度確認」で許可すると、ここで使えるよ。");
}

} // namespace desktop_texts

} // namespace zaz
