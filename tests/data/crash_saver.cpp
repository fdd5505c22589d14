// Helper of the crash test: opens the store, then saves numbered states one after the
// other until it is killed, printing each number once its save has returned.
//   crash_saver DATA_FILE KEY_FOLDER [--wait]
// Another writer makes it end with status 3, or with --wait, take over once that one is
// gone, from the state it left.
#include "crash_state.h"
#include "data/secure_store.h"
#include "platform/keychain/key_file/key_file_keychain.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <unistd.h>

using namespace zaz;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 && !(args.size() == 4 && args[3] == u"--wait"))
        return 2;
    const auto open = [&] {
        return std::make_unique<SecureStore>(std::make_unique<KeyFileKeychain>(args[2]), args[1]);
    };
    std::unique_ptr<SecureStore> store = open();
    std::optional<int> start = crashStateNumber(store->load());
    while (store->otherWriter() && args.size() == 4) {
        QThread::usleep(500);
        store = open();
        start = crashStateNumber(store->load());
    }
    if (store->otherWriter())
        return 3;
    if (!start || store->errorMessage())
        return 1;
    for (int n = *start + 1;; ++n) {
        store->save(crashState(n));
        if (store->errorMessage())
            return 1;
        const QByteArray line = QByteArray::number(n) + '\n';
        if (::write(STDOUT_FILENO, line.constData(), size_t(line.size())) != line.size())
            return 1;
    }
}
