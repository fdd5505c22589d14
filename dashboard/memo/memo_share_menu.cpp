/*
 * Builds a mailto address from the memo and offers the text, through a menu, to the clipboard, a
 * text file or the mail program. Every step outside the program goes through the Actions given at
 * construction, so the menu only builds the path or address and reports failures through warn.
 * setText must come before an entry fires, since each entry reads the text held then.
 */
#include "dashboard/memo/memo_share_menu.h"

#include "platform/user_folders.h"
#include "platform/workspace_factory.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSaveFile>

namespace zaz {

QUrl mailtoUrl(const QString &body)
{
    QString text = body;
    // Each CR LF and each lone CR is first folded to LF, then each LF widened to CR LF:
    // "a\rb\r\nc" becomes "a\r\nb\r\nc", with no doubled CR.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    text.replace(u'\n', QStringLiteral("\r\n"));
    // toPercentEncoding leaves only letters, digits and -._~ unescaped, so &, =, # and line breaks
    // in the memo cannot end the body parameter.
    return QUrl::fromEncoded("mailto:?body=" + QUrl::toPercentEncoding(text), QUrl::StrictMode);
}

MemoShareMenu::Actions MemoShareMenu::systemActions()
{
    return {
        [](QWidget *parent, const QString &suggestedPath) {
            return QFileDialog::getSaveFileName(
                parent, QStringLiteral("テキストファイルに保存"), suggestedPath, QStringLiteral("テキスト (*.txt)"));
        },
        [](const QUrl &url) { return createWorkspace()->openUrl(url); },
        [](QWidget *parent, const QString &message) { QMessageBox::warning(parent, QStringLiteral("zaz"), message); },
    };
}

QString MemoShareMenu::offerText()
{
    return QStringLiteral("クリップボード、テキストファイル、メールへ送れます");
}

MemoShareMenu::MemoShareMenu(Actions actions, QWidget *parent)
    : QMenu(parent),
      m_actions(std::move(actions)),
      m_copy(addAction(QStringLiteral("テキストをコピー"))),
      m_save(addAction(QStringLiteral("テキストファイルに保存…"))),
      m_mail(addAction(QStringLiteral("メールで送る…")))
{
    connect(m_copy, &QAction::triggered, this, [this] { QGuiApplication::clipboard()->setText(m_text); });
    connect(m_save, &QAction::triggered, this, &MemoShareMenu::saveToFile);
    connect(m_mail, &QAction::triggered, this, &MemoShareMenu::sendByMail);
}

void MemoShareMenu::saveToFile()
{
    const QString folder = documentsFolder().value_or(QString());
    const QString path = m_actions.chooseFile(parentWidget(), QDir(folder).filePath(QStringLiteral("メモ.txt")));
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so failing at
    // any step leaves an existing file as it was; the chain stops at the first failure, and
    // errorString describes it.
    if (file.open(QIODevice::WriteOnly) && file.write(m_text.toUtf8()) >= 0 && file.commit())
        return;
    m_actions.warn(parentWidget(),
        QStringLiteral("「%1」に保存できません：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

void MemoShareMenu::sendByMail()
{
    // Only a false answer from openUrl is reported; what the mail program then does is not
    // checked.
    if (!m_actions.openUrl(mailtoUrl(m_text)))
        m_actions.warn(parentWidget(), QStringLiteral("メールのプログラムを開けません。"));
}

} // namespace zaz
