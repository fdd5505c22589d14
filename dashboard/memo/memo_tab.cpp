#include "dashboard/memo/memo_tab.h"

#include "dashboard/memo/memo_panel.h"
#include "dashboard/memo/memo_saver.h"
#include "data/model.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace zaz {

namespace {

const QString waitingForKeychain = QStringLiteral("キーチェーンの応答を待っています");

} // namespace

MemoTab::MemoTab(Model &model, TimeSource &time, MemoShareMenu::Actions share, std::function<void()> beep)
    : m_model(model), m_share(std::move(share)), m_beep(std::move(beep))
{
    // Without an editor the memo is what was last saved, or kept when saving failed.
    m_saver = std::make_unique<MemoSaver>(
        model, [this] { return m_panel ? m_panel->text() : m_saver->storedText(); }, time);
    // Quitting (from the menu, or a termination signal) within the pause after typing
    // would lose the last words.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
        if (m_saver->savePending())
            m_saver->save();
    });
}

MemoTab::~MemoTab() = default;

MemoPanel *MemoTab::build(QWidget *parent)
{
    m_panel = new MemoPanel(parent);
    QPlainTextEdit *editor = m_panel->editor();
    showStoredMemo();
    connect(editor, &QPlainTextEdit::textChanged, this, [this] { m_saver->edited(); });
    m_shareMenu = new MemoShareMenu(m_share, m_panel->shareButton());
    m_panel->shareButton()->setToolTip(MemoShareMenu::offerText());
    connect(m_panel->shareButton(), &QPushButton::clicked, this, &MemoTab::share);
    return m_panel;
}

void MemoTab::showStoredMemo()
{
    QPlainTextEdit *editor = m_panel->editor();
    // Until the personal data is loaded there is nothing to show, and what was typed
    // could not be saved without overwriting it: the memo waits, and says for what.
    const bool loaded = m_model.isLoaded();
    editor->setReadOnly(!loaded);
    m_panel->shareButton()->setEnabled(loaded);
    if (!loaded) {
        editor->setPlaceholderText(m_model.waitsForKeychain() ? waitingForKeychain : QString());
        if (!m_waitsForModel)
            connect(&m_model, &Model::loaded, this, [this] {
                if (m_panel)
                    showStoredMemo();
            });
        m_waitsForModel = true;
        return;
    }
    editor->setPlaceholderText(QString());
    const QSignalBlocker quiet(editor);
    editor->setPlainText(m_saver->storedText());
    m_saver->shownInEditor();
}

void MemoTab::save()
{
    m_saver->save();
}

void MemoTab::release()
{
    if (m_saver->savePending())
        m_saver->save();
    m_panel = nullptr;
    m_shareMenu = nullptr;
}

QList<QWidget *> MemoTab::tabChain() const
{
    return {m_panel->editor(), m_panel->shareButton()};
}

void MemoTab::focusEntry()
{
    m_panel->editor()->setFocus();
}

void MemoTab::share()
{
    m_saver->save();
    const QString text = m_panel->text().trimmed();
    if (text.isEmpty()) {
        m_beep();
        return;
    }
    m_shareMenu->setText(text);
    QPushButton *button = m_panel->shareButton();
    m_shareMenu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

} // namespace zaz
