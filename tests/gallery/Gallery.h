#pragma once

#include <filesystem>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

namespace engine::platform {
class Fonts;
class Offscreen;
class SceneRenderer;
}  // namespace engine::platform

namespace gallery {

// The rules a frame is checked by, as the lists name them.
inline constexpr const char* kOverlap = "overlap";
inline constexpr const char* kFit = "fit";
inline constexpr const char* kButtonOutside = "button-outside";
inline constexpr const char* kButtonCovered = "button-covered";
inline constexpr const char* kContrast = "contrast";
inline constexpr const char* kPicture = "picture";

// One fault of one frame: the screen ("home@450x800"), the rule, the object
// (its path from its root; siblings of one name told apart by "[n]", n from
// 1), and what was measured, which the lists do not compare.
struct Breach {
    std::string screen;
    std::string rule;
    std::string path;
    std::string detail;

    // The line the known list holds for it.
    std::string Key() const { return screen + " " + rule + " " + path; }
};

// A screen every screen is drawn on, in pixels. The layouts see it in
// points as the window shows them: 720 wide, as tall as its shape makes
// that, drawn scaled to the pixels.
struct ScreenSize {
    int width = 0;
    int height = 0;
    std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
    engine::Vec2 Points() const { return {kPointsWide, kPointsWide * static_cast<float>(height) / static_cast<float>(width)}; }
    float PixelsPerPoint() const { return static_cast<float>(width) / kPointsWide; }

    static constexpr float kPointsWide = 720;
};
std::vector<ScreenSize> Sizes();
inline void PrintTo(const ScreenSize& size, std::ostream* out) { *out << size.Name(); }
// The safe area every screen is drawn with: left, bottom, right, top.
inline constexpr float kSafeLeft = 0, kSafeBottom = 34, kSafeRight = 0, kSafeTop = 44;

// The path of an object from its root, as the lists write it.
std::string PathOf(const engine::SceneObject& object);

// Whether a tap on the object does something of its own: it carries an
// enabled click handler (a button, an animated button, a toggle, a cell).
bool IsButton(const engine::SceneObject& object);

// The WCAG 2 contrast ratio of two opaque colours (1 … 21).
float ContrastRatio(engine::Vec3 first, engine::Vec3 second);

// The "|"-separated fields of every line of a reviewed list file, trimmed;
// blank lines and "#" comments are skipped.
std::vector<std::vector<std::string>> ListLines(const std::filesystem::path& file);

// Pairs of labels that overlap on purpose and breaches that are meant, each
// with its reason: "rule<TAB>path glob<TAB>second path glob or -<TAB>reason".
class Allowances {
public:
    static Allowances FromFile(const std::filesystem::path& file);
    bool Allows(const std::string& rule, const std::string& path, const std::string& other = {}) const;

private:
    struct Entry {
        std::string rule;
        std::string path;
        std::string other;
    };
    std::vector<Entry> entries_;
};

// Draws frames of one screen size off-screen with the real fonts and checks
// the scene graph of each. The engine's screen must already have the size.
class Inspector {
public:
    Inspector(ScreenSize size, std::filesystem::path folder, Allowances allowances);
    ~Inspector();
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    // Draws the engine's frame into "<folder>/<screen>-<size>.png" and lists
    // the breaches of the objects under `subjects` (their subtrees), of the
    // screen "<screen>@<size>"; the whole frame is what covers buttons and
    // lies behind labels.
    std::vector<Breach> Check(const engine::Engine& engine, const std::vector<engine::SceneObject*>& subjects,
                              const std::string& screen);
    const ScreenSize& Size() const { return size_; }
    // The real font's metrics, for the layout to measure with.
    engine::platform::Fonts& Fonts() { return *fonts_; }

private:
    struct Pixels;
    void Draw(const engine::Engine& engine, std::vector<std::uint8_t>& into);

    ScreenSize size_;
    std::filesystem::path folder_;
    Allowances allowances_;
    std::unique_ptr<engine::platform::Offscreen> target_;
    std::unique_ptr<engine::platform::Fonts> fonts_;
    std::unique_ptr<engine::platform::SceneRenderer> renderer_;
};

// The reviewed list of breaches known today ("screen rule path" a line, "#"
// comments), compared with what a run found.
class KnownBreaches {
public:
    static KnownBreaches FromFile(const std::filesystem::path& file);
    // The found breaches the list does not hold.
    std::vector<Breach> New(const std::vector<Breach>& found) const;
    // The listed lines of these screens that were not found.
    std::vector<std::string> Gone(const std::vector<Breach>& found, const std::vector<std::string>& screens) const;

private:
    std::vector<std::string> lines_;
};

// The breaches in a readable form: grouped by screen, one per line.
std::string Readable(const std::vector<Breach>& breaches);

}  // namespace gallery
