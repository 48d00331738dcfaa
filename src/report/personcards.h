#pragma once
// Every wage card of one person in the whole archive, in one document: a
// first page that lists the person and each card with the page it starts
// on, then a card per company and year (the card of a company-year prints
// every employment of the person there), in year order; a bookmark per card.
#include <memory>
#include <string>
#include <vector>

#include "archive/search.h"
#include "person/person.h"

namespace dosber {
class tpdflist;

struct personcardsresult {
  std::unique_ptr<tpdflist> document;  // null when the person has no employment
  int cards = 0;
  int failed = 0;  // company-years whose card could not be made: part of their files could not be read
  // The folders the walk could not read, and the company-years whose card
  // could not be made, with the reason.
  std::vector<skippedfolder> skipped;
};

// "Farkas Erzsébet összes kartonja": the document's title.
std::string personcardstitle(const std::string& nev);
// "1998 – Kalibra Kereskedelmi Bt.": a card's bookmark.
std::string personcardmark(const personcompany& company);

// With a serial from the register, the first pages' header names it
// ("Iktatószám: 2026/000123"), and so do the document's keywords.
personcardsresult layoutpersoncards(const personfile& person, const std::string& serial = {});

}  // namespace dosber
