#pragma once

#include "platform/login_start.h"

namespace zaz {

// Starting at login as a flag; `failure`, when set, is the reason every change fails with.
class FakeLoginStart : public LoginStart {
public:
    bool enabled() const override { return on; }
    bool setEnabled(bool enable, QString *error = nullptr) override
    {
        if (!failure.isEmpty()) {
            if (error)
                *error = failure;
            return false;
        }
        on = enable;
        return true;
    }

    bool on = true;
    QString failure;
};

} // namespace zaz
