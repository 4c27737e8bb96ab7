// The scene file's words read as numbers, the same way by the layer lines
// and the style lines: a leading number counts, the rest of the word not.
#pragma once

#include <cstdint>
#include <string>

double numberOf(const std::string& word);         // leading float, 0 if none
uint32_t sampleStepOf(const std::string& word);   // leading integer; below 1 counts as 1
float colorComponent(const std::string& word);    // 0..255 clamped, NaN -> 255, then / 255
double angleOf(const std::string& word);          // fmod 360, sign of the number
int windowSizeOf(const std::string& word);        // truncated towards zero, NaN -> 0, clamped to int
