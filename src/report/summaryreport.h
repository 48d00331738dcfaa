#pragma once
// The earnings summary as a document, as JSON and as a text table.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/settings.h"
#include "report/summary.h"

namespace dosber {
class tpdflist;

// Who issues the document: the block at its end, with where the data come
// from, the purpose, the organisation, "Kelt: <place>, <date>", a line for
// the signature with "P.H." and the issuer's name and position. Without any
// of them there is no block.
using issuerblock = issuerdetails;

// The block's texts in print order: the statements above "Kelt", "Kelt",
// and the lines under the signature's.
struct issuerlines {
  std::vector<std::string> statements;
  std::string kelt;
  std::vector<std::string> signer;
};
// A document signed electronically names its signer under the issuer's
// lines ("Elektronikusan aláírta: <name>").
issuerlines issuertexts(const issuerblock& issuer, const std::string& signedby = {});

// "Farkas Erzsébet kereseti összesítője": the document's title.
std::string summarytitle(const std::string& nev);

// The summary as a document of numbered pages, ready to save: the person's
// data; a row per entry with a total under each year of several rows and a
// grand total, a year's rows and its total on one page; the absences by
// year; the folders that could not be read; the issuer's block, which never
// stands alone on a page. A bookmark leads to each year and section. With a
// serial from the register, every page's header names it ("Iktatószám:
// 2026/000123"), and so do the document's keywords.
// signedby: the name of the certificate that will sign it; empty for none.
std::unique_ptr<tpdflist> layoutsummary(const earningssummary& summary, const issuerblock& issuer = {},
                                        const std::string& serial = {}, const std::string& signedby = {});

// {"azon", "nev", "szulido", "szulhely", "anyanev", "lanynev", "taj", "adoazon", "mnyp",
// "employments": [...], "years": [...], "total": {...}, "missing": [...], "absences": [...],
// "absence_gaps": [...], "skipped": [...], "issuer": {...}}; amounts as numbers rounded to the
// card's two decimals, null where the card has no such row.
void writesummaryjson(std::ostream& out, const earningssummary& summary, const issuerblock& issuer = {});
// The person, then aligned columns: the lines of an entry and a line of its
// details, a total per year of several rows, the grand total; the absences,
// the folders that could not be read and the issuer at the end. No line is
// wider than 160 characters.
void writesummarytext(std::ostream& out, const earningssummary& summary, const issuerblock& issuer = {});

}  // namespace dosber
