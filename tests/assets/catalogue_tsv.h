// The game's catalogue as the artists keep it: assets/src/pictures.tsv and assets/src/sounds.tsv
// (one row per picture or clip, tab-separated, # comments). Tests read it so that the pictures,
// the clips and the scene description are all checked against the one list.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace catalogue {

struct Picture {
  std::string name;
  int width = 0, height = 0;
  std::string layout;  // RGBA, RGB or LA (grey + alpha)
};

struct Clip {
  std::string name;
  bool looped = false;
  int channels = 0, rate = 0, bits = 0;
  double seconds = 0;
};

// The rows of a TSV file, comments and blank lines left out; false with "file:line: what" in
// *error when a row does not have `columns` fields or the file cannot be read.
inline bool ReadRows(const std::string& path, size_t columns,
                     std::vector<std::vector<std::string>>* rows, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = path + ": cannot open";
    return false;
  }
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream words(line);
    for (std::string field; std::getline(words, field, '\t');) fields.push_back(field);
    if (fields.size() != columns) {
      *error = path + ":" + std::to_string(n) + ": expected " + std::to_string(columns) +
               " tab-separated fields";
      return false;
    }
    rows->push_back(std::move(fields));
  }
  if (rows->empty()) {
    *error = path + ": no rows";
    return false;
  }
  return true;
}

// Reads a whole number or a decimal from a field; false when the field holds anything else.
template <class T>
bool Number(const std::string& field, T* value) {
  std::istringstream in(field);
  return (in >> *value) && in.peek() == std::char_traits<char>::eof();
}

inline bool ReadPictures(const std::string& assets_dir, std::vector<Picture>* out,
                         std::string* error) {
  std::vector<std::vector<std::string>> rows;
  if (!ReadRows(assets_dir + "/src/pictures.tsv", 4, &rows, error)) return false;
  for (const auto& r : rows) {
    Picture p{r[0], 0, 0, r[3]};
    if (!Number(r[1], &p.width) || !Number(r[2], &p.height) ||
        (p.layout != "RGBA" && p.layout != "RGB" && p.layout != "LA")) {
      *error = "pictures.tsv: bad row for " + p.name;
      return false;
    }
    out->push_back(std::move(p));
  }
  return true;
}

inline bool ReadClips(const std::string& assets_dir, std::vector<Clip>* out, std::string* error) {
  std::vector<std::vector<std::string>> rows;
  if (!ReadRows(assets_dir + "/src/sounds.tsv", 6, &rows, error)) return false;
  for (const auto& r : rows) {
    Clip c;
    c.name = r[0];
    c.looped = r[1] == "loop";
    if ((r[1] != "loop" && r[1] != "once") || !Number(r[2], &c.channels) ||
        !Number(r[3], &c.rate) || !Number(r[4], &c.bits) || !Number(r[5], &c.seconds)) {
      *error = "sounds.tsv: bad row for " + c.name;
      return false;
    }
    out->push_back(std::move(c));
  }
  return true;
}

}  // namespace catalogue
