// Scene file keywords: turns the entries into layers and view settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Fills the layer lists, outDirs, tileSize, heading and pitch. startX/Y/Z are
// overwritten by every "pos" line and left alone otherwise.
void parseSceneFile(std::string path, double& startX, double& startY, double& startZ);
// The same for lines already read (sceneLinesOf).
void parseSceneLines(const std::vector<std::string>& lines, double& startX, double& startY, double& startZ);

// Word conversions of the scene file.
double numberOf(const std::string& word);         // leading float, 0 if none
uint32_t sampleStepOf(const std::string& word);   // leading integer; below 1 counts as 1
float colorComponent(const std::string& word);    // 0..255 clamped, NaN -> 255, then / 255
double angleOf(const std::string& word);          // fmod 360, sign of the number
int windowSizeOf(const std::string& word);        // truncated towards zero, NaN -> 0, clamped to int
