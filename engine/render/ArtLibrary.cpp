#include "engine/render/ArtLibrary.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/ProceduralArt.h"

namespace eng {

namespace {
// Clamping comes first so that a value such as 1.2 becomes 255 instead of wrapping in the cast.
// Rounding makes Get followed by Set give back the same byte.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); }
}  // namespace

void Image::Set(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    // Widened to size_t before multiplying, so a large picture can't overflow int. In a picture 4
    // wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4u];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

Color Image::Get(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4u];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// White has to be added first: image() and name() send unknown ids to entry 0, which is also
// kNoTexture.
ArtLibrary::ArtLibrary() {
    // Id 0: the white pixel of untextured quads.
    Add(art::kWhite, [] {
        Image white(1, 1);
        white.Set(0, 0, Color::White());
        return white;
    });
    Add(art::kCircle, [] { return procedural::Circle(128); });
    Add(art::kRing, [] { return procedural::Ring(128, 0.18f); });
    Add(art::kRoundedRect, [] { return procedural::RoundedRect(96, 96, 32); });
    Add(art::kGlow, [] { return procedural::Glow(128, 2.0f); });
    Add(art::kSoftDot, [] { return procedural::Glow(32, 1.2f); });
    Add(art::kBall, [] { return procedural::ShadedBall(128); });
    Add(art::kGradientVertical, [] { return procedural::Gradient(4, 256, Color::White(), Color::White().WithAlpha(0.0f), true); });
    Add(art::kGradientHorizontal, [] { return procedural::Gradient(256, 4, Color::White(), Color::White().WithAlpha(0.0f), false); });
    Add(art::kSphere, [] { return procedural::ShadedSphere(96); });
    Add(art::kSphereGloss, [] { return procedural::SphereGloss(96); });
    Add(art::kTorus, [] { return procedural::ShadedTorus(160, 0.3f); });
    Add(art::kCylinder, [] { return procedural::ShadedCylinder(64, 96, 24); });
    Add(art::kPanel, [] { return procedural::ShadedPanel(96, 96, 28); });
    Add(art::kStar, [] { return procedural::Star(96, 5, 0.45f); });
    Add(art::kVignette, [] { return procedural::Vignette(128, 0.75f); });
    Add(art::kBokeh, [] { return procedural::Bokeh(270, 480, 70, 0x5EEDu); });
}

TextureId ArtLibrary::Add(std::string_view name, Generator generator) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        if (entry.name != name) continue;
        entry.generator = std::move(generator);
        // The old pixels are dropped at once, and the new picture is drawn by the next image()
        // call.
        entry.image = Image();
        entry.drawn = false;
        // The overload that takes a colour sets this again after the call.
        entry.standIn.reset();
        // Left set, this would make image() return the emptied picture without drawing it.
        entry.waiting = false;
        ++entry.version;
        ++revision_;
        return static_cast<TextureId>(i);
    }
    // Ids are 16 bits wide, so the last one handed out is 0xFFFE.
    if (entries_.size() >= 0xFFFFu) {
        Log::Error("The art library is full; picture '{0}' was not added", std::string(name));
        return kNoTexture;
    }
    entries_.push_back({std::string(name), std::move(generator), Image(), false, 1, std::nullopt, false});
    ++revision_;
    return static_cast<TextureId>(entries_.size() - 1);
}

TextureId ArtLibrary::Add(std::string_view name, Generator generator, Color standIn) {
    const TextureId id = Add(name, std::move(generator));
    if (id != kNoTexture) entries_[id].standIn = standIn;
    return id;
}

TextureId ArtLibrary::Add(std::string_view name, Image image) {
    // The generator owns the pixels and returns a copy, so the picture can be asked for again.
    return Add(name, [picture = std::move(image)] { return picture; });
}

TextureId ArtLibrary::Find(std::string_view name) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].name == name) return static_cast<TextureId>(i);
    Log::Error("No picture named '{0}' in the art library; drawing a plain quad instead", std::string(name));
    return kNoTexture;
}

bool ArtLibrary::Has(std::string_view name) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
}

Sprite ArtLibrary::MakeSprite(std::string_view name, Vec2 worldSize) const {
    Sprite sprite;
    sprite.texture = Find(name);
    sprite.size = worldSize;
    return sprite;
}

// The reference points into the entry vector: an Add may move or replace it, so don't hold it
// across one.
const Image& ArtLibrary::image(TextureId id) {
    Entry& entry = entries_[id < entries_.size() ? id : 0];
    if (entry.drawn || entry.waiting) return entry.image;
    if (deferSlow_ && entry.standIn) {
        entry.image = Image(1, 1);
        entry.image.Set(0, 0, *entry.standIn);
        entry.waiting = true;
        return entry.image;
    }
    Draw(entry);
    return entry.image;
}

void ArtLibrary::Draw(Entry& entry) {
    entry.image = entry.generator ? entry.generator() : Image();
    // Set even when the result is bad, so a failing generator logs once and isn't run again at
    // each use.
    entry.drawn = true;
    entry.waiting = false;
    // Checks the bytes against the size, since readers index by width and height: 96 × 96 needs
    // 36864.
    if (entry.image.empty() || entry.image.rgba.size() != static_cast<size_t>(entry.image.width) * static_cast<size_t>(entry.image.height) * 4u) {
        Log::Error("Picture '{0}' came out empty or malformed; using a white pixel", entry.name);
        entry.image = Image(1, 1);
        entry.image.Set(0, 0, Color::White());
    }
}

// One picture a call, lowest id first, so the cost can be spread over several frames.
bool ArtLibrary::DrawDeferred() {
    for (Entry& entry : entries_) {
        if (!entry.waiting) continue;
        Draw(entry);
        // The stand-in is replaced: backends upload the picture, and a frame
        // kept on screen is drawn again.
        ++entry.version;
        ++revision_;
        return true;
    }
    return false;
}

// Entries start at version 1, so 0 stands for an unknown id.
uint32_t ArtLibrary::version(TextureId id) const { return id < entries_.size() ? entries_[id].version : 0; }

const std::string& ArtLibrary::name(TextureId id) const { return entries_[id < entries_.size() ? id : 0].name; }

}  // namespace eng
