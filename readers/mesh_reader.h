// Triangle mesh reader: the .node/.ele/.edge/.poly files of one base path.
#pragma once

#include <string>
#include <vector>

#include "model/layers.h"

// Reads every file of the family that exists, then prints the summary line.
void loadMesh(MeshLayer& mesh);
void readNodeFile(MeshLayer& mesh);
void readEleFile(MeshLayer& mesh, int indexBase);
void readEdgeFile(MeshLayer& mesh, int indexBase);
void readPolyFile(MeshLayer& mesh, int indexBase);

// Words split at spaces, each read as a leading decimal number (0 if none).
std::vector<double> splitNumbers(std::string line);
