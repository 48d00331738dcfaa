// Rendering the page model into a PDF with cairo.
#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string_view>

#include "base/errors.h"
#include "base/platform.h"
#include "base/text.h"
#include "report/fontcache.h"
#include "report/pagemodel.h"
#include "report/pdfupdate.h"

namespace dosber {
namespace {

constexpr double mm_per_pt = 25.4 / 72.0;
constexpr double pt_per_mm = 72.0 / 25.4;
constexpr double a4short = 595.2756, a4long = 841.8898;  // points

cairo_status_t appendbytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void drawpage(cairo_t* cr, const pdfpage& p) {
  cairo_identity_matrix(cr);
  cairo_scale(cr, pt_per_mm, pt_per_mm);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 0.5);
  for (const drawop& op : p.ops) {
    if (auto t = std::get_if<textrun>(&op)) {
      cairo_set_font_face(cr, fontface(t->font));
      cairo_set_font_size(cr, t->size * mm_per_pt);
      cairo_move_to(cr, t->x, t->y);
      cairo_show_text(cr, t->text.c_str());
    } else if (auto r = std::get_if<rectangle>(&op)) {
      cairo_rectangle(cr, r->x, r->y - r->h, r->w, r->h);
      cairo_stroke(cr);
    } else if (auto l = std::get_if<rule>(&op)) {
      cairo_move_to(cr, l->x1, l->y1);
      cairo_line_to(cr, l->x2, l->y2);
      cairo_stroke(cr);
    }
  }
  cairo_show_page(cr);
}

}  // namespace

std::string pdfdate(std::time_t when) {
  localmoment local = localtimeof(when);
  char date[32];
  std::strftime(date, sizeof date, "D:%Y%m%d%H%M%S", &local.time);
  long offset = local.utcoffset;
  char zone[32];
  if (offset == 0)
    std::snprintf(zone, sizeof zone, "Z");
  else
    std::snprintf(zone, sizeof zone, "%c%02ld'%02ld'", offset < 0 ? '-' : '+', std::labs(offset) / 60,
                  std::labs(offset) % 60);
  return std::string(date) + zone;
}

namespace {

// cairo writes the creation date without the "D:" of the PDF date form and
// has no call that opens the bookmarks: an incremental update (a new version
// of the document information and the catalog, appended with a cross
// reference section of its own) gives both. A file whose trailer is not
// understood stays as it is.
std::string amendpdf(std::string pdf, const std::string& created, bool showoutline) {
  pdfupdate update(pdf);
  if (!update.understood() || update.info() <= 0) return pdf;
  std::string infodict = update.dictionary(update.info()), catalog = update.dictionary(update.root());
  if (infodict.empty() || catalog.empty()) return pdf;
  size_t date = infodict.find("/CreationDate");
  if (date != std::string::npos) {
    size_t end = infodict.find(')', date);
    if (end == std::string::npos) return pdf;
    infodict.erase(date, end + 1 - date);
  }
  while (!infodict.empty() && (infodict.back() == ' ' || infodict.back() == '\n')) infodict.pop_back();
  infodict += "\n";
  infodict += "   /CreationDate (" + created + ")\n";
  if (showoutline && catalog.find("/PageMode") == std::string::npos) catalog += "   /PageMode /UseOutlines\n";
  update.add(update.info(), "<<" + infodict + ">>");
  update.add(update.root(), "<<" + catalog + ">>");
  return update.finish();
}

}  // namespace

std::string renderpdf(const std::vector<pdfpage>& pages, const documentinfo& info) {
  std::string out;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(appendbytes, &out, a4short, a4long);
  auto metadata = [&](cairo_pdf_metadata_t key, const std::string& text) {
    if (!text.empty()) cairo_pdf_surface_set_metadata(surface, key, validutf8(text).c_str());
  };
  metadata(CAIRO_PDF_METADATA_TITLE, info.title);
  metadata(CAIRO_PDF_METADATA_AUTHOR, info.author);
  metadata(CAIRO_PDF_METADATA_SUBJECT, info.subject);
  metadata(CAIRO_PDF_METADATA_KEYWORDS, info.keywords);
  metadata(CAIRO_PDF_METADATA_CREATOR, info.creator);
  // The date is given its final form after cairo has written the file.
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, "2000-01-01T00:00:00");
  cairo_t* cr = cairo_create(surface);
  cairo_set_font_options(cr, fontoptions());
  for (const pdfpage& p : pages) {
    bool landscape = p.orientation == 1;
    cairo_pdf_surface_set_size(surface, landscape ? a4long : a4short, landscape ? a4short : a4long);
    drawpage(cr, p);
  }
  for (const outlineentry& o : info.outline) {
    if (o.page < 0 || static_cast<size_t>(o.page) >= pages.size()) continue;
    char link[64];
    std::snprintf(link, sizeof link, "page=%d pos=[0 %.1f]", o.page + 1, o.y * pt_per_mm);
    cairo_pdf_surface_add_outline(surface, CAIRO_PDF_OUTLINE_ROOT, validutf8(o.title).c_str(), link,
                                  CAIRO_PDF_OUTLINE_FLAG_OPEN);
  }
  // A failed drawing operation leaves the context in error and every later
  // one undone: the document would lack the rest of its text.
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) throw failure(cairo_status_to_string(status), {}, "A PDF nem készíthető el");
  return amendpdf(std::move(out), pdfdate(std::time(nullptr)), !info.outline.empty());
}

}  // namespace dosber
