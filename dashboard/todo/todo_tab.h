#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace zaz {

class DueChooser;
class TodoList;

// The to-do tab's content: the status line with the connect button, the entry for a new
// reminder, one row per open reminder, and the complete and open buttons. It shows what
// `list` holds and passes the user's actions on to it.
class TodoTab : public QWidget {
    Q_OBJECT

public:
    explicit TodoTab(TodoList &list, QWidget *parent = nullptr);

    // A reminder's row text: one line, however many lines or control characters the
    // title holds.
    static QString rowText(const QString &title);

    QLineEdit *todoField() const { return m_todoField; }
    QListWidget *todoTable() const { return m_todoTable; }
    QLabel *reminderStatus() const { return m_reminderStatus; }
    QPushButton *reminderConnect() const { return m_reminderConnect; }
    QToolButton *reminderAdd() const { return m_reminderAdd; }
    DueChooser *dueChooser() const { return m_dueChooser; }
    // What the list says in place of rows when it has none.
    QLabel *emptyNote() const { return m_emptyNote; }
    // The bar under the list that offers to take back the last completion.
    QWidget *undoBar() const { return m_undoBar; }
    QPushButton *undoButton() const { return m_undoButton; }
    // The due shown in `row`, in words; empty for an undated reminder.
    QString dueText(int row) const;
    // Whether `row` shows its due as past.
    bool showsOverdue(int row) const;
    QPushButton *reminderDone() const { return m_reminderDone; }
    QPushButton *openButton() const { return m_openButton; }
    // The tab's controls in the order Tab moves through them.
    QList<QWidget *> tabChain() const;
    // Gives the keyboard to the entry or, until the store is connected, its button.
    void focusEntry();
    // The dashboard was presented again on this tab, already shown: no show event comes to
    // read the store again on.
    void presentedAgain();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void showState();
    void added(const QString &title);
    void addTyped();
    void completeSelected();

    TodoList &m_list;
    QLineEdit *m_todoField;
    QToolButton *m_reminderAdd;
    DueChooser *m_dueChooser;
    QListWidget *m_todoTable;
    QPushButton *m_reminderDone;
    QPushButton *m_openButton;
    QPushButton *m_reminderConnect;
    QLabel *m_reminderStatus;
    QLabel *m_emptyNote;
    QWidget *m_undoBar;
    QLabel *m_undoText;
    QPushButton *m_undoButton;
};

} // namespace zaz
