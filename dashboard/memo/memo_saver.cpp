/*
 * Debounces memo edits through a one-shot timer and writes the editor's text into the first stored
 * note, creating that note when there are none. edited starts the timer; save cancels it and
 * writes at once, skipping text equal to what was last shown or to what is stored.
 */
#include "dashboard/memo/memo_saver.h"

#include "data/model.h"

namespace zaz {

MemoSaver::MemoSaver(Model &model, std::function<QString()> currentText, TimeSource &time)
    : m_model(model), m_currentText(std::move(currentText)), m_time(time), m_timer(time.oneShotTimer())
{
}

QString MemoSaver::storedText() const
{
    const QList<Note> &notes = m_model.stored().notes;
    return notes.isEmpty() ? QString() : notes.first().text;
}

void MemoSaver::shownInEditor()
{
    m_shownText = m_currentText();
}

void MemoSaver::edited()
{
    m_timer->start(debounce, [this] { save(); });
}

void MemoSaver::cancel()
{
    m_timer->cancel();
}

void MemoSaver::save()
{
    m_timer->cancel();
    const QString text = m_currentText();
    // Matching the shown text means the editor still holds what it was given, even where that
    // differs from the stored text.
    if (text == m_shownText || text == storedText())
        return;
    // From here on, a save of this same text is skipped.
    m_shownText = text;
    const DateTime now = DateTime::fromQDateTime(m_time.now());
    // Text and date change together, in one write.
    m_model.update([&](StoredData &data) {
        if (data.notes.isEmpty()) {
            data.notes = {Note(QUuid::createUuid(), text, now)};
            return;
        }
        data.notes.first().text = text;
        data.notes.first().updated = now;
    });
}

} // namespace zaz
