/*
 * Builds the board page as one string: a fixed head, then a line saying the table is empty or a
 * row for each entry, then the closing tags. Text fields pass through Escaped before they are
 * joined into the markup; numbers are written as they are. Nothing is sorted or numbered here: the
 * entries come in order with their places.
 */
#include "board/page.h"

namespace brumvik::board {

namespace {

// Works in a single pass, so the ampersand of a replacement is not escaped again. Both quotes are
// covered because the result also goes inside a quoted attribute. Russian letters pass unchanged,
// since their UTF-8 bytes are all 0x80 or above.
std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The game page's sky, its tiled background and its cream-to-amber lettering with a dark brown
// outline (dist/web/index.html's .line), as one style.
constexpr const char* kHead = R"(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Brumvik! world table</title>
<link rel="icon" type="image/png" href="share/brumvik/icon/icon32.png">
<style>
  body { margin: 0; min-height: 100vh; color: #3a2210;
         font: bold 18px "DejaVu Sans", "Verdana", sans-serif;
         background: #a5d8f6 url(share/brumvik/textures/bk.png) 0 0 / 256px 256px repeat; }
  main { max-width: 46em; margin: 0 auto; padding: 2em 1em; }
  h1 { margin: 0 0 0.8em; text-align: center; font-size: min(9vw, 48px); letter-spacing: 0.02em;
       color: #ffd866; -webkit-text-stroke: 0.05em #3a2210;
       text-shadow: 0 0.08em 0.06em rgba(0, 0, 0, 0.35); }
  table { width: 100%; border-collapse: collapse; background: rgba(255, 251, 232, 0.85);
          border: 3px solid #3a2210; border-radius: 8px; }
  th, td { padding: 0.35em 0.6em; text-align: left; }
  th { background: #f4a31c; color: #3a2210; }
  tr:nth-child(even) td { background: rgba(255, 224, 122, 0.45); }
  td.n { text-align: right; font-variant-numeric: tabular-nums; }
  a { color: #8a3a00; }
  p.none { text-align: center; }
</style>
</head>
<body>
<main>
<h1>Brumvik! world table</h1>
)";

}  // namespace

// Any number but 1 gives green; there is no failure for an unexpected one.
std::string CarName(int car) { return car == 1 ? "orange" : "green"; }

// The id is joined in as it is, with no escaping.
std::string ReplayPath(const std::string& id) { return "/api/v1/replays/" + id; }

std::string BoardPage(const std::vector<PageEntry>& entries) {
  std::string page = kHead;
  if (entries.empty()) {
    page += "<p class=\"none\">No games on the table yet.</p>\n";
  } else {
    page +=
        "<table>\n<tr><th>#</th><th>Name</th><th>Score</th><th>Level</th><th>Car</th>"
        "<th>Date</th><th></th></tr>\n";
    for (const PageEntry& e : entries) {
      // The watch link is relative, so it opens the index.html beside the address the page was
      // read from.
      page += "<tr><td class=\"n\">" + std::to_string(e.place) + "</td><td>" + Escaped(e.name) +
              "</td><td class=\"n\">" + std::to_string(e.score) + "</td><td class=\"n\">" +
              std::to_string(e.level) + "</td><td>" + Escaped(e.car) + "</td><td>" +
              Escaped(e.date) + "</td><td><a href=\"index.html?replay=" + Escaped(e.replay) +
              "\">watch</a></td></tr>\n";
    }
    page += "</table>\n";
  }
  page += "</main>\n</body>\n</html>\n";
  return page;
}

}  // namespace brumvik::board
