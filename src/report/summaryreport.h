#pragma once
// The earnings summary as a document, as JSON and as a text table.
#include <memory>
#include <ostream>
#include <string>

#include "report/summary.h"

namespace dosber {
class tpdflist;

// Who issues the document and where: the block at its end ("Kelt: <place>,
// <date>", "Kiállította: <name>", a line for the signature, "P.H."). Without
// a name and a place there is no block.
struct issuerblock {
  std::string name;
  std::string place;
  bool empty() const { return name.empty() && place.empty(); }
};

// "Farkas Erzsébet kereseti összesítője": the document's title.
std::string summarytitle(const std::string& nev);

// The summary as a document of numbered pages, ready to save: the person's
// data; a row per entry with a total under each year of several rows and a
// grand total, a year's rows and its total on one page; the absences by
// year; the folders that could not be read; the issuer's block. A bookmark
// leads to each year and section. With a serial from the register, every
// page's header names it ("Iktatószám: 2026/000123"), and so do the
// document's keywords.
std::unique_ptr<tpdflist> layoutsummary(const earningssummary& summary, const issuerblock& issuer = {},
                                        const std::string& serial = {});

// {"azon", "nev", "szulido", "szulhely", "anyanev", "lanynev", "employments": [...],
// "years": [...], "total": {...}, "absences": [...], "skipped": [...]}; amounts as
// numbers rounded to the card's two decimals, null where the card has no such row.
void writesummaryjson(std::ostream& out, const earningssummary& summary);
// The person, then aligned columns: a line per entry and a line of its
// details, a total line per year of several rows, the grand total; the
// absences, the folders that could not be read and the issuer at the end.
// No line is wider than 160 characters.
void writesummarytext(std::ostream& out, const earningssummary& summary, const issuerblock& issuer = {});

}  // namespace dosber
