#pragma once

#include "companion/one_shot_timer.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class Model;

namespace zaz {

// Keeps the memo, the first note of the stored data, in step with its editor: saved a
// moment after the user stops typing, or at once when asked. Notes after the first are
// never shown or changed; every save carries them along.
class MemoSaver {
public:
    struct Environment {
        OneShotTimerFactory makeTimer = makeQtOneShotTimer;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    };

    static constexpr std::chrono::milliseconds debounce{450};

    // `currentText` reads the editor's whole text when a save happens.
    MemoSaver(Model &model, std::function<QString()> currentText, Environment environment);

    // The memo as stored: the first note's text, or empty when there is none.
    QString storedText() const;
    // The editor changed: saves once, 0.45 s after the last change of a burst.
    void edited();
    // Saves the editor's text now (even unchanged: then only the date moves) and drops a
    // pending save. While the store refuses to write, the text stays in memory.
    void save();
    // Drops a pending save.
    void cancel();
    bool savePending() const { return m_timer->isActive(); }

private:
    Model &m_model;
    std::function<QString()> m_currentText;
    Environment m_environment;
    std::unique_ptr<OneShotTimer> m_timer;
};

} // namespace zaz
