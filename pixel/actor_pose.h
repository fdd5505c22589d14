#pragma once

#include <optional>
#include <string_view>

namespace zaz {

// Where the mascot is in the room; the raw texts are also the room's spot names.
enum class ActorPose { idle, desk, sofa, bed };

constexpr std::string_view rawValue(ActorPose pose)
{
    switch (pose) {
    case ActorPose::idle:
        return "idle";
    case ActorPose::desk:
        return "desk";
    case ActorPose::sofa:
        return "sofa";
    case ActorPose::bed:
        return "bed";
    }
    return {};
}

// Exact, case-sensitive match of a raw text; anything else is absent.
constexpr std::optional<ActorPose> actorPoseFromRaw(std::string_view raw)
{
    for (ActorPose pose : {ActorPose::idle, ActorPose::desk, ActorPose::sofa, ActorPose::bed})
        if (rawValue(pose) == raw)
            return pose;
    return std::nullopt;
}

} // namespace zaz
