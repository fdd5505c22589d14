#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace zaz {

// Tells the user that their data cannot be saved: the alert "データを保存できません" with
// the store's message. A message is shown unless it is the one shown last, so the same
// failure reported again says nothing new.
class StorageAlert {
public:
    using Show = std::function<void(const QString &message)>;

    explicit StorageAlert(Show show);

    void report(const QString &message);

private:
    Show m_show;
    std::optional<QString> m_lastShown;
};

// The alert as a dialog in front of every other window, with one OK button. Returns at
// once: the program goes on while it is open.
void showStorageAlert(const QString &message);

} // namespace zaz
