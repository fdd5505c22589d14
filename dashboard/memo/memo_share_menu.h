#pragma once

#include <QMenu>
#include <QString>
#include <QUrl>

#include <functional>

namespace zaz {

// An address that opens a new message in the user's e-mail program with `body` as its
// text: line breaks become CRLF as mail wants them, and every byte outside the unreserved
// characters is percent-encoded, so no text can add headers or end the address early.
QUrl mailtoUrl(const QString &body);

// Where the memo can go on a system without a sharing picker: the clipboard, a text file
// or the e-mail program. Shown under the share button with the text to hand on.
class MemoShareMenu : public QMenu {
    Q_OBJECT
public:
    // The steps that reach outside the program; tests give their own.
    struct Actions {
        // The file to save to, asked of the user; empty when cancelled.
        std::function<QString(QWidget *parent, const QString &suggestedPath)> chooseFile;
        std::function<bool(const QUrl &url)> openUrl;
        std::function<void(QWidget *parent, const QString &message)> warn;
    };

    // The system's file dialog, URL handler and message box.
    static Actions systemActions();
    // What the share button's tooltip says the menu offers.
    static QString offerText();

    explicit MemoShareMenu(Actions actions, QWidget *parent = nullptr);

    // The text the entries hand on.
    void setText(const QString &text) { m_text = text; }
    QAction *copyEntry() const { return m_copy; }
    QAction *saveEntry() const { return m_save; }
    QAction *mailEntry() const { return m_mail; }

private:
    void saveToFile();
    void sendByMail();

    Actions m_actions;
    QString m_text;
    QAction *m_copy;
    QAction *m_save;
    QAction *m_mail;
};

} // namespace zaz
