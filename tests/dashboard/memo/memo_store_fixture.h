#pragma once

#include "data/model.h"
#include "data/secure_store.h"
#include "tests/support/dummy_keychain.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

// Personal data in a temporary folder under an in-memory keychain.
struct MemoStore {
    enum class Start {
        fresh,
        // A data file that cannot be opened: nothing loads and the store refuses to write.
        unreadableFile,
    };

    explicit MemoStore(Start start = Start::fresh)
    {
        if (start == Start::unreadableFile) {
            QFile data(file());
            if (data.open(QIODevice::WriteOnly))
                data.write(QByteArray(64, 'x'));
        }
        store = std::make_unique<zaz::SecureStore>(std::make_unique<zaz::DummyKeychain>(), file());
        model = std::make_unique<zaz::Model>(*store);
    }

    QString file() const { return folder.filePath("personal-data.bin"); }
    QByteArray fileBytes() const
    {
        QFile data(file());
        return data.open(QIODevice::ReadOnly) ? data.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    std::unique_ptr<zaz::SecureStore> store;
    std::unique_ptr<zaz::Model> model;
};
