#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>

namespace zaz {

// A store's answer on its way to a receiver. Made on the store's thread when a request
// arrives, it may then travel to a worker thread; sending it runs the callback later on the
// store's thread, and only if the receiver still exists then. The receiver must live on
// the store's thread. Copies share one answer: send it through one of them.
template <typename Answer> class StoreReply {
public:
    StoreReply(QObject *store, QObject *receiver, std::function<void(Answer)> callback)
        : m_store(store), m_state(std::make_shared<State>(State{receiver, std::move(callback)}))
    {
    }

    // Queues the answer for the store's thread; callable once, from any thread. The
    // callback travels with it, so that it is released on the store's thread.
    void send(Answer answer) &&
    {
        QMetaObject::invokeMethod(
            m_store,
            [state = std::move(m_state), answer = std::move(answer)]() mutable {
                if (state->receiver && state->callback)
                    state->callback(std::move(answer));
            },
            Qt::QueuedConnection);
    }

private:
    struct State {
        // Checked only on the store's thread, where the receiver lives.
        QPointer<QObject> receiver;
        std::function<void(Answer)> callback;
    };

    // Outlives every reply: a store finishes its work before it is destroyed.
    QObject *m_store;
    std::shared_ptr<State> m_state;
};

} // namespace zaz
