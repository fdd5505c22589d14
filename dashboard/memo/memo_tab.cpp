#include "dashboard/memo/memo_tab.h"

#include "dashboard/memo/memo_panel.h"
#include "dashboard/memo/memo_saver.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>

namespace zaz {

MemoTab::MemoTab(Model &model, TimeSource &time, MemoShareMenu::Actions share, std::function<void()> beep)
    : m_share(std::move(share)), m_beep(std::move(beep))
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
    editor->setPlainText(m_saver->storedText());
    m_saver->shownInEditor();
    connect(editor, &QPlainTextEdit::textChanged, this, [this] { m_saver->edited(); });
    m_shareMenu = new MemoShareMenu(m_share, m_panel->shareButton());
    m_panel->shareButton()->setToolTip(MemoShareMenu::offerText());
    connect(m_panel->shareButton(), &QPushButton::clicked, this, &MemoTab::share);
    return m_panel;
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
