/*
 * Builds the application's About dialog from its display name, version and window icon, leaving it
 * to the caller to show.
 */
#include "dashboard/about_box.h"

#include "base/app_identity.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>

namespace zaz {

QMessageBox *createAboutBox(QWidget *parent)
{
    const QString name = QString::fromUtf8(appDisplayName);
    auto *box = new QMessageBox(parent);
    // The caller does not need to delete the box; closing frees it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(name + QStringLiteral("について"));
    box->setIconPixmap(QApplication::windowIcon().pixmap(64));
    box->setTextFormat(Qt::RichText);
    // The text is rich text, so the name and version are HTML-escaped before they are inserted.
    box->setText(QStringLiteral("<b>%1</b><br>バージョン %2").arg(name.toHtmlEscaped(), appVersion().toHtmlEscaped()));
    box->setInformativeText(QStringLiteral("画面のすみに住むマスコット。あいさつをして、集中するあいだ付き添い、"
                                           "リマインダーを知らせます。<br><br>"
                                           "Copyright 2026 the zaz developers.<br>"
                                           "ライセンスはまだありません（All rights reserved）。"));
    box->setStandardButtons(QMessageBox::Ok);
    return box;
}

} // namespace zaz
