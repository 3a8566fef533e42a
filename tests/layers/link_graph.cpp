// Reads the symbol tables of the game's libraries (through nm) and checks the graph of which
// object file needs which: every reference goes to the file's own layer or a lower one, never
// up or sideways to a sibling, and no two files need each other, however indirectly.
//
//   link_graph RANK/LAYER=ARCHIVE ...
//
// Layers of equal rank are siblings. Prints each offending reference and each cycle; exits 1
// when there is any.
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

struct File {
  std::string name;  // layer/archive-member
  std::string layer;
  int rank = 0;
  std::set<std::string> needs;  // undefined symbols
};

bool Strong(char type) {
  // Code, data, read-only data, bss: defined once. Weak and inline definitions (W, V, u) are in
  // every file that uses them and tie nobody to anybody.
  return type == 'T' || type == 'D' || type == 'B' || type == 'R' || type == 'G' || type == 'S';
}

// Tarjan's strongly connected components over files; calls found for each of more than one.
void Components(const std::vector<std::set<size_t>>& edges,
                const std::function<void(const std::vector<size_t>&)>& found) {
  const size_t n = edges.size();
  std::vector<int> index(n, -1), low(n, 0);
  std::vector<bool> on_stack(n, false);
  std::vector<size_t> stack;
  int next = 0;
  std::function<void(size_t)> visit = [&](size_t v) {
    index[v] = low[v] = next++;
    stack.push_back(v);
    on_stack[v] = true;
    for (size_t w : edges[v]) {
      if (index[w] < 0) {
        visit(w);
        low[v] = std::min(low[v], low[w]);
      } else if (on_stack[w]) {
        low[v] = std::min(low[v], index[w]);
      }
    }
    if (low[v] != index[v]) return;
    std::vector<size_t> component;
    size_t w;
    do {
      w = stack.back();
      stack.pop_back();
      on_stack[w] = false;
      component.push_back(w);
    } while (w != v);
    if (component.size() > 1) found(component);
  };
  for (size_t v = 0; v < n; ++v)
    if (index[v] < 0) visit(v);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<File> files;
  std::map<std::string, size_t> definer;  // symbol -> file
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const size_t slash = arg.find('/'), equals = arg.find('=');
    if (slash == std::string::npos || equals == std::string::npos || equals < slash) {
      std::fprintf(stderr, "usage: link_graph RANK/LAYER=ARCHIVE ...\n");
      return 2;
    }
    const int rank = std::stoi(arg.substr(0, slash));
    const std::string layer = arg.substr(slash + 1, equals - slash - 1);
    const std::string archive = arg.substr(equals + 1);
    // --print-file-name gives "archive:member: value type symbol" per line.
    const std::string command = "nm --print-file-name '" + archive + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> nm(popen(command.c_str(), "r"), pclose);
    if (!nm) {
      std::fprintf(stderr, "cannot run nm\n");
      return 2;
    }
    std::map<std::string, size_t> members;
    char line[4096];
    size_t lines = 0;
    while (std::fgets(line, sizeof line, nm.get())) {
      std::string text(line);
      if (!text.empty() && text.back() == '\n') text.pop_back();
      const size_t colon = text.find(':', archive.size() + 1);
      if (text.compare(0, archive.size() + 1, archive + ":") != 0 || colon == std::string::npos)
        continue;
      const std::string member = text.substr(archive.size() + 1, colon - archive.size() - 1);
      // After the member: " value type symbol" or, for an undefined symbol, "  U symbol".
      const std::string rest = text.substr(colon + 1);
      const size_t symbol_at = rest.rfind(' ');
      if (symbol_at == std::string::npos || symbol_at < 2) continue;
      const char type = rest[symbol_at - 1];
      const std::string symbol = rest.substr(symbol_at + 1);
      ++lines;
      auto [it, added] = members.emplace(member, files.size());
      if (added) files.push_back({layer + "/" + member, layer, rank, {}});
      File& file = files[it->second];
      if (type == 'U') {
        file.needs.insert(symbol);
      } else if (Strong(type)) {
        definer.emplace(symbol, it->second);
      }
    }
    if (lines == 0) {
      std::fprintf(stderr, "%s: no symbols read\n", archive.c_str());
      return 2;
    }
  }

  int problems = 0;
  std::vector<std::set<size_t>> edges(files.size());
  for (size_t f = 0; f < files.size(); ++f) {
    for (const std::string& symbol : files[f].needs) {
      const auto it = definer.find(symbol);
      if (it == definer.end() || it->second == f) continue;  // the system's, or its own
      const File &from = files[f], &to = files[it->second];
      edges[f].insert(it->second);
      const bool allowed = from.layer == to.layer || to.rank < from.rank;
      if (!allowed) {
        std::printf("%s needs %s from %s: not a lower layer\n", from.name.c_str(), symbol.c_str(),
                    to.name.c_str());
        ++problems;
      }
    }
  }
  Components(edges, [&](const std::vector<size_t>& component) {
    std::printf("cycle:");
    for (size_t f : component) std::printf(" %s", files[f].name.c_str());
    std::printf("\n");
    ++problems;
  });
  std::printf("%zu files, %d problem%s\n", files.size(), problems, problems == 1 ? "" : "s");
  return problems ? 1 : 0;
}
