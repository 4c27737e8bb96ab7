// Triangle mesh reader: the .node/.ele/.edge/.poly files of one base path.
#pragma once

#include <string>
#include <vector>

#include "model/layers.h"

// Reads every file of the family that exists, then prints the summary line.
// Pipes and devices are refused with a message, unopened. Blank lines and "#"
// comments are skipped; the first other line is the header. Node lines hold
// the numbers the .node header declares (number, coordinates, attributes,
// marker): z is the first attribute (0 without one), the marker 0 without
// one. Lines with too few numbers are skipped and counted, one message per
// file; a line longer than 1 MB ends the file with a message.
void loadMesh(MeshLayer& mesh);
void readNodeFile(MeshLayer& mesh);
void readEleFile(MeshLayer& mesh, int indexBase);
void readEdgeFile(MeshLayer& mesh, int indexBase);
void readPolyFile(MeshLayer& mesh, int indexBase);

// Words split at spaces, each read as a leading decimal number (0 if none).
std::vector<double> splitNumbers(std::string line);
