/*
 * Keeps three fixed rings of short effects and turns them into quads and texts each frame. A spawn
 * copies the definition into the next slot of its ring and stamps it with the game clock; drawing
 * reads that clock once and works out every position, size and colour from the age, changing
 * nothing in the layer. A negative start marks an empty slot. An expired effect stays in its slot
 * and is skipped until a later spawn overwrites it.
 */
#include "engine/render/EffectLayer.h"
#include "engine/math/FloatMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/render/ArtLibrary.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {

// A well-mixed 32-bit value of a seed and an index (one spark's own numbers).
uint32_t Mix(uint32_t seed, uint32_t index) {
    // Each step can be undone (odd multipliers, shifts folded in by xor), so under one seed two
    // different indices never give the same value.
    uint32_t h = seed ^ (index * 0x9E3779B9u);
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}
// Keeps the top 24 bits, which a float holds exactly, so the result is in [0, 1) and never rounds
// up to 1: 0x80000000 gives 0.5.
float Unit(uint32_t h) { return static_cast<float>(h >> 8) / 16777216.0f; }

// Rises fast, then settles.
float OutCubic(float t) {
    // Maps 0 to 0 and 1 to 1; halfway through, 1 - 0.125 = 0.875 of the way is already covered.
    const float u = 1.0f - t;
    return 1.0f - u * u * u;
}

// The separate stream of the sparks: the cosmetic seed, on a stream of its own.
constexpr uint64_t kSparkStream = 0x5BA4C5u;

}  // namespace

EffectLayer::EffectLayer() { sortingOrder = 40; }

void EffectLayer::Awake() {
    // The picture ids are looked up once here, so drawing needs no search.
    ArtLibrary& art = engine().Service<Renderer>().art();
    glow_ = art.Find(art::kGlow);
    dot_ = art.Find(art::kSoftDot);
}

// A missing renderer counts as not drawing. Spawns then return before they touch a ring index or
// the spark generator.
bool EffectLayer::drawing() const {
    const Renderer* renderer = engine().FindService<Renderer>();
    return renderer && renderer->backend().drawsPixels();
}

double EffectLayer::now() const { return engine().time.time; }

void EffectLayer::SpawnText(const FloatingTextDef& def) {
    if (!drawing()) return;
    // Slots are filled in turn, so this one holds the oldest spawn and is taken even if it is
    // still showing: the 17th text replaces the first.
    Text& slot = texts_[static_cast<size_t>(nextText_)];
    nextText_ = (nextText_ + 1) % kTextCapacity;
    slot.def = def;
    // Counted in bytes: at most 47 are copied, which leaves the last of the 48 chars for the
    // terminator.
    const size_t length = std::min(def.text.size(), static_cast<size_t>(kTextLength));
    std::memcpy(slot.chars.data(), def.text.data(), length);
    slot.chars[length] = '\0';
    // The copied definition still views the caller's characters, which may be gone by the time it
    // is drawn, so the view is moved to the slot's own copy. This has to follow the copy of def.
    slot.def.text = std::string_view(slot.chars.data(), length);
    // A delayed text gets a start in the future and holds its slot while it waits; a negative
    // delay counts as none.
    slot.start = now() + std::max(def.delay, 0.0f);
}

void EffectLayer::SpawnSparks(const SparkBurstDef& def) {
    if (!drawing()) return;
    Burst& slot = bursts_[static_cast<size_t>(nextBurst_)];
    nextBurst_ = (nextBurst_ + 1) % kBurstCapacity;
    // Seeded at the first burst, when the match's cosmetic seed is set.
    if (!seeded_) {
        sparks_.Seed(engine().random.SeedValue(), kSparkStream);
        // Later bursts carry on the same stream. Seeding again for each would restart it and give
        // bursts of equal definition the same scatter.
        seeded_ = true;
    }
    slot.def = def;
    // One draw per burst, whatever its count; the numbers of its sparks are derived from this seed
    // while drawing.
    slot.seed = sparks_.NextUInt32();
    slot.start = now();
}

void EffectLayer::SpawnFlash(const FlashDef& def) {
    if (!drawing()) return;
    Flash& slot = flashes_[static_cast<size_t>(nextFlash_)];
    nextFlash_ = (nextFlash_ + 1) % kFlashCapacity;
    slot.def = def;
    slot.start = now();
}

void EffectLayer::Clear() {
    // Only the starts are reset: the ring positions and the spark generator carry on from where
    // they were.
    for (Text& t : texts_) t.start = -1.0;
    for (Burst& b : bursts_) b.start = -1.0;
    for (Flash& f : flashes_) f.start = -1.0;
}

int EffectLayer::liveTexts() const {
    const double t = now();
    return static_cast<int>(std::count_if(texts_.begin(), texts_.end(), [t](const Text& e) {
        return e.start >= 0.0 && t - e.start < e.def.seconds;
    }));
}

int EffectLayer::liveBursts() const {
    const double t = now();
    return static_cast<int>(std::count_if(bursts_.begin(), bursts_.end(), [t](const Burst& e) {
        return e.start >= 0.0 && t >= e.start && t - e.start < e.def.seconds;
    }));
}

int EffectLayer::liveFlashes() const {
    const double t = now();
    return static_cast<int>(std::count_if(flashes_.begin(), flashes_.end(), [t](const Flash& e) {
        return e.start >= 0.0 && t >= e.start && t - e.start < e.def.seconds;
    }));
}

void EffectLayer::Draw(DrawContext& context) const {
    const double time = now();
    // All three kinds share one sortingOrder, so the order of these calls puts sparks over flashes
    // and texts over both.
    DrawFlashes(context, time);
    DrawBursts(context, time);
    DrawTexts(context, time);
}

void EffectLayer::DrawFlashes(DrawContext& context, double time) const {
    for (const Flash& flash : flashes_) {
        if (flash.start < 0.0 || time < flash.start) continue;
        // The floor keeps a duration of zero from dividing by zero.
        const float t = static_cast<float>(time - flash.start) / std::max(flash.def.seconds, 1e-3f);
        if (t >= 1.0f) continue;
        const Vec3 screen = context.view.WorldToScreenPoint(flash.def.position);
        const float ppu = context.view.PixelsPerUnitAt(screen.z);
        // With sizes 0.3 to 1.2 at t = 0.5, the diameter is 0.3 + 0.9 * 0.875 = 1.0875 world
        // units, then turned into pixels at the flash's depth.
        const float size = (flash.def.fromSize + (flash.def.toSize - flash.def.fromSize) * OutCubic(t)) * ppu;
        QuadCommand quad;
        quad.texture = flash.def.texture != kNoTexture ? flash.def.texture : glow_;
        quad.position = {screen.x, screen.y};
        quad.size = {size, size};
        quad.color = flash.def.color.WithAlpha(flash.def.color.a * (1.0f - t) * (1.0f - t));
        quad.blend = BlendMode::Additive;
        context.list.AddQuad(quad, DrawLayer::World, sortingOrder);
    }
}

void EffectLayer::DrawBursts(DrawContext& context, double time) const {
    for (const Burst& burst : bursts_) {
        if (burst.start < 0.0 || time < burst.start) continue;
        const SparkBurstDef& def = burst.def;
        const float age = static_cast<float>(time - burst.start);
        // A burst of zero seconds always stops here, so the division by life below never meets a
        // zero.
        if (age >= def.seconds) continue;
        const Vec3 origin = context.view.WorldToScreenPoint(def.position);
        const float ppu = context.view.PixelsPerUnitAt(origin.z);
        for (int i = 0; i < def.count; ++i) {
            // The same seed and index give the same number every frame, so a spark keeps its
            // course with nothing stored for it. Mixing h again with 1 and 2 gives separate
            // numbers for speed and life.
            const uint32_t h = Mix(burst.seed, static_cast<uint32_t>(i));
            // The arc is centred on the direction: 90 with an arc of 60 spreads from 60 to 120
            // degrees.
            const float angle = (def.direction + (Unit(h) - 0.5f) * def.arc) * kDegToRad;
            const float speed = def.minSpeed + (def.maxSpeed - def.minSpeed) * Unit(Mix(h, 1u));
            // Each spark lives between half and all of the burst's time.
            const float life = def.seconds * (0.5f + 0.5f * Unit(Mix(h, 2u)));
            if (age >= life) continue;
            // The speed decays as e^(-3k), and the distance below is its integral over the age. At
            // the end of its life a spark has covered about 0.32 * speed * life.
            const float k = age / life;
            // Drag slows the sparks; gravity bends them.
            const float travelled = speed * life * (1.0f - eng::math::Exp(-3.0f * k)) / 3.0f;
            const Vec2 direction{eng::math::Cos(angle), eng::math::Sin(angle)};
            const Vec2 at{direction.x * travelled, direction.y * travelled + 0.5f * def.gravity * age * age};
            // The spark points along its motion.
            const Vec2 velocity{direction.x * speed * eng::math::Exp(-3.0f * k), direction.y * speed * eng::math::Exp(-3.0f * k) + def.gravity * age};
            QuadCommand quad;
            quad.texture = dot_;
            quad.position = {origin.x + at.x * ppu, origin.y + at.y * ppu};
            const float shrink = 1.0f - k;
            // The floor of one pixel keeps a shrinking or distant spark from becoming too thin to
            // show.
            quad.size = {std::max(def.length * shrink * ppu, 1.0f), std::max(def.width * shrink * ppu, 1.0f)};
            quad.rotation = eng::math::Atan2(velocity.y, velocity.x) * kRadToDeg;
            // Hot white at birth, cooling into the burst's colour.
            quad.color = Lerp(Color::White(), def.color, std::min(1.0f, k * 2.5f)).WithAlpha(def.color.a * (1.0f - k * k));
            quad.blend = BlendMode::Additive;
            context.list.AddQuad(quad, DrawLayer::World, sortingOrder);
        }
    }
}

void EffectLayer::DrawTexts(DrawContext& context, double time) const {
    for (const Text& text : texts_) {
        if (text.start < 0.0 || time < text.start) continue;
        const FloatingTextDef& def = text.def;
        const float t = static_cast<float>(time - text.start) / std::max(def.seconds, 1e-3f);
        if (t >= 1.0f) continue;
        // The rise is added in world units before projection, so it scales with the view just as
        // the font does.
        const Vec3 world{def.position.x, def.position.y + def.rise * OutCubic(t), def.position.z};
        Vec3 screen = context.view.WorldToScreenPoint(world);
        const float ppu = context.view.PixelsPerUnitAt(screen.z);
        // Pops in a little larger, then holds; fades over the last third.
        const float pop = 1.0f + 0.35f * std::max(0.0f, 1.0f - t * 6.0f);
        // Reaches 0 just as the text ends: at t = 0.83 it is 1 - 0.17 / 0.34 = 0.5.
        const float alpha = t < 0.66f ? 1.0f : 1.0f - (t - 0.66f) / 0.34f;
        TextCommand command;
        command.fontSize = def.size * ppu * pop;
        if (def.keepOnScreen) {
            // Counted in letters, not bytes ("×" is two); the bold face's digits and
            // signs are about 0.7 em wide, wider than its average letter.
            const auto letters = std::count_if(def.text.begin(), def.text.end(),
                                               [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
            // Half the estimated width, 0.72 em a letter, plus a margin of 4 pixels: 5 letters at
            // 40 pixels give 72 + 4 = 76.
            const float half = 0.36f * command.fontSize * static_cast<float>(letters) + 4.0f;
            const float width = context.list.screenSize.x;
            // A text wider than the screen stays where it is, since the lower limit would lie
            // above the upper one.
            if (2.0f * half < width) screen.x = Clamp(screen.x, half, width - half);
        }
        command.style = FontStyle::Bold;
        command.box = {screen.x, screen.y, 0.0f, 0.0f};
        if (def.outline) {
            command.color = Color(0.02f, 0.03f, 0.08f, 0.75f * alpha * def.color.a);
            // The outline is four dark copies shifted diagonally, by 3 pixels for a 50-pixel font
            // and never less than 2. They are added before the coloured text so that it lies over
            // them.
            const float o = std::max(2.0f, command.fontSize * 0.06f);
            for (const Vec2 d : {Vec2{o, -o}, Vec2{-o, -o}, Vec2{o, o}, Vec2{-o, o}}) {
                command.box = {screen.x + d.x, screen.y + d.y, 0.0f, 0.0f};
                context.list.AddText(def.text, command, DrawLayer::World, sortingOrder);
            }
        }
        command.color = def.color.WithAlpha(def.color.a * alpha);
        // The outline loop leaves the box at its last shifted corner, so it is set back to the
        // centre.
        command.box = {screen.x, screen.y, 0.0f, 0.0f};
        context.list.AddText(def.text, command, DrawLayer::World, sortingOrder);
    }
}

}  // namespace eng
