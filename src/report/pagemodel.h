#pragma once
// What a report page holds. Positions are millimetres from the page's
// top-left corner; a text's y is its baseline; a rectangle spans y - h .. y.
#include <ctime>
#include <string>
#include <variant>
#include <vector>

namespace dosber {

struct textrun {
  int font;
  int size;
  float x, y;
  std::string text;
};
struct rectangle {
  float x, y, w, h;
};
struct rule {
  float x1, y1, x2, y2;
};
using drawop = std::variant<textrun, rectangle, rule>;

struct pdfpage {
  int orientation = 0;  // 0 portrait, 1 landscape (A4)
  std::vector<drawop> ops;
  int font = -1;  // the font selected on the page
  int size = 0;
};

// A bookmark: its text and the page (from 0) and height (mm from the top)
// it leads to.
struct outlineentry {
  std::string title;
  int page = 0;
  float y = 0;
};

// The document's metadata and bookmarks. A document with bookmarks opens
// with them shown.
struct documentinfo {
  std::string title;
  std::string author;
  std::string subject;
  std::string keywords;
  std::string creator = "dosber";
  std::vector<outlineentry> outline;
};

inline documentinfo titled(std::string title) {
  documentinfo info;
  info.title = std::move(title);
  return info;
}

// A moment in the PDF date form, local time with its offset from UTC:
// "D:20261213141516+01'00'".
std::string pdfdate(std::time_t when);

// The PDF bytes of the pages (cairo, fonts embedded as subsets).
std::string renderpdf(const std::vector<pdfpage>& pages, const documentinfo& info);

}  // namespace dosber
