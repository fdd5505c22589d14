#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace zaz {

// The memo tab's controls: a plain-text editor filling the tab, and the share button
// below it.
class MemoPanel : public QWidget {
    Q_OBJECT
public:
    explicit MemoPanel(QWidget *parent = nullptr);

    QPlainTextEdit *editor() const { return m_editor; }
    // The editor's text as typed: unlike toPlainText(), no-break spaces and line
    // separators stay as they are.
    QString text() const;
    QPushButton *shareButton() const { return m_share; }

private:
    QPlainTextEdit *m_editor;
    QPushButton *m_share;
};

} // namespace zaz
