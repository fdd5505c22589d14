/*
 * Holds a fixed table of named animations and turns it into a JSON document. all() builds the
 * table once, on its first call, and hands out a reference to it. json() walks that table and maps
 * each step to an object with a frames/ file path and a duration. The steps of a motion keep their
 * order in the output. The motions themselves come out in key order, because QJsonObject keeps its
 * keys sorted.
 */
#include "tools/companion-art/companion_motions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace zaz::CompanionMotions {

// A function-local static is built on the first call, thread-safely under C++11, and lives until
// exit, so callers may keep the returned reference. The string_view names point at literals, so
// they stay valid too.
const std::vector<Motion> &all()
{
    // Eyes stay open for seconds and close for little more than a tenth of one; every
    // frame lasts at least 80 ms, the shortest time the character view shows one.
    static const std::vector<Motion> motions = {
        {"default", {{"idle", 2400}, {"blink", 140}, {"idle", 2200}, {"blink", 130}, {"idle", 160}, {"blink", 130}}},
        {"idle-cheerful",
            {{"hop", 180}, {"happy", 180}, {"hop", 180}, {"happy", 180}, {"hop", 180}, {"happy", 700}, {"idle", 1600},
                {"blink", 140}, {"idle", 900}}},
        {"idle-standard",
            {{"idle", 2200}, {"blink", 140}, {"idle", 1800}, {"nod", 320}, {"idle", 1600}, {"blink", 140}}},
        {"idle-sleepy",
            {{"sleepy", 1600}, {"blink", 300}, {"sleepy", 900}, {"doze", 700}, {"doze-z1", 700}, {"doze-z2", 700},
                {"sleepy", 900}, {"blink", 140}}},
        {"snack",
            {{"cookie-hold", 900}, {"cookie-bite", 300}, {"cookie-chew", 200}, {"cookie-munch", 200},
                {"cookie-chew", 200}, {"cookie-munch", 200}, {"cookie-chew", 700}, {"cookie-bite", 300},
                {"cookie-chew", 200}, {"cookie-munch", 200}, {"cookie-chew", 200}, {"cookie-munch", 200},
                {"cookie-chew", 1200}}},
        {"morning",
            {{"yawn", 900}, {"sleepy", 500}, {"blink", 130}, {"cheer", 450}, {"happy", 250}, {"cheer", 450},
                {"idle", 600}, {"wave-1", 260}, {"wave-2", 260}, {"wave-1", 260}, {"wave-2", 260}, {"happy", 900},
                {"idle", 1500}}},
        {"day",
            {{"wave-1", 240}, {"wave-2", 240}, {"wave-1", 240}, {"wave-2", 240}, {"wave-1", 240}, {"wave-2", 240},
                {"happy", 900}, {"idle", 2000}, {"blink", 140}, {"idle", 1200}}},
        {"lunch",
            {{"riceball-hold", 900}, {"riceball-bite", 300}, {"riceball-chew", 200}, {"riceball-munch", 200},
                {"riceball-chew", 200}, {"riceball-munch", 200}, {"riceball-chew", 700}, {"riceball-bite", 300},
                {"riceball-chew", 200}, {"riceball-munch", 200}, {"riceball-chew", 200}, {"riceball-munch", 200},
                {"riceball-chew", 1200}}},
        {"evening",
            {{"idle", 1800}, {"blink", 140}, {"wave-1", 380}, {"wave-2", 380}, {"wave-1", 380}, {"wave-2", 380},
                {"nod", 400}, {"idle", 1600}, {"blink", 140}}},
        {"night",
            {{"sleepy", 1400}, {"yawn", 900}, {"sleepy", 700}, {"blink", 260}, {"doze", 900}, {"doze-z1", 700},
                {"doze-z2", 700}, {"doze-z1", 700}, {"sleepy", 1000}}},
    };
    // Returned by reference, so the table is never copied.
    return motions;
}

QByteArray json()
{
    // Keyed by motion name. A second motion with the same name would replace the first, because
    // insert overwrites.
    QJsonObject root;
    for (const Motion &motion : all()) {
        QJsonArray frames;
        // Each step becomes one array entry in table order. For example, {"blink", 140} becomes
        // {"file": "frames/blink.png", "duration": 140}.
        for (const Step &step : motion.steps)
            frames.append(QJsonObject{
                {"file", QStringLiteral("frames/%1.png").arg(QString::fromUtf8(step.frame))},
                {"duration", step.milliseconds},
            });
        // Each motion's value is an object holding only its "frames" array, not the bare array.
        root.insert(QString::fromUtf8(motion.name), QJsonObject{{"frames", frames}});
    }
    // Indented output keeps the written file readable as text.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace zaz::CompanionMotions
