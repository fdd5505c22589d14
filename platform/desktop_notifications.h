#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace zaz {

// The desktop's notifications: short messages it shows apart from any window, with
// buttons (actions) the user may press. The caller names each notification with a tag of
// its own choosing. Nothing waits for the desktop: where it has no notification service,
// or one that does not answer, nothing shows and nothing is reported.
class DesktopNotifications {
public:
    struct Action {
        QString key;
        QString label;
    };
    struct Notification {
        QString summary;
        // Plain text, shown as it stands.
        QString body;
        // A button each; the key `defaultAction` stands for a click on the notification.
        QList<Action> actions;
        // Whether it stays until the user acts on it, instead of for the desktop's usual time.
        bool stays = false;
    };
    static inline const QString defaultAction = QStringLiteral("default");

    virtual ~DesktopNotifications() = default;

    // Shows `notification` under `tag`, in place of the one shown under it before.
    virtual void show(const QString &tag, const Notification &notification) = 0;
    // Takes the notification under `tag` away; nothing when none shows.
    virtual void close(const QString &tag) = 0;

    // The user pressed action `key` of the notification under `tag`.
    std::function<void(const QString &tag, const QString &key)> onAction;
    // The notification under `tag` went away by itself: `byUser` when the user dismissed
    // it, otherwise it expired. Not called for close().
    std::function<void(const QString &tag, bool byUser)> onClosed;
};

} // namespace zaz
