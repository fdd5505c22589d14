#pragma once

#include "base/time_source.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace zaz {

class Model;

// Keeps the memo, the first note of the stored data, in step with its editor: saved a
// moment after the user stops typing, or at once when asked. Notes after the first are
// never shown or changed; every save carries them along.
class MemoSaver {
public:
    static constexpr std::chrono::milliseconds debounce{450};

    // `currentText` reads the editor's whole text when a save happens.
    MemoSaver(Model &model, std::function<QString()> currentText, TimeSource &time);

    // The memo as stored: the first note's text, or empty when there is none.
    QString storedText() const;
    // The editor now shows the stored memo. An editor may not hold every character of it
    // as it is (a plain-text document turns a carriage return into a line break), so
    // while the editor's text is still what it showed then, the stored text is kept.
    void shownInEditor();
    // The editor changed: saves once, 0.45 s after the last change of a burst.
    void edited();
    // Saves the editor's text now and drops a pending save; an unchanged text writes
    // nothing. While the store refuses to write, the text stays in memory.
    void save();
    // Drops a pending save.
    void cancel();
    bool savePending() const { return m_timer->isActive(); }

private:
    Model &m_model;
    std::function<QString()> m_currentText;
    TimeSource &m_time;
    std::unique_ptr<Timer> m_timer;
    QString m_shownText;
};

} // namespace zaz
