#pragma once

#include "pixel/actor_pose.h"
#include "pixel/pixel_sprite.h"

// The mascot's eight room sprites: a detailed set for density 2 and more, and a
// half-resolution set (names ending in A) for density 1. Each is built once, on first use.
namespace zaz::RuvoveSprites {

const PixelSprite &stand();       // 59 × 144, standing, eyes open
const PixelSprite &standBlink();  // stand with the eyes closed (rows 37–42)
const PixelSprite &sit();         // 72 × 120, seated
const PixelSprite &sleep();       // the top 52 rows of standBlink: the sleeping head
const PixelSprite &standA();      // 30 × 72
const PixelSprite &standBlinkA(); // standA with the eyes closed (rows 18–21)
const PixelSprite &sitA();        // 36 × 60
const PixelSprite &sleepA();      // the top 26 rows of standBlinkA

// The sprite for a pose: small set below density 2; blinking only changes the standing figure.
const PixelSprite &sprite(ActorPose pose, bool blink, int density = 1);

} // namespace zaz::RuvoveSprites
