#include "dashboard/memo/memo_panel.h"

#include "widgets/push_button.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace zaz {

MemoPanel::MemoPanel(QWidget *parent)
    : QWidget(parent), m_editor(new QPlainTextEdit(this)), m_share(new PushButton(QStringLiteral("共有"), this))
{
    QFont text = m_editor->font();
    text.setPixelSize(15);
    m_editor->setFont(text);
    // Plain text only: pasted rich text arrives as its text. Undo is on by default.
    m_editor->document()->setDocumentMargin(10);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The frame around the tab shows through: the editor has no background of its own.
    QPalette colours = m_editor->palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    m_editor->setPalette(colours);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setMinimumHeight(135);
    // Tab moves on to the share button instead of typing a tab into the memo.
    m_editor->setTabChangesFocus(true);

    m_share->setAutoDefault(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_editor, 1);
    column->addWidget(m_share, 0, Qt::AlignLeft);
}

QString MemoPanel::text() const
{
    // The raw text separates paragraphs with U+2029, the one character that stands for
    // a line break of the plain text.
    return m_editor->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

} // namespace zaz
