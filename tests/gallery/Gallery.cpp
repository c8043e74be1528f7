/*
 * Inspects a screen of the game at a given size: it draws the engine's frame offscreen, saves it
 * as a PNG and reports breaches in text fit, text overlap, contrast, button reach and missing
 * pictures. A walk down from the subjects first notes the labels, pictures and buttons with the
 * masks and fading above them, and the checks then work from those notes. Contrast needs a second
 * frame drawn with the checked labels emptied, so the two frames share the live scene and the
 * label texts must be put back between them. Allowances drop breaches while they are found; the
 * known breaches are compared afterwards, by key, to tell new ones from those that are gone.
 */
#include "Gallery.h"

#include <SDL.h>
#include <fnmatch.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/platform/Fonts.h"
#include "engine/platform/Offscreen.h"
#include "engine/platform/SceneRenderer.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/RectMask.h"
#include "engine/widgets/ScrollRect.h"
#include "engine/widgets/SpriteRenderer.h"
#include "engine/widgets/TextEffect.h"

namespace gallery {

namespace {

using engine::Rect;
using engine::Vec2;
using engine::Vec3;

// The WCAG AA ratio for text of normal size, applied here to labels of whatever size.
constexpr float kMinimumContrast = 4.5f;
// Geometry is compared with this much slack, in points: rounding, not layout.
constexpr float kSlack = 1;
// Below this a label or picture is faded out, not shown.
constexpr float kShownAlpha = 0.05f;

// The upright box around four corners, so a rotated or mirrored rectangle gives the box that
// encloses it. Starting from the first corner rather than from zero keeps it right for negative
// coordinates.
Rect Bounds(const std::array<Vec2, 4>& corners) {
    Vec2 min = corners[0], max = corners[0];
    for (const Vec2 corner : corners) {
        min = {std::min(min.x, corner.x), std::min(min.y, corner.y)};
        max = {std::max(max.x, corner.x), std::max(max.y, corner.y)};
    }
    return {min, max - min};
}

// Rectangles that do not meet give a size of zero, not a negative one: 0..10 and 20..30 give a
// start of 20 and a width of 0. Callers test the result with Empty or by its size, since its
// corner means nothing then.
Rect Intersection(const Rect& a, const Rect& b) {
    const Vec2 min{std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y)};
    const Vec2 max{std::min(a.max().x, b.max().x), std::min(a.max().y, b.max().y)};
    return {min, {std::max(0.0f, max.x - min.x), std::max(0.0f, max.y - min.y)}};
}

bool Empty(const Rect& rect) { return rect.size.x <= 0 || rect.size.y <= 0; }

// The buffer holds exactly the hash, six digits and the terminator.
std::string Hex(Vec3 colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", engine::platform::ToByte(colour.x),
                  engine::platform::ToByte(colour.y), engine::platform::ToByte(colour.z));
    return text;
}

std::string Points(float value) { return std::to_string(static_cast<int>(std::lround(value))); }

// An empty text counts as blank too. The unsigned char matters: std::isspace is undefined for the
// negative values that bytes of UTF-8 text can have as plain char.
bool Blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// Undoes the sRGB curve, since luminance has to be summed from linear light; dark values lie on
// the curve's straight part.
float Channel(float c) { return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
// The weights add up to 1, so black gives 0 and white gives 1.
float Luminance(Vec3 c) { return 0.2126f * Channel(c.x) + 0.7152f * Channel(c.y) + 0.0722f * Channel(c.z); }

// What a walk of the subjects saw of one drawn part: where it shows, cut by
// the masks above it, and how faded its groups make it.
struct Seen {
    // Not owned: it must stay alive until the check that made the walk is over.
    engine::SceneObject* object;
    std::string path;
    Rect clip;
    // The same cut by the screen and the masks that are not a scroll view's
    // window: a scroll view shows part of a row on purpose.
    Rect fixedClip;
    // The product of the groups' alphas from the subject down. The part's own colour is not in it;
    // the checks multiply that in.
    float alpha;
};

// True for a mask on the scroll view itself or on its direct child. A mask deeper inside the
// content counts as a fixed one, and text it cuts is reported.
bool ScrollWindow(const engine::SceneObject& masked) {
    if (masked.GetComponent<engine::ScrollRect>()) return true;
    const engine::SceneObject* parent = masked.Parent();
    return parent && parent->GetComponent<engine::ScrollRect>();
}

struct Walk {
    std::vector<Seen> labels, images, sprites, buttons;
};

// Goes depth first. The clips and the alpha are passed by value, so what an object does to them
// reaches its children but not its siblings.
void Visit(engine::SceneObject& object, const std::string& path, Rect clip, Rect fixedClip, float alpha, Walk& walk) {
    if (!object.ActiveSelf()) return;
    for (const auto* group : object.GetComponents<engine::CanvasGroup>()) {
        if (group->Enabled()) alpha *= group->Alpha();
    }
    // Leaves out the whole branch, so buttons inside a faded group are not checked either.
    if (alpha < kShownAlpha) return;
    // Noted before the object's own mask is applied below: that mask cuts its children, and the
    // object itself is cut by the masks above it.
    const Seen seen{&object, path, clip, fixedClip, alpha};
    if (const auto* label = object.GetComponent<engine::Label>(); label && label->Enabled()) walk.labels.push_back(seen);
    if (const auto* image = object.GetComponent<engine::Image>(); image && image->Enabled()) walk.images.push_back(seen);
    if (const auto* sprite = object.GetComponent<engine::SpriteRenderer>(); sprite && sprite->Enabled()) {
        walk.sprites.push_back(seen);
    }
    if (IsButton(object)) walk.buttons.push_back(seen);
    if (const auto* mask = object.GetComponent<engine::RectMask>(); mask && mask->Enabled()) {
        clip = Intersection(clip, Bounds(object.Transform().WorldCorners()));
        // A scroll view's window narrows clip alone, so the two clips differ just where such a
        // window cuts. The button check relies on this.
        if (!ScrollWindow(object)) fixedClip = Intersection(fixedClip, Bounds(object.Transform().WorldCorners()));
    }
    // Names are counted first so that an index is added where siblings share a name: Row, Row,
    // Title become Row[1], Row[2], Title. Inactive children count as well, so hiding one does not
    // rename the rest. PathOf must number in the same way, as it gives the start of these paths
    // and names the objects that cover a button.
    std::map<std::string, int> names;
    for (const engine::SceneObject* child : object.Children()) ++names[child->Name()];
    std::map<std::string, int> seenNames;
    for (engine::SceneObject* child : object.Children()) {
        std::string name = child->Name();
        if (names[name] > 1) name += "[" + std::to_string(++seenNames[name]) + "]";
        Visit(*child, path + "/" + name, clip, fixedClip, alpha, walk);
    }
}

// Where a label's text is drawn on the screen: its laid-out size placed in
// its rectangle by its alignment, as the renderer places it.
Rect TextBox(const engine::Label& label, Vec2 size) {
    const Rect rect = label.Transform().LocalRect();
    // Reads the alignment as row * 3 + column, so the order of the enum's values matters. With
    // value 5, column 2 and row 1, a text of 60x20 in a rectangle of 100x40 at the origin gets
    // left = 40 and top = 40 - 20 * 0.5 = 30: against the right edge, halfway up.
    const int column = static_cast<int>(label.alignment) % 3;
    const int row = static_cast<int>(label.alignment) / 3;
    // Text wider than its rectangle makes the spare room negative, so a centred text sticks out
    // equally on both sides.
    const float left = rect.min.x + (rect.size.x - size.x) * (column * 0.5f);
    const float top = rect.max().y - (rect.size.y - size.y) * (row * 0.5f);
    const engine::Affine2 world = label.Transform().LocalToWorld();
    return Bounds({world.Apply({left, top - size.y}), world.Apply({left, top}), world.Apply({left + size.x, top}),
                   world.Apply({left + size.x, top - size.y})});
}

// A wrapping label is laid out at its rectangle's width, so too much text shows up as height;
// other labels are given 0 as the width. The size is in the label's own units, before its scaling
// to the screen.
Vec2 LaidOutSize(const engine::Label& label) {
    return label.LayOut(label.wrap ? label.Transform().LocalRect().size.x : 0).Size();
}

struct ShownLabel {
    Seen seen;
    // Not const, because the contrast check takes the text out for one frame and puts it back.
    engine::Label* label;
    Rect box;  // the text on the screen, cut by the masks
};

}  // namespace

// Looks for the click interface and not for a certain widget class, so a custom component that
// handles clicks counts as a button too. A disabled component does not.
bool IsButton(const engine::SceneObject& object) {
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        const engine::Component& component = object.GetComponentAt(i);
        if (component.Enabled() && dynamic_cast<const engine::PointerClickHandler*>(&component)) return true;
    }
    return false;
}

// The first two have the same 9:16 shape at different pixel densities; the third is a taller
// screen.
std::vector<ScreenSize> Sizes() { return {{720, 1280}, {450, 800}, {1080, 2340}}; }

// Builds the path from the object up to the root, putting each parent's name in front. The
// numbering has to agree with Visit's, since allowances match their patterns against paths from
// both.
std::string PathOf(const engine::SceneObject& object) {
    std::string path;
    for (const engine::SceneObject* at = &object; at; at = at->Parent()) {
        std::string name = at->Name();
        if (const engine::SceneObject* parent = at->Parent()) {
            int same = 0, index = 0;
            for (const engine::SceneObject* sibling : parent->Children()) {
                if (sibling->Name() != at->Name()) continue;
                ++same;
                // At this moment same is the object's rank among its namesakes, counted from 1;
                // after the loop it is their total, which decides whether an index is shown.
                if (sibling == at) index = same;
            }
            if (same > 1) name += "[" + std::to_string(index) + "]";
        }
        path = path.empty() ? name : name + "/" + path;
    }
    return path;
}

float ContrastRatio(Vec3 first, Vec3 second) {
    const float a = Luminance(first), b = Luminance(second);
    return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
}

// Splits a list file into trimmed fields, skipping empty lines and those that start with a hash. A
// file that can't be opened gives an empty list, not an error.
std::vector<std::vector<std::string>> ListLines(const std::filesystem::path& file) {
    std::vector<std::vector<std::string>> lines;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string>& fields = lines.emplace_back();
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, '|');) {
            const auto first = field.find_first_not_of(' ');
            const auto last = field.find_last_not_of(' ');
            // A field of nothing but spaces becomes empty; without the test, substr would throw
            // for a start at npos.
            fields.push_back(first == std::string::npos ? "" : field.substr(first, last - first + 1));
        }
    }
    return lines;
}

// A line holds a rule, a path pattern, a second pattern or "-", and a fourth field that has to be
// there but is not kept. Lines with fewer fields are passed over silently.
Allowances Allowances::FromFile(const std::filesystem::path& file) {
    Allowances allowances;
    for (const std::vector<std::string>& fields : ListLines(file)) {
        if (fields.size() < 4) continue;
        allowances.entries_.push_back({fields[0], fields[1], fields[2] == "-" ? "" : fields[2]});
    }
    return allowances;
}

// An entry with two patterns fits a pair of paths in either order, because which label of an
// overlap comes first depends on the walk. An entry without a second pattern looks at the first
// path alone.
bool Allowances::Allows(const std::string& rule, const std::string& path, const std::string& other) const {
    const auto matches = [](const std::string& pattern, const std::string& text) {
        // Without flags a star also matches slashes, so it can span several levels of a path.
        // Square brackets form a character class, so the index in Row[1] needs backslashes before
        // its brackets in a pattern.
        return fnmatch(pattern.c_str(), text.c_str(), 0) == 0;
    };
    return std::ranges::any_of(entries_, [&](const Entry& entry) {
        if (entry.rule != rule) return false;
        if (entry.other.empty()) return matches(entry.path, path);
        return (matches(entry.path, path) && matches(entry.other, other)) ||
               (matches(entry.path, other) && matches(entry.other, path));
    });
}

// A view of a frame that borrows its buffer, which must outlive it. At does not check its range,
// so callers clamp the coordinates to the frame.
struct Inspector::Pixels {
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t>& bytes;
    // Rows from the top, as read back; screen points have y up.
    Vec3 At(int x, int screenY) const {
        // Turns the rows over: in a frame 1280 high, screen row 0 is buffer row 1279. Each pixel
        // takes four bytes, with no padding between rows.
        const std::uint8_t* p = bytes.data() + (static_cast<std::size_t>(height - 1 - screenY) * width + x) * 4;
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
    }
};

Inspector::Inspector(ScreenSize size, std::filesystem::path folder, Allowances allowances)
    : size_(size), folder_(std::move(folder)), allowances_(std::move(allowances)) {
    // Without an offscreen target there is no renderer either, and the members that use them test
    // for that.
    target_ = engine::platform::Offscreen::Make(size.width, size.height);
    fonts_ = std::make_unique<engine::platform::Fonts>();
    if (target_) renderer_ = std::make_unique<engine::platform::SceneRenderer>(target_->Renderer(), *fonts_);
    std::filesystem::create_directories(folder_);
}

// Defined here because a unique_ptr needs the complete type to delete what it holds, and the
// headers of those types are included above.
Inspector::~Inspector() = default;

void Inspector::Draw(const engine::Engine& engine, std::vector<std::uint8_t>& into) {
    // Sized and zeroed before the early return, so that pixel reads stay within the buffer even
    // when nothing can be drawn.
    into.assign(static_cast<std::size_t>(size_.width) * size_.height * 4, 0);
    if (!renderer_) return;
    renderer_->Draw(engine);
    // RGBA32 puts the bytes in the order R, G, B, A on every platform, which is the order
    // Pixels::At reads.
    SDL_RenderReadPixels(&target_->Renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, into.data(), size_.width * 4);
}

std::vector<Breach> Inspector::Check(const engine::Engine& engine, const std::vector<engine::SceneObject*>& subjects,
                                     const std::string& screen) {
    const std::string name = screen + "@" + size_.Name();
    std::vector<Breach> breaches;
    // For rules about a single path. Overlaps involve two, so they ask the allowances themselves.
    const auto report = [&](const char* rule, const std::string& path, std::string detail) {
        if (!allowances_.Allows(rule, path)) breaches.push_back({name, rule, path, std::move(detail)});
    };
    const Rect screenRect{{0, 0}, size_.Points()};
    Walk walk;
    for (engine::SceneObject* subject : subjects) {
        // Visit looks at the active flag from the subject downwards; a subject under an inactive
        // parent has to be kept out here.
        if (subject && subject->ActiveInHierarchy()) Visit(*subject, PathOf(*subject), screenRect, screenRect, 1, walk);
    }

    std::vector<std::uint8_t> drawn, behind;
    Draw(engine, drawn);
    if (target_) target_->SavePng(folder_ / (screen + "-" + size_.Name() + ".png"));

    // Labels that show text, and their text's place.
    std::vector<ShownLabel> shown;
    for (const Seen& seen : walk.labels) {
        auto* label = seen.object->GetComponent<engine::Label>();
        // Both kinds of fading count together: a colour alpha of 0.2 in a group of 0.2 gives 0.04,
        // which is below the limit.
        if (Blank(label->ShownText()) || label->color.a * seen.alpha < kShownAlpha) continue;
        const Vec2 size = LaidOutSize(*label);
        const Rect whole = TextBox(*label, size);
        // Cut by scroll windows too, so text that is scrolled out of view drops out of all the
        // label checks.
        const Rect box = Intersection(Intersection(whole, seen.clip), screenRect);
        if (Empty(box)) continue;
        // Uses the fixed clip, so a row half scrolled out is no breach, while text cut by another
        // mask or the screen's edge is.
        const Rect kept = Intersection(whole, seen.fixedClip);
        const Vec2 room = label->Transform().LocalRect().size;
        // A label gets one fit breach at most, and the cut comes first. This test compares screen
        // points; the next compares the layout with the rectangle, both in the label's own units.
        // A label that fails still goes on to the overlap and contrast checks.
        if (kept.size.x < whole.size.x - kSlack || kept.size.y < whole.size.y - kSlack) {
            report(kFit, seen.path,
                   "text cut to " + Points(kept.size.x) + "x" + Points(kept.size.y) + " of " + Points(whole.size.x) + "x" +
                       Points(whole.size.y) + " by a mask or the screen's edge: \"" + label->ShownText().substr(0, 40) + "\"");
        } else if (size.x > room.x + kSlack || size.y > room.y + kSlack) {
            report(kFit, seen.path,
                   "text " + Points(size.x) + "x" + Points(size.y) + " in " + Points(room.x) + "x" + Points(room.y) +
                       ": \"" + label->ShownText().substr(0, 40) + "\"");
        }
        shown.push_back({seen, label, box});
    }

    for (std::size_t i = 0; i < shown.size(); ++i) {
        // Starting at i + 1 takes each pair once. Boxes must share more than the slack both ways,
        // so texts that merely touch pass.
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const Rect common = Intersection(shown[i].box, shown[j].box);
            if (common.size.x <= kSlack || common.size.y <= kSlack) continue;
            if (allowances_.Allows(kOverlap, shown[i].seen.path, shown[j].seen.path)) continue;
            breaches.push_back({name, kOverlap, shown[i].seen.path + " & " + shown[j].seen.path,
                                Points(common.size.x) + "x" + Points(common.size.y) + " in common"});
        }
    }

    // The frame again without the labels checked: what their text lies on.
    std::vector<std::string> texts;
    // Empties every shown label before the one redraw, so no checked text is left in any other
    // label's background.
    for (ShownLabel& entry : shown) texts.push_back(std::exchange(entry.label->text, std::string()));
    Draw(engine, behind);
    // Must follow the redraw directly, with no return in between, or the scene would be left
    // without its texts. The runs read further down also need the labels restored.
    for (std::size_t i = 0; i < shown.size(); ++i) shown[i].label->text = std::move(texts[i]);
    const Pixels front{size_.width, size_.height, drawn}, back{size_.width, size_.height, behind};
    for (const ShownLabel& entry : shown) {
        const float scale = size_.PixelsPerPoint();
        const Rect box{entry.box.min * scale, entry.box.size * scale};
        // Points become pixels here, rounded outwards: at a scale of 2, 10.2..20.1 becomes
        // 20.4..40.2 and then 20..41. The upper ends are exclusive.
        const int x0 = static_cast<int>(std::floor(box.min.x)), x1 = static_cast<int>(std::ceil(box.max().x));
        const int y0 = static_cast<int>(std::floor(box.min.y)), y1 = static_cast<int>(std::ceil(box.max().y));
        // The largest change in one colour channel between the two frames, from 0 to 1.
        const auto difference = [&](int x, int y) {
            const Vec3 a = front.At(x, y), b = back.At(x, y);
            return std::max({std::abs(a.x - b.x), std::abs(a.y - b.y), std::abs(a.z - b.z)});
        };
        float strongest = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, size_.height); ++y) {
            for (int x = std::max(x0, 0); x < std::min(x1, size_.width); ++x) strongest = std::max(strongest, difference(x, y));
        }
        // The background under the letters where they show, else under the box.
        Vec3 sum{};
        int count = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, size_.height); ++y) {
            for (int x = std::max(x0, 0); x < std::min(x1, size_.width); ++x) {
                // Pixels that changed at least half as much as the strongest one count as letters,
                // which leaves out their soft edges: with a strongest change of 0.8, those below
                // 0.4 are skipped. At 0.03 or less, under 8 of 255 steps, the text made no visible
                // mark and the whole box is averaged.
                if (strongest > 0.03f && difference(x, y) < strongest * 0.5f) continue;
                sum = sum + back.At(x, y);
                ++count;
            }
        }
        // Happens when the box covers no pixel of the frame; the division below needs at least
        // one.
        if (count == 0) continue;
        const Vec3 ground = sum * (1.0f / static_cast<float>(count));
        // Starts at the highest possible ratio, so a label whose runs are all blank passes.
        float worst = 21;
        Vec3 worstText = ground;
        for (const engine::Label::Run& run : entry.label->Runs()) {
            if (Blank(run.text)) continue;
            const float alpha = std::clamp(run.color.a * entry.label->color.a * entry.seen.alpha, 0.0f, 1.0f);
            // Faded text is judged as it looks once blended with its background: white at half
            // alpha on black becomes mid grey, and the ratio falls from 21 to about 5.3.
            const Vec3 text = Vec3{run.color.r, run.color.g, run.color.b} * alpha + ground * (1 - alpha);
            float ratio = ContrastRatio(text, ground);
            for (const auto* outline : entry.seen.object->GetComponents<engine::Outline>()) {
                if (!outline->Enabled() || outline->effectColor.a < 0.5f) continue;
                const Vec3 ring{outline->effectColor.r, outline->effectColor.g, outline->effectColor.b};
                // An outline can make text readable on a poor background, so the better of the two
                // ratios counts. Outlines less than half opaque are ignored.
                ratio = std::max(ratio, ContrastRatio(text, ring));
            }
            // The worst run decides for the whole label, and its colour goes into the report.
            if (ratio < worst) worst = ratio, worstText = text;
        }
        if (worst >= kMinimumContrast) continue;
        char ratio[16];
        std::snprintf(ratio, sizeof ratio, "%.2f", worst);
        report(kContrast, entry.seen.path,
               std::string(ratio) + ":1, " + Hex(worstText) + " on " + Hex(ground) +
                   (strongest <= 0.03f ? " (no letter shows)" : ""));
    }

    // The insets are in points and y points up, so the bottom inset moves the corner and both
    // insets come off the size.
    const Rect safe{{kSafeLeft, kSafeBottom},
                    size_.Points() - Vec2{kSafeLeft + kSafeRight, kSafeBottom + kSafeTop}};
    for (const Seen& seen : walk.buttons) {
        const Rect whole = Bounds(seen.object->Transform().WorldCorners());
        const Vec2 centre = whole.min + whole.size * 0.5f;
        // A button whose middle is masked away is not judged further, neither for its place nor
        // for its reach.
        if (!seen.clip.Contains(centre)) continue;
        // A row that a scroll view's window cuts is tapped on the part it shows.
        const Rect bounds = seen.clip == seen.fixedClip ? whole : Intersection(whole, seen.clip);
        if (bounds.min.x < safe.min.x - kSlack || bounds.min.y < safe.min.y - kSlack ||
            bounds.max().x > safe.max().x + kSlack || bounds.max().y > safe.max().y + kSlack) {
            report(kButtonOutside, seen.path,
                   "at " + Points(bounds.min.x) + "," + Points(bounds.min.y) + " size " + Points(bounds.size.x) + "x" +
                       Points(bounds.size.y));
        }
        // Tapped in the middle of what shows of it: a row half out of a
        // scroll view's window is reached through its shown part.
        const Rect shownPart = Intersection(bounds, seen.clip);
        engine::SceneObject* hit = engine::Input::Get().TargetAt(shownPart.min + shownPart.size * 0.5f);
        bool reached = false;
        // The tap may land on a child, such as the button's own caption, so the climb through the
        // parents looks for the button among them. With no hit at all, the loop does not run and
        // reached stays false.
        for (engine::SceneObject* at = hit; at && !reached; at = at->Parent()) reached = at == seen.object;
        if (!reached) report(kButtonCovered, seen.path, hit ? "under " + PathOf(*hit) : "nothing takes the tap");
    }

    // A sprite with no name asks for no picture, and a name that the renderer draws by itself
    // needs no texture. Without a renderer the built-in names can't be asked for, so nothing is
    // reported.
    const auto pictureMissing = [&](const engine::Sprite& sprite) {
        return !sprite.texture && !sprite.name.empty() && renderer_ && !renderer_->Textures().BuiltIn(sprite.name);
    };
    for (const Seen& seen : walk.images) {
        const auto* image = seen.object->GetComponent<engine::Image>();
        if (image->color.a * seen.alpha < kShownAlpha) continue;
        if (Empty(Intersection(Bounds(seen.object->Transform().WorldCorners()), seen.clip))) continue;
        if (pictureMissing(image->sprite)) report(kPicture, seen.path, "\"" + image->sprite.name + "\"");
    }
    // Unlike images, sprites are checked wherever they lie and whatever the alpha of their own
    // colour.
    for (const Seen& seen : walk.sprites) {
        const auto* sprite = seen.object->GetComponent<engine::SpriteRenderer>();
        if (pictureMissing(sprite->sprite)) report(kPicture, seen.path, "\"" + sprite->sprite.name + "\"");
    }
    return breaches;
}

// Each line kept is one whole key, compared character for character, so just the spaces and
// carriage returns at its end are removed. A file that can't be opened gives no known breaches,
// and everything found then counts as new.
KnownBreaches KnownBreaches::FromFile(const std::filesystem::path& file) {
    KnownBreaches known;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        if (!line.empty() && line[0] != '#') known.lines_.push_back(line);
    }
    // New searches these lines by halving, which needs them sorted.
    std::ranges::sort(known.lines_);
    return known;
}

// Keeps the order in which the breaches were found.
std::vector<Breach> KnownBreaches::New(const std::vector<Breach>& found) const {
    std::vector<Breach> fresh;
    for (const Breach& breach : found) {
        if (!std::ranges::binary_search(lines_, breach.Key())) fresh.push_back(breach);
    }
    return fresh;
}

// Lists known lines that were not found again, limited to the screens named by the caller, so a
// run over some screens does not declare the others' breaches gone.
std::vector<std::string> KnownBreaches::Gone(const std::vector<Breach>& found,
                                             const std::vector<std::string>& screens) const {
    std::set<std::string> keys;
    for (const Breach& breach : found) keys.insert(breach.Key());
    std::vector<std::string> gone;
    for (const std::string& line : lines_) {
        // A key starts with its screen's name up to the first space, so a screen name must not
        // contain one.
        const std::string screen = line.substr(0, line.find(' '));
        if (std::ranges::find(screens, screen) != screens.end() && !keys.contains(line)) gone.push_back(line);
    }
    return gone;
}

// Groups by screen in order of name, and keeps the order found within each. The map points into
// the caller's list, which stays unchanged meanwhile. No breaches give an empty text.
std::string Readable(const std::vector<Breach>& breaches) {
    std::map<std::string, std::vector<const Breach*>> byScreen;
    for (const Breach& breach : breaches) byScreen[breach.screen].push_back(&breach);
    std::ostringstream out;
    for (const auto& [screen, list] : byScreen) {
        out << screen << " (" << list.size() << ")\n";
        for (const Breach* breach : list) out << "  " << breach->rule << "  " << breach->path << "  -- " << breach->detail << "\n";
    }
    return out.str();
}

}  // namespace gallery
