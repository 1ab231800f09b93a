#pragma once
// The promoted apps of the more-games panel: rows of a link and a picture,
// read from assets/promoted.json (built into the game), and the pictures,
// drawn by code from each row's shape and colours.
//
//   {"version": 1, "apps": [{"name": "Orbit Hop", "link": "https://...",
//     "picture": {"shape": "ring", "top": "#3A0CA3", "bottom": "#4CC9F0", "mark": "#FFFFFF"}}]}
//
// Shapes: "ring", "dot", "stack", "comet", "grid". A row whose link could not
// be opened (see eng::CheckOpenableUrl), or that lacks a field, is left out
// with the reason in `problems`; the other rows are kept.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/ArtLibrary.h"

namespace pegfall {

struct PromotedPicture {
    std::string shape = "dot";
    eng::Color top = eng::Color::White();
    eng::Color bottom = eng::Color::White();
    eng::Color mark = eng::Color::White();
};

struct PromotedApp {
    std::string name;
    std::string link;
    // The picture's name in the art library.
    std::string picture;
    PromotedPicture look;
};

struct PromotedAppsResult {
    std::vector<PromotedApp> apps;
    std::vector<std::string> problems;
};

// Reads rows from JSON text; the art names are "promoted/<row>".
PromotedAppsResult ParsePromotedApps(std::string_view json);
// The rows built in from assets/promoted.json, read once; problems are
// logged as errors the first time.
const std::vector<PromotedApp>& BuiltInPromotedApps();
// A size × size picture of the row: a rounded square in a gradient with the mark on it.
eng::Image DrawPromotedPicture(const PromotedPicture& look, int size);
// Registers each row's picture under its art name (drawn when first needed).
void RegisterPromotedArt(eng::ArtLibrary& art, const std::vector<PromotedApp>& apps);

}  // namespace pegfall
