// Helper of the crash test: opens the store, then saves numbered states one after the
// other until it is killed, printing each number once its save has returned.
//   crash_saver DATA_FILE KEY_FOLDER
#include "crash_state.h"
#include "data/secure_store.h"
#include "platform/keychain/key_file/key_file_keychain.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    SecureStore store(
        std::make_unique<KeyFileKeychain>(QString::fromLocal8Bit(argv[2])), QString::fromLocal8Bit(argv[1]));
    const std::optional<int> start = crashStateNumber(store.load());
    if (!start || store.errorMessage())
        return 1;
    for (int n = *start + 1;; ++n) {
        store.save(crashState(n));
        if (store.errorMessage())
            return 1;
        const QByteArray line = QByteArray::number(n) + '\n';
        if (::write(STDOUT_FILENO, line.constData(), size_t(line.size())) != line.size())
            return 1;
    }
}
