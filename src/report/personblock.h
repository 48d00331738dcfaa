#pragma once
// The person's block at the head of the person's cards and the earnings
// summary: the labelled data, the optional ones only where present.
#include <string>
#include <utility>
#include <vector>

#include "person/person.h"

namespace dosber {

class tpdflist;

// The lines of the block, label and value, in print order.
std::vector<std::pair<const char*, std::string>> personlines(const persondata& p);

// "A foglalkoztatott személy adatai" and a boxed line per item, from the
// left margin at the writer's line.
void writepersonblock(tpdflist& w, const persondata& p);

}  // namespace dosber
