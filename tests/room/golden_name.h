/*
 * Reads a reference picture's palette name, pose, blink flag and density back from its file name;
 * parse gives nothing for a name outside the pattern.
 */
#pragma once

#include "pixel/actor_pose.h"

#include <QRegularExpression>
#include <QString>

#include <optional>

// A reference picture's inputs, read from its file name:
// <day|evening|night>-<none|idle|desk|sofa|bed>[-blink]-d<density>.png
struct GoldenName {
    QString palette;
    std::optional<zaz::ActorPose> pose;
    bool blink = false;
    int density = 1;

    static std::optional<GoldenName> parse(const QString &fileName)
    {
        // Built once and reused; the density group takes one digit from 1 to 9, so d0 and d10 do
        // not match.
        static const QRegularExpression pattern(
            QStringLiteral("^(day|evening|night)-(none|idle|desk|sofa|bed)(-blink)?-d([1-9])\\.png$"));
        const QRegularExpressionMatch m = pattern.match(fileName);
        if (!m.hasMatch())
            return std::nullopt;
        GoldenName out;
        out.palette = m.captured(1);
        // The pose is whatever actorPoseFromRaw returns for the second group.
        out.pose = zaz::actorPoseFromRaw(m.captured(2).toStdString());
        out.blink = !m.captured(3).isEmpty();
        out.density = m.captured(4).toInt();
        return out;
    }
};
