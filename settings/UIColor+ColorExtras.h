#pragma once

#include <memory>
#include <vector>

class UIColor;

// One of the colour picker's two stock colours (near-transparent black or opaque near-black), chosen uniformly.
std::shared_ptr<UIColor> OVTColorPicker_randomColor();
// One of two stock colours (near-transparent red or opaque slate), chosen uniformly.
std::shared_ptr<UIColor> Extras_randomColor();
// n runs of white, black, red, blue, green from the palette (5 x n colours); empty for n below 1.
std::vector<std::shared_ptr<UIColor>> listOfRandomColorWithLength(long length);
// The colour's hue, saturation and alpha with its brightness 1.3 times as high, at most 1. Nothing for a null
// colour or one that has no hue (a pattern).
std::shared_ptr<UIColor> lighterColor(const std::shared_ptr<UIColor>& color);
// The same with the brightness at 0.75 times.
std::shared_ptr<UIColor> darkerColor(const std::shared_ptr<UIColor>& color);
