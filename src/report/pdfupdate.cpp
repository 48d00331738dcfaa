/*
 * Appends an incremental update to a PDF held in memory. The constructor reads the last trailer
 * for /Size, /Root, /Info, /ID and the offset after startxref. Then add or addnew append object
 * versions and record where each starts, and finish writes their cross reference section and a
 * trailer whose /Prev leads back. finish moves the buffer out, so it is called once, last.
 */
#include "report/pdfupdate.h"

#include <algorithm>
#include <cstdio>

namespace dosber {

// Skips blanks, line ends and "[" after the first match, then reads digits until n reaches
// 100000000; "/Size 12" gives 12, "/Size x" gives -1.
long numberafter(std::string_view text, std::string_view name) {
  size_t at = text.find(name);
  if (at == std::string_view::npos) return -1;
  at += name.size();
  while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '[')) ++at;
  long n = -1;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && n < 100000000; ++at)
    n = (n < 0 ? 0 : n * 10) + (text[at] - '0');
  return n;
}

pdfupdate::pdfupdate(std::string pdf) : pdf_(std::move(pdf)) {
  // A startxref before the last "trailer" leaves every number at -1, so understood() is false.
  size_t trailer = pdf_.rfind("trailer"), startxref = pdf_.rfind("startxref");
  if (trailer == std::string::npos || startxref == std::string::npos || startxref < trailer) return;
  std::string_view tail(pdf_.data() + trailer, startxref - trailer);
  size_ = numberafter(tail, "/Size");
  root_ = numberafter(tail, "/Root");
  info_ = numberafter(tail, "/Info");
  previous_ = numberafter(std::string_view(pdf_).substr(startxref), "startxref");
  // New objects are numbered from the old /Size upward.
  next_ = size_;
  if (size_t at = tail.find("/ID"); at != std::string_view::npos) {
    size_t open = tail.find('[', at), close = tail.find(']', at);
    if (open != std::string_view::npos && close != std::string_view::npos && open < close)
      id_ = " /ID " + std::string(tail.substr(open, close + 1 - open));
  }
}

std::string pdfupdate::dictionary(long number) const {
  // The leading newline keeps "1 0 obj" from matching inside "11 0 obj"; rfind finds the latest
  // version.
  std::string head = "\n" + std::to_string(number) + " 0 obj";
  size_t at = pdf_.rfind(head);
  if (at == std::string::npos) return {};
  size_t open = pdf_.find("<<", at), end = pdf_.find("endobj", at);
  if (open == std::string::npos || end == std::string::npos || open > end) return {};
  // Searching back from endobj takes the outermost ">>", so nested dictionaries stay inside the
  // result.
  size_t close = pdf_.rfind(">>", end);
  if (close == std::string::npos || close < open) return {};
  return pdf_.substr(open + 2, close - open - 2);
}

size_t pdfupdate::add(long number, const std::string& body) {
  // The first appended object must start on its own line.
  if (written_.empty() && !pdf_.empty() && pdf_.back() != '\n') pdf_ += '\n';
  written_.push_back({number, pdf_.size()});
  // Keeps the trailer's /Size above every number written.
  next_ = std::max(next_, number + 1);
  pdf_ += std::to_string(number) + " 0 obj\n";
  size_t at = pdf_.size();
  pdf_ += body + "\nendobj\n";
  return at;
}

long pdfupdate::addnew(const std::string& body) {
  long number = next_;
  add(number, body);
  return number;
}

std::string pdfupdate::finish() {
  // Sorted so the xref subsections ascend.
  std::sort(written_.begin(), written_.end(), [](const object& a, const object& b) { return a.number < b.number; });
  size_t xref = pdf_.size();
  pdf_ += "xref\n";
  // One subsection per object: each entry is exactly 20 bytes.
  for (const object& o : written_) {
    char entry[48];
    std::snprintf(entry, sizeof entry, "%ld 1\n%010zu 00000 n \n", o.number, o.offset);
    pdf_ += entry;
  }
  pdf_ += "trailer\n<< /Size " + std::to_string(next_) + " /Root " + std::to_string(root_) + " 0 R" +
          (info_ > 0 ? " /Info " + std::to_string(info_) + " 0 R" : std::string()) + id_ + " /Prev " +
          std::to_string(previous_) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  written_.clear();
  return std::move(pdf_);
}

}  // namespace dosber
