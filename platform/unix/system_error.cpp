/*
 * Turns a system error number into a short Japanese message for the user. The common file and
 * folder errors get fixed wording, and any other number falls back to Qt's text for it.
 */
#include "platform/system_error.h"

#include <cerrno>

namespace zaz {

QString describeSystemError(int error)
{
    switch (error) {
    // Related numbers share one message here, as ENOSPC does with EDQUOT and EMFILE with ENFILE.
    case EACCES:
    case EPERM:
        return QStringLiteral("アクセスが拒否されました。");
    case ELOOP:
        return QStringLiteral("シンボリックリンクが多すぎるか、リンクを使えない場所です。");
    case ENOENT:
        return QStringLiteral("ファイルまたはフォルダーがありません。");
    case ENOTDIR:
        return QStringLiteral("フォルダーであるべき場所がフォルダーではありません。");
    case EISDIR:
        return QStringLiteral("ファイルであるべき場所がフォルダーです。");
    case EEXIST:
        return QStringLiteral("同じ名前のものがすでにあります。");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("ディスクの空きが足りません。");
    case EROFS:
        return QStringLiteral("読み取り専用の場所です。");
    case EIO:
        return QStringLiteral("ディスクの読み書きに失敗しました。");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("開いているファイルが多すぎます。");
    case ENAMETOOLONG:
        return QStringLiteral("パスが長すぎます。");
    default:
        return qt_error_string(error);
    }
}

} // namespace zaz
