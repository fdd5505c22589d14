#include "data/date_time.h"

#include <chrono>
#include <cmath>

namespace zaz {

namespace {
// 2001-01-01 00:00:00 UTC in seconds since the Unix epoch.
constexpr double referenceDateSinceUnixEpoch = 978307200.0;
} // namespace

DateTime DateTime::now()
{
    using namespace std::chrono;
    const auto sinceEpoch = duration<double>(system_clock::now().time_since_epoch());
    return {sinceEpoch.count() - referenceDateSinceUnixEpoch};
}

DateTime DateTime::fromQDateTime(const QDateTime &time)
{
    return {static_cast<double>(time.toMSecsSinceEpoch()) / 1000.0 - referenceDateSinceUnixEpoch};
}

QDateTime DateTime::toQDateTime() const
{
    const double msecs = std::round((sinceReferenceDate + referenceDateSinceUnixEpoch) * 1000.0);
    // Beyond ±2^62 ms the conversion to an integer would overflow.
    if (!(std::abs(msecs) < 0x1p62))
        return {};
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(msecs), Qt::UTC);
}

} // namespace zaz
