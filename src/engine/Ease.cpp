/*
 * Maps the share of time passed to the share of the way gone. Evaluate settles both ends itself
 * and picks a curve for what lies between. Most families write out just the in form, which Out and
 * InOut mirror, so a change to an in curve changes its whole family; bounce starts from its out
 * form instead. Nothing here holds state.
 */
#include "engine/Ease.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// How far the back eases overshoot.
constexpr float kBack = 1.70158f;

// Four parabolas, each bounce lower than the last.
float OutBounce(float t) {
    // n is d squared (2.75 * 2.75 = 7.5625), so the first parabola reaches 1 at t = 1/d, and the
    // later ones climb back to 1 where they end: at 2/d the second gives 0.25 + 0.75.
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    const auto arc = [](float x, float centre, float floor) { return n * (x - centre) * (x - centre) + floor; };
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) return arc(t, 1.5f / d, 0.75f);
    if (t < 2.5f / d) return arc(t, 2.25f / d, 0.9375f);
    return arc(t, 2.625f / d, 0.984375f);
}

float InBounce(float t) { return 1 - OutBounce(1 - t); }

float InElastic(float t) {
    // The sine formula gives about -0.0005 at 0, so the ends are fixed outright.
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
}

// The in-out form of an in curve: the in curve on the first half, its
// mirror on the second.
template <class In>
float InOut(In in, float t) {
    // InQuad at 0.25 gives 0.25 / 2 = 0.125 and at 0.75 gives 1 - 0.125 = 0.875; the halves meet
    // at 0.5 because in(1) is 1.
    return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
}

template <class In>
float Out(In in, float t) {
    return 1 - in(1 - t);
}

float InSine(float t) { return 1 - std::cos(t * kPi / 2); }
float InQuad(float t) { return t * t; }
float InCubic(float t) { return t * t * t; }
float InQuart(float t) { return t * t * t * t; }
float InQuint(float t) { return t * t * t * t * t; }
float InExpo(float t) { return t <= 0 ? 0 : std::pow(2.0f, 10 * t - 10); }
// Negative until t passes about 0.63: at 0.5 it is 0.25 * (1.35 - 1.70) = -0.09. Callers must
// accept results outside 0..1.
float InBack(float t) { return t * t * ((kBack + 1) * t - kBack); }

}  // namespace

float Evaluate(Ease ease, float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return InSine(t);
        case Ease::OutSine: return Out(InSine, t);
        case Ease::InOutSine: return InOut(InSine, t);
        case Ease::InQuad: return InQuad(t);
        case Ease::OutQuad: return Out(InQuad, t);
        case Ease::InOutQuad: return InOut(InQuad, t);
        case Ease::InCubic: return InCubic(t);
        case Ease::OutCubic: return Out(InCubic, t);
        case Ease::InOutCubic: return InOut(InCubic, t);
        case Ease::InQuart: return InQuart(t);
        case Ease::OutQuart: return Out(InQuart, t);
        case Ease::InOutQuart: return InOut(InQuart, t);
        case Ease::InQuint: return InQuint(t);
        case Ease::OutQuint: return Out(InQuint, t);
        case Ease::InOutQuint: return InOut(InQuint, t);
        case Ease::InExpo: return InExpo(t);
        case Ease::OutExpo: return Out(InExpo, t);
        case Ease::InOutExpo: return InOut(InExpo, t);
        case Ease::InBack: return InBack(t);
        case Ease::OutBack: return Out(InBack, t);
        case Ease::InOutBack: return InOut(InBack, t);
        case Ease::InElastic: return InElastic(t);
        case Ease::OutElastic: return Out(InElastic, t);
        case Ease::InOutElastic: return InOut(InElastic, t);
        case Ease::InBounce: return InBounce(t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce: return InOut(InBounce, t);
    }
    // A number outside the enum moves linearly.
    return t;
}

}  // namespace engine
