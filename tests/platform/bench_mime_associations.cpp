#include "platform/xdg/mime_associations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace zaz;

namespace {

constexpr int entryCount = 400;

// An applications folder as on a full desktop: `entryCount` desktop entries, each with a
// name and a comment in 40 languages (as most installed applications have), the last one
// a handler of dirivo:// addresses.
const QTemporaryDir &applications()
{
    static QTemporaryDir dir;
    static const bool made = [] {
        QByteArray translations;
        for (const char *language : {"ar", "be", "bg", "ca", "cs", "da", "de", "el", "eo", "es", "et", "eu", "fi", "fr",
                 "ga", "gl", "he", "hr", "hu", "id", "is", "it", "ja", "ko", "lt", "lv", "nb", "nl", "pl", "pt",
                 "pt_BR", "ro", "ru", "sk", "sl", "sr", "sv", "tr", "uk", "zh_CN"}) {
            translations += QByteArray("Name[") + language + "]=Application\n";
            translations += QByteArray("Comment[") + language + "]=Does something useful with files\n";
        }
        for (int i = 0; i < entryCount; ++i) {
            QFile file(dir.filePath(QStringLiteral("org.example.App%1.desktop").arg(i)));
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.write("[Desktop Entry]\nType=Application\nName=Application " + QByteArray::number(i) + "\n");
            file.write(translations);
            file.write("Exec=app %U\nIcon=app\nCategories=Utility;\nMimeType=text/plain;image/png;");
            file.write(i == entryCount - 1 ? "x-scheme-handler/dirivo;\n" : "\n");
            file.write("\n[Desktop Action New]\nName=New window\nExec=app --new\n");
        }
        return true;
    }();
    Q_UNUSED(made);
    return dir;
}

// Finding the handlers of a URL scheme: every desktop entry is read.
void findSchemeHandlers(benchmark::State &state)
{
    MimeFolders folders;
    folders.applicationFolders = {applications().path()};
    for (auto _ : state) {
        const QStringList handlers = mimeHandlers(QStringLiteral("x-scheme-handler/dirivo"), folders);
        if (handlers.size() != 1)
            state.SkipWithError("the handler was not found");
    }
    state.counters["entries"] = entryCount;
}
BENCHMARK(findSchemeHandlers)->Unit(benchmark::kMillisecond);

} // namespace
