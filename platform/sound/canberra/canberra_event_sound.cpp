#include "platform/sound/canberra/canberra_event_sound.h"

#include <canberra.h>

namespace zaz {

CanberraEventSound::~CanberraEventSound()
{
    if (m_context)
        ca_context_destroy(m_context);
}

bool CanberraEventSound::play(const QString &id)
{
    if (!m_context && ca_context_create(&m_context) != CA_SUCCESS) {
        m_context = nullptr;
        return false;
    }
    // Canberra reports a missing theme sound or an unreachable server here, as an error.
    const QByteArray event = id.toUtf8();
    return ca_context_play(m_context, 0, CA_PROP_EVENT_ID, event.constData(), nullptr) == CA_SUCCESS;
}

} // namespace zaz
