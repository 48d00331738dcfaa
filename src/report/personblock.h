#pragma once
// The person's block at the head of the person's cards and the earnings
// summary: the labelled data a pension office asks for. A value the archive
// does not hold, nor the clerk gave, leaves a line to fill in by hand.
#include <string>
#include <utility>
#include <vector>

#include "person/person.h"

namespace dosber {

class tpdflist;

// What the text form prints where a value is to be filled in by hand.
inline constexpr const char* fillin = "______________________";

// The lines of the block, label and value (empty: to be filled in), in
// print order; an MNYP membership a line each, where the records give one.
std::vector<std::pair<const char*, std::string>> personlines(const persondata& p);

// "A foglalkoztatott személy adatai" and a boxed line per item, from the
// left margin at the writer's line.
void writepersonblock(tpdflist& w, const persondata& p);

}  // namespace dosber
