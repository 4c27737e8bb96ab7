// 2DM meshes (ND, E3T, E4Q, E6T, E8Q lines; 1-based ids) with the ASCII DAT
// datasets beside them: every <base>*.dat of the 2DM's folder, in the
// current form (BEGSCL, BEGVEC) or the older one (SCALAR, VECTOR).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "model/bounded_lines.h"
#include "model/numbers.h"
#include "model/file_checks.h"
#include "model/messages.h"
#include "readers/mesh_result_parts.h"
#include "readers/time_units.h"

namespace {

std::vector<std::string> words(const std::string& line) { return wordsOf(line, " \t\r"); }

// Base 10, and the whole word must be consumed: "12a" and the empty word both give false.
bool wholeNumber(const std::string& word, long long& value) {
    char* end = nullptr;
    value = std::strtoll(word.c_str(), &end, 10);
    return end != word.c_str() && *end == '\0';
}

// value is written only when finiteWord yields a number; otherwise it keeps what it held.
bool realNumber(const std::string& word, double& value) {
    const std::optional<double> read = finiteWord(word);
    if (read) value = *read;
    return read.has_value();
}

// Seconds since 1970 of a Julian day; false for a day beyond any number of seconds.
bool julianSeconds(const std::string& word, double& seconds) {
    double day = 0;
    // 2440587.5 is the Julian day of the 1970 epoch, so day 2440588.5 gives 86400 seconds. The
    // product is checked before storing, so seconds is left untouched on failure.
    if (!realNumber(word, day) || !std::isfinite((day - 2440587.5) * 86400.0)) return false;
    seconds = (day - 2440587.5) * 86400.0;
    return true;
}

// A node as read, still under its file id until the nodes are sorted.
struct IdNode {
    long long id;
    double x, y, z;
};
// Corner node ids as written; they are mapped to node positions after sorting.
struct IdFace {
    long long id;
    std::vector<long long> nodes;
};

// Positions of the corner node ids in each element card's numbers.
bool cornersOf(const std::string& card, std::vector<int>& corners) {
    // The numbers counted here follow the element id. Six-node triangles take every second
    // position and eight- or nine-node quads take 0, 2, 4 and 6.
    if (card == "E3T") corners = {0, 1, 2};
    else if (card == "E4Q") corners = {0, 1, 2, 3};
    else if (card == "E6T") corners = {0, 2, 4};
    else if (card == "E8Q" || card == "E9Q") corners = {0, 2, 4, 6};
    else return false;
    return true;
}

bool read2dmFile(const std::string& path, MeshResult& mesh, std::string& error) {
    std::error_code code;
    const auto bytes = std::filesystem::file_size(path, code);
    // Each node or face costs less than 40 bytes held for every 10 bytes of text.
    if (!code && !meshMemoryAllows(static_cast<int64_t>(bytes) * 4, "mesh", error)) return false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot be opened";
        return false;
    }
    std::vector<IdNode> nodes;
    std::vector<IdFace> faces;
    std::string line;
    long long lineNumber = 0, shortLines = 0;
    // The loop runs while the last read ended at a newline, so a final line without one is still
    // handled, and then the loop stops.
    for (LineEnd end = LineEnd::newline; end == LineEnd::newline;) {
        end = readBoundedLine(file, line);
        ++lineNumber;
        if (end == LineEnd::tooLong) {
            std::fclose(file);
            error = "line " + std::to_string(lineNumber) + " is longer than 1 MB";
            return false;
        }
        const std::vector<std::string> w = words(line);
        if (w.empty()) continue;
        // Cards match in any case. Cards other than ND and the element cards are passed over
        // silently.
        const std::string card = upperCase(w[0]);
        std::vector<int> corners;
        if (card == "ND") {
            IdNode node;
            if (w.size() < 5 || !wholeNumber(w[1], node.id) || !realNumber(w[2], node.x) ||
                !realNumber(w[3], node.y) || !realNumber(w[4], node.z)) {
                ++shortLines;
                continue;
            }
            nodes.push_back(node);
        } else if (cornersOf(card, corners)) {
            IdFace face;
            long long id = 0;
            // The line needs the card, the id and every number up to the highest corner position:
            // for E6T that is 2 + 4 + 1 = 7 words.
            bool good = w.size() >= 2 + static_cast<size_t>(corners.back()) + 1 && wholeNumber(w[1], face.id);
            for (size_t k = 0; good && k < corners.size(); ++k) {
                // The first corner that is not a whole number ends the loop, and the face is
                // dropped as a short line.
                good = wholeNumber(w[2 + corners[k]], id);
                face.nodes.push_back(id);
            }
            if (!good) {
                ++shortLines;
                continue;
            }
            faces.push_back(std::move(face));
        }
    }
    std::fclose(file);
    if (shortLines > 0)
        emitMessage(MessageKind::Problem, "mesh result %s: %lld ND or element lines without their numbers, skipped\n",
                    path.c_str(), shortLines);
    // Datasets list nodes in id order, whatever order the lines came in.
    auto byId = [](const auto& a, const auto& b) { return a.id < b.id; };
    // Stable sorting keeps file order among equal ids, so duplicate node ids end up next to each
    // other for the check below.
    if (!std::is_sorted(nodes.begin(), nodes.end(), byId)) std::stable_sort(nodes.begin(), nodes.end(), byId);
    if (!std::is_sorted(faces.begin(), faces.end(), byId)) std::stable_sort(faces.begin(), faces.end(), byId);
    for (size_t k = 1; k < nodes.size(); ++k)
        if (nodes[k].id == nodes[k - 1].id) {
            error = "node id " + std::to_string(nodes[k].id) + " appears twice";
            return false;
        }
    // Nodes are now in id order, so position k holds the k-th value of a dataset.
    mesh.nodeX.resize(nodes.size());
    mesh.nodeY.resize(nodes.size());
    mesh.bed.resize(nodes.size());
    for (size_t k = 0; k < nodes.size(); ++k) {
        mesh.nodeX[k] = nodes[k].x;
        mesh.nodeY[k] = nodes[k].y;
        mesh.bed[k] = static_cast<float>(nodes[k].z);
    }
    mesh.cornersPerFace = 0;
    // Face f's corners are faceNodes[faceStart[f]] up to faceStart[f+1]; a triangle followed by a
    // quad gives 0, 3, 7.
    mesh.faceStart.assign(1, 0);
    mesh.faceNodes.clear();
    for (const IdFace& face : faces) {
        for (long long id : face.nodes) {
            // Binary search over the sorted nodes turns a node id into its position.
            auto found = std::lower_bound(nodes.begin(), nodes.end(), id,
                                          [](const IdNode& node, long long key) { return node.id < key; });
            if (found == nodes.end() || found->id != id) {
                error = "element " + std::to_string(face.id) + " names node " + std::to_string(id) +
                        ", which the mesh does not have";
                return false;
            }
            mesh.faceNodes.push_back(static_cast<int32_t>(found - nodes.begin()));
        }
        mesh.faceStart.push_back(static_cast<int64_t>(mesh.faceNodes.size()));
    }
    return true;
}

// A dataset's node or face count; counts no mesh has are held at a bound, so
// that the value lines a step needs (nodes and faces) stay a defined sum.
long long datCount(long long number) { return std::clamp(number, -1LL, std::numeric_limits<long long>::max() / 4); }

// A dataset as the scan finds it.
struct Dataset {
    // nodes and faces stay -1 until an ND or an NC/NE card sets them.
    MeshQuantity quantity;
    long long nodes = -1, faces = -1;
    std::vector<double> times;
};

// Value lines start with a finite number; card lines start with a word.
bool isValueLine(const std::vector<std::string>& w) {
    double value;
    return !w.empty() && realNumber(w[0], value);
}

// The text between the first pair of quotes, or up to the end of the line when the quote is left
// open. Without quotes, the words after the card are joined by single spaces: NAME Water Depth
// gives "Water Depth".
std::string unquoted(const std::string& line) {
    const size_t open = line.find('"');
    if (open != std::string::npos) {
        const size_t close = line.find('"', open + 1);
        return line.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    }
    const std::vector<std::string> w = words(line);
    std::string name;
    for (size_t k = 1; k < w.size(); ++k) name += (k > 1 ? " " : "") + w[k];
    return name;
}

// Lists the datasets of one DAT file with the byte offset of every step's
// first line; a step of another size than the dataset declares ends it.
void scanDat(const std::string& path, MeshResult& mesh, std::vector<Dataset>& found) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        emitMessage(MessageKind::Problem, "mesh result %s: dataset file %s cannot be opened\n", mesh.path.c_str(),
                    path.c_str());
        return;
    }
    const char* meshPath = mesh.path.c_str();
    Dataset current;
    // open: a dataset has begun and is not yet stored. broken: a bad step was seen, and later TS
    // cards of this dataset are ignored.
    bool open = false, broken = false;
    // The older form (SCALAR or VECTOR, no BEGSCL): STAT says whether each
    // step starts with the faces' active flags, and TS gives the time alone.
    bool older = false, olderFlags = false, started = false;
    // Multiplies each step time into seconds; it defaults to 3600 and is not reset between
    // datasets of one file.
    double hours = 3600;
    // expected and held are the value lines a step should have and the ones it has.
    long long expected = 0, held = 0, lineNumber = 0;
    bool inStep = false;
    // When a step's line count differs from the one expected, its time and offset are removed. For
    // example, ND 100 with no flags and 98 value lines drops that step and marks the dataset
    // broken.
    auto endStep = [&](bool atEnd) {
        if (!inStep) return;
        inStep = false;
        if (held == expected) return;
        const size_t step = current.times.size() - 1;
        emitMessage(MessageKind::Problem,
                    "mesh result %s: dataset \"%s\" of %s: step %zu holds %lld of %lld value lines%s: it and the "
                    "steps after it are not read\n",
                    meshPath, current.quantity.name.c_str(), path.c_str(), step, held, expected,
                    atEnd ? " (the file ends)" : "");
        current.times.pop_back();
        current.quantity.stepOffsets.pop_back();
        broken = true;
    };
    // A dataset with no step left is not stored.
    auto finish = [&]() {
        if (open && !current.times.empty()) found.push_back(current);
        open = false;
    };
    std::string line;
    for (LineEnd end = LineEnd::newline; end == LineEnd::newline;) {
        end = readBoundedLine(file, line);
        ++lineNumber;
        if (end == LineEnd::tooLong) {
            emitMessage(MessageKind::Problem, "mesh result %s: %s line %lld: longer than 1 MB, the rest is not read\n",
                        meshPath, path.c_str(), lineNumber);
            break;
        }
        const std::vector<std::string> w = words(line);
        if (w.empty()) continue;
        // Value lines are only counted here; readDatStep reads them later from the stored offsets.
        if (isValueLine(w)) {
            if (inStep) ++held;
            continue;
        }
        // Any card line closes the current step.
        endStep(false);
        const std::string card = upperCase(w[0]);
        long long number = 0;
        // A new dataset card stores the previous one even when no ENDDS came before it.
        if (card == "BEGSCL" || card == "BEGVEC" || card == "SCALAR" || card == "VECTOR") {
            finish();
            current = Dataset{};
            current.quantity.vector = card == "BEGVEC" || card == "VECTOR";
            current.quantity.datPath = path;
            older = card == "SCALAR" || card == "VECTOR";
            olderFlags = false;
            started = true;
            // The older form has no NAME card: the file's name (without
            // folder and .dat) names it, and tells a depth from a level.
            current.quantity.name = older ? std::filesystem::path(path).stem().string() : lowerCase(path);
            open = true;
            broken = false;
        } else if (card == "ND" && w.size() > 1 && wholeNumber(w[1], number)) {
            current.nodes = datCount(number);
        } else if ((card == "NC" || card == "NE") && w.size() > 1 && wholeNumber(w[1], number)) {
            current.faces = datCount(number);
        } else if (older && (card == "STAT" || card == "ST")) {
            // Flags are assumed unless the card's number reads as exactly 0.
            olderFlags = w.size() < 2 || !wholeNumber(w[1], number) || number != 0;
        } else if (card == "NAME") {
            current.quantity.name = unquoted(line);
        } else if (card == "TIMEUNITS" && w.size() > 1) {
            const std::string unit = lowerCase(w[1]);
            // An unknown unit falls back to hours.
            hours = unit == "seconds" ? 1 : unit == "minutes" ? 60 : unit == "days" ? 86400 : 3600;
        } else if (card == "RT_JULIAN" && w.size() > 1 && julianSeconds(w[1], mesh.originSeconds)) {
            mesh.hasOrigin = true;
        } else if (card == "TS" && open && !broken && w.size() > 1) {
            double time = 0;
            // In the older form with flags, the status defaults to 1.
            long long status = older && olderFlags;
            // The older form may write "TS time" alone; otherwise the card is "TS status time". So
            // "TS 0 1.5" with minutes gives 90 seconds.
            const bool timeAlone = older && w.size() == 2;
            const bool read = timeAlone ? realNumber(w[1], time)
                                        : w.size() > 2 && wholeNumber(w[1], status) && realNumber(w[2], time);
            // A time beyond any number of seconds is as malformed as no number.
            if (!read || !std::isfinite(time * hours)) continue;
            current.quantity.statusFlags = status != 0;
            // Nodes, plus faces when flags are present: 100 nodes and 50 faces with flags give 150
            // lines. datCount keeps this sum defined.
            expected = current.nodes + (status != 0 ? current.faces : 0);
            held = 0;
            inStep = true;
            current.times.push_back(time * hours);
            // The position after the TS line is the start of the step's first value line.
            current.quantity.stepOffsets.push_back(std::ftell(file));
        } else if (card == "ENDDS") {
            finish();
        }
    }
    // Closes a step cut short by the end of the file, marking the message accordingly.
    endStep(true);
    finish();
    std::fclose(file);
    // started stays false only when no dataset card was seen at all.
    if (!started)
        emitMessage(MessageKind::Problem,
                    "mesh result %s: dataset file %s holds no dataset (no BEGSCL, BEGVEC, SCALAR or VECTOR line): not "
                    "read\n",
                    meshPath, path.c_str());
}

// The DAT files beside a 2DM: <base>*.dat (any case) in its folder, by name.
std::vector<std::string> datFilesBeside(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path mesh(path);
    // Case-insensitive prefix and suffix match: a mesh Run.2dm takes run.dat and RUN_depth.DAT.
    const std::string base = lowerCase(mesh.stem().string());
    std::vector<std::string> files;
    std::error_code code;
    fs::path folder = mesh.parent_path().empty() ? fs::path(".") : mesh.parent_path();
    // An error from the directory iterator ends the listing with whatever was found so far.
    for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
        const std::string name = lowerCase(it->path().filename().string());
        if (name.size() >= base.size() + 4 && name.compare(0, base.size(), base) == 0 &&
            name.compare(name.size() - 4, 4, ".dat") == 0)
            files.push_back(it->path().string());
    }
    // Sorting by full path fixes the dataset order, and that order decides which dataset takes
    // each role below.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

// Reads the mesh, scans every DAT file beside it, and then keeps each dataset whose counts fit the
// mesh, whose step count matches the first time-varying dataset and whose name is new, assigning
// roles by name.
bool open2dm(const std::string& path, MeshResult& mesh, MeshRoles& roles, std::string& error) {
    if (!read2dmFile(path, mesh, error)) return false;
    std::vector<Dataset> datasets;
    for (const std::string& file : datFilesBeside(path)) {
        // Pipes, devices and missing files are skipped before they are opened.
        if (refuseSpecialFile(file) || !fileExists(file)) continue;
        scanDat(file, mesh, datasets);
    }
    const long long nodes = meshNodeCount(mesh), faces = meshFaceCount(mesh);
    const Dataset* first = nullptr;
    for (Dataset& dataset : datasets) {
        const char* name = dataset.quantity.name.c_str();
        // The face count matters only when the steps carry face flags.
        if (dataset.nodes != nodes || (dataset.quantity.statusFlags && dataset.faces != faces)) {
            emitMessage(MessageKind::Problem,
                        "mesh result %s: dataset \"%s\" is for %lld nodes and %lld faces, the mesh has %lld and "
                        "%lld: not read\n",
                        path.c_str(), name, dataset.nodes, dataset.faces, nodes, faces);
            continue;
        }
        // A dataset with one step is treated as constant over time.
        dataset.quantity.timeVarying = dataset.times.size() > 1;
        if (dataset.quantity.timeVarying) {
            // The first time-varying dataset sets the mesh's times; the others must have the same
            // number of steps, but their time values are not compared.
            if (!first) {
                first = &dataset;
                mesh.times = dataset.times;
                mesh.hasTimes = true;
            } else if (dataset.times.size() != first->times.size()) {
                emitMessage(MessageKind::Problem,
                            "mesh result %s: dataset \"%s\" has %zu steps, \"%s\" has %zu: not read\n", path.c_str(),
                            name, dataset.times.size(), first->quantity.name.c_str(), first->times.size());
                continue;
            }
        }
        if (findMeshQuantity(mesh, dataset.quantity.name) >= 0) {
            emitMessage(MessageKind::Problem, "mesh result %s: a second dataset \"%s\", not read\n", path.c_str(),
                        name);
            continue;
        }
        mesh.quantities.push_back(dataset.quantity);
        const int index = static_cast<int>(mesh.quantities.size()) - 1;
        const std::string lowerName = lowerCase(dataset.quantity.name);
        // Substring match on the lowercased name.
        auto has = [&](const char* part) { return lowerName.find(part) != std::string::npos; };
        // In each role the first matching dataset wins. Speed names are tested before depth, so
        // "depth-averaged speed" becomes the speed.
        if (dataset.quantity.vector) {
            if ((has("velocity") || has("vel")) && roles.velocity < 0) roles.velocity = index;
        } else if (has("speed") || has("velocity mag") || has("velocity_mag")) {
            if (roles.speed < 0) roles.speed = index;
        } else if (has("depth")) {
            if (roles.depth < 0) roles.depth = index;
        } else if (has("water level") || has("water_level") || has("waterlevel") || has("water surface") ||
                   has("stage") || has("wse") || has("water elevation")) {
            if (roles.stage < 0) roles.stage = index;
        }
    }
    if (mesh.hasOrigin) mesh.originText = formatUtc(mesh.originSeconds);
    return true;
}

// Rereads one step from its stored offset. Each node gets one value, or two for vectors, and nodes
// that touch no active face are set to NaN when the step carries flags.
bool readDatStep(const MeshResult& mesh, const MeshQuantity& quantity, int step, std::vector<float>& values,
                 std::string& error) {
    const size_t nodes = static_cast<size_t>(meshNodeCount(mesh)), faces = static_cast<size_t>(meshFaceCount(mesh));
    const size_t width = quantity.vector ? 2 : 1;
    // A constant dataset serves step 0 for every step asked for.
    const size_t index = quantity.timeVarying ? static_cast<size_t>(step) : 0;
    if (index >= quantity.stepOffsets.size()) {
        error = "dataset \"" + quantity.name + "\" has no step " + std::to_string(step);
        return false;
    }
    FILE* file = std::fopen(quantity.datPath.c_str(), "rb");
    if (!file || std::fseek(file, static_cast<long>(quantity.stepOffsets[index]), SEEK_SET) != 0) {
        if (file) std::fclose(file);
        error = "dataset file " + quantity.datPath + " cannot be read";
        return false;
    }
    std::vector<char> active;
    // Values start as NaN, so a word that does not read as a number leaves its value NaN.
    values.assign(nodes * width, std::numeric_limits<float>::quiet_NaN());
    std::string line;
    size_t taken = 0, flags = 0;
    const size_t wantedFlags = quantity.statusFlags ? faces : 0;
    // Reading stops at the first non-blank line that is not a value line, which is the next card.
    while (taken < nodes && readBoundedLine(file, line) != LineEnd::tooLong) {
        const std::vector<std::string> w = words(line);
        // A blank line at the end of the file is not skipped: it fails the value test below and
        // ends the loop.
        if (w.empty() && !std::feof(file)) continue;
        if (!isValueLine(w)) break;
        // The first lines of a flagged step are the faces' active flags; a word other than "0"
        // counts as active.
        if (flags < wantedFlags) {
            active.push_back(w[0] != "0");
            ++flags;
            continue;
        }
        for (size_t k = 0; k < width; ++k) {
            double value = std::numeric_limits<double>::quiet_NaN();
            // A vector line gives two words, "1.5 -0.2"; a missing second word leaves that
            // component NaN.
            if (k < w.size() && realNumber(w[k], value)) values[taken * width + k] = static_cast<float>(value);
        }
        ++taken;
    }
    std::fclose(file);
    if (taken < nodes) {
        error = "dataset \"" + quantity.name + "\" step " + std::to_string(step) + " ends after " +
                std::to_string(taken) + " of " + std::to_string(nodes) + " values";
        return false;
    }
    if (quantity.statusFlags && active.size() == faces) {
        // A node touching no active face has no value.
        std::vector<char> wet(nodes, 0);
        // Marks every corner of each active face through the faceStart offsets.
        for (size_t f = 0; f < faces; ++f)
            if (active[f])
                for (int64_t k = meshFaceStart(mesh, f), end = meshFaceStart(mesh, f + 1); k < end; ++k)
                    wet[mesh.faceNodes[k]] = 1;
        for (size_t n = 0; n < nodes; ++n)
            if (!wet[n])
                for (size_t k = 0; k < width; ++k) values[n * width + k] = std::numeric_limits<float>::quiet_NaN();
    }
    return true;
}
