#pragma once

#include <QByteArray>

#include <string_view>
#include <vector>

// The companion's animations: for each motion the program plays, its frames (by frame
// name) and how long each stays on screen.
namespace zaz::CompanionMotions {

struct Step {
    std::string_view frame;
    int milliseconds;
};

struct Motion {
    std::string_view name;
    std::vector<Step> steps;
};

const std::vector<Motion> &all();

// The animation file: motion name → {"frames": [{"file": "frames/<frame>.png", "duration": ms}]}.
QByteArray json();

} // namespace zaz::CompanionMotions
