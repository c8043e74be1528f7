#pragma once

#include <string>
#include <vector>

// A piece of art the definitions name: an image, or a template that scene
// objects are made from. It holds the resource's bytes as loaded; the
// screens that show it decode it.
struct ArtAsset {
    std::string name;
    std::vector<unsigned char> bytes;
};

struct ImageAsset : ArtAsset {};
struct TemplateAsset : ArtAsset {};
