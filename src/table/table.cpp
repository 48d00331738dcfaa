/*
 * Rows live column by column in storage order; the index, sorted_, lists storage numbers ordered
 * by byte keys that appendrowkey builds from the index fields, one key per row in keys_. Appends
 * only queue rows in pending_. Each cursor or position query first calls settle, which keys new
 * rows, re-sorts all rows after an index field was edited, merges the queue in, filters sorted_
 * into visible_ and finds the current row there again. With binary collation keyrow_ maps each key
 * to its lowest row for locate. Appends before create are ignored.
 */
#include "table/table.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>

#include "base/text.h"
#include "table/indexkey.h"

namespace dosber {

memtable::memtable(textunit unit, collation order) : unit_(unit), order_(order) {}

memtable::~memtable() = default;

void memtable::clear() {
  active_ = false;
  fields_.clear();
  indexfields_.clear();
  collated_.clear();
  columns_.clear();
  nrows_ = 0;
  filter_ = nullptr;
  keys_.clear();
  sorted_.clear();
  pending_.clear();
  visible_.clear();
  keyrow_.clear();
  visibledirty_ = false;
  resort_ = false;
  current_ = -1;
  pos_ = 0;
  posdirty_ = false;
}

void memtable::addfield(std::string name, fieldtype type, int size) {
  fields_.push_back(fielddef{std::move(name), type, size, {}});
}

void memtable::setmask(std::string_view name, std::string mask) {
  int i = fieldindex(name);
  if (i >= 0) fields_[i].mask = std::move(mask);
}

int memtable::fieldindex(std::string_view name) const {
  // The length check rejects most names before the case-insensitive compare; with duplicate names
  // the first wins.
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].name.size() == name.size() && equalsignorecase(fields_[i].name, name)) return static_cast<int>(i);
  return -1;
}

void memtable::setindex(std::string_view list) {
  indexfields_.clear();
  size_t i = 0;
  // Running to i == size handles the name after the last ';'. Empty parts and unknown names are
  // skipped: "nev;;x" with no field x gives just nev.
  while (i <= list.size()) {
    size_t j = list.find(';', i);
    if (j == std::string_view::npos) j = list.size();
    if (j > i) {
      int f = fieldindex(list.substr(i, j - i));
      if (f >= 0) indexfields_.push_back(f);
    }
    i = j + 1;
  }
}

void memtable::setcollated(std::string_view name) {
  int f = fieldindex(name);
  if (f < 0) return;
  // collated_ grows to the fields known now; fields added later read as not collated through the
  // bound check in collated().
  if (collated_.size() < fields_.size()) collated_.resize(fields_.size(), false);
  collated_[f] = true;
}

void memtable::create() {
  columns_.clear();
  for (const fielddef& f : fields_) columns_.emplace_back(f, unit_);
  nrows_ = 0;
  keys_.clear();
  sorted_.clear();
  pending_.clear();
  visible_.clear();
  keyrow_.clear();
  filter_ = nullptr;
  current_ = -1;
  pos_ = 0;
  posdirty_ = false;
  visibledirty_ = false;
  active_ = true;
}

bool memtable::collated(int f) const {
  return order_ == collation::hungarian && static_cast<size_t>(f) < collated_.size() && collated_[f];
}

void memtable::appendrowkey(std::string& key, size_t row) const {
  for (int f : indexfields_) columns_[f].appendkey(key, row, collated(f));
}

std::string_view memtable::sortkey(size_t row) const {
  keybuffer_.clear();
  appendrowkey(keybuffer_, row);
  return keybuffer_;
}

void memtable::makekeys() const {
  // keys_ holds keys in storage order, so its size is the first row without one. With binary
  // collation appends key each row at once, and this returns at once.
  size_t first = keys_.size();
  if (first >= nrows_) return;
  // Collated keys are most of a large load's work: the later half of many
  // rows is keyed on a second thread (the columns are only read meanwhile).
  constexpr size_t parallelrows = 4096;
  // Of 10000 new rows from row 0, rows 0 to 4999 are keyed here and 5000 to 9999 by the helper;
  // fewer than 4096 new rows are all keyed here.
  size_t middle = nrows_ - first >= parallelrows ? first + (nrows_ - first) / 2 : nrows_;
  std::string later;
  std::vector<uint32_t> ends;
  std::exception_ptr failed;
  std::thread helper;
  if (middle < nrows_) {
    try {
      // The helper writes only its own string and end offsets, never keybuffer_, which sortkey on
      // this thread uses; its keys are added after this thread's, so keys_ stays in row order.
      helper = std::thread([&, middle] {
        try {
          later.reserve((nrows_ - middle) * 32);
          ends.reserve(nrows_ - middle);
          for (size_t r = middle; r < nrows_; ++r) {
            appendrowkey(later, r);
            ends.push_back(static_cast<uint32_t>(later.size()));
          }
        } catch (...) {
          failed = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
      middle = nrows_;  // no second thread to be had: all keys here
    }
  }
  try {
    for (size_t r = first; r < middle; ++r) keys_.push_back(sortkey(r));
  } catch (...) {
    // A joinable thread that is destroyed calls std::terminate, so the helper is joined before the
    // exception leaves.
    if (helper.joinable()) helper.join();
    throw;
  }
  if (!helper.joinable()) return;
  helper.join();
  if (failed) std::rethrow_exception(failed);
  uint32_t at = 0;
  // ends holds cumulative offsets: ends {12, 30} give the keys at [0, 12) and [12, 30) of later,
  // each copied into keys_.
  for (uint32_t end : ends) {
    keys_.push_back(std::string_view(later).substr(at, end - at));
    at = end;
  }
}

void memtable::reserve(size_t n) {
  size_t total = nrows_ + n;
  for (column& c : columns_) c.reserve(total);
  keys_.reserve(total, total * 32);
  pending_.reserve(pending_.size() + n);
}

void memtable::appendfrom(std::vector<value>& values) {
  if (!active_) return;
  views_.clear();
  for (const value& v : values) views_.push_back(viewof(v));
  appendviews(views_);
}

void memtable::appendviews(std::span<const valueview> values) {
  if (!active_) return;
  // Values past the last field are ignored; a missing field gets a default valueview, which the
  // column converts like any other value.
  for (size_t f = 0; f < columns_.size(); ++f) columns_[f].push(f < values.size() ? values[f] : valueview{});
  size_t row = nrows_++;
  // Binary keys are looked up at once; collated ones are made when the
  // index is next needed, all together.
  if (order_ == collation::binary) {
    keys_.push_back(sortkey(row));
    // emplace leaves an existing entry alone, so a key shared by several rows keeps mapping to its
    // first row.
    keyrow_.emplace(keys_[row], row);
  }
  pending_.push_back(row);
  visibledirty_ = true;
  // The new row becomes current; settle finds its position once it is merged and filtered.
  current_ = static_cast<long>(row);
  posdirty_ = true;
}

void memtable::appendrows(const memtable& other) {
  if (!active_ || !other.active_ || other.nrows_ == 0) return;
  // Field names are not compared; only count, unit, types and sizes decide whether the columns can
  // be copied whole.
  bool same = other.fields_.size() == fields_.size() && other.unit_ == unit_;
  for (size_t f = 0; same && f < fields_.size(); ++f)
    same = fields_[f].type == other.fields_[f].type && fields_[f].size == other.fields_[f].size;
  if (!same) {
    // Not the same fields: value by value.
    std::vector<value> values;
    for (size_t r = 0; r < other.nrows_; ++r) {
      values.clear();
      for (int f = 0; f < other.fieldcount(); ++f) values.push_back(other.getat(r, f));
      appendfrom(values);
    }
    return;
  }
  for (size_t f = 0; f < columns_.size(); ++f) columns_[f].append(other.columns_[f]);
  size_t first = nrows_;
  nrows_ += other.nrows_;
  for (size_t row = first; row < nrows_; ++row) {
    if (order_ == collation::binary) {
      keys_.push_back(sortkey(row));
      keyrow_.emplace(keys_[row], row);
    }
    pending_.push_back(row);
  }
  visibledirty_ = true;
  current_ = static_cast<long>(nrows_ - 1);
  posdirty_ = true;
}

void memtable::settle() const {
  makekeys();
  if (resort_) {
    pending_.clear();
    sorted_.resize(nrows_);
    for (size_t i = 0; i < nrows_; ++i) sorted_[i] = i;
    // A stable sort keeps rows with equal keys in storage order. Every row is in the rebuilt list,
    // so the queue is dropped.
    std::stable_sort(sorted_.begin(), sorted_.end(), [this](size_t a, size_t b) { return keys_[a] < keys_[b]; });
    resort_ = false;
    visibledirty_ = true;
  }
  if (!pending_.empty()) {
    std::stable_sort(pending_.begin(), pending_.end(), [this](size_t a, size_t b) { return keys_[a] < keys_[b]; });
    std::vector<size_t> merged;
    merged.reserve(sorted_.size() + pending_.size());
    // std::merge takes from sorted_ first on equal keys, and appended rows have higher numbers
    // than every earlier row, so equal keys stay in storage order, as one-by-one appends would
    // leave them.
    std::merge(sorted_.begin(), sorted_.end(), pending_.begin(), pending_.end(), std::back_inserter(merged),
               [this](size_t a, size_t b) { return keys_[a] < keys_[b]; });
    sorted_.swap(merged);
    pending_.clear();
    visibledirty_ = true;
  }
  // rebuildvisible marks the position dirty, so it runs before the position is looked up below.
  if (visibledirty_) rebuildvisible();
  if (posdirty_) {
    posdirty_ = false;
    // A current row that no longer passes the filter leaves the cursor past the end, where
    // currentrow gives -1.
    pos_ = static_cast<long>(visible_.size());
    if (current_ >= 0) {
      auto it = std::find(visible_.begin(), visible_.end(), static_cast<size_t>(current_));
      if (it != visible_.end()) pos_ = it - visible_.begin();
    }
  }
}

void memtable::rebuildvisible() const {
  visibledirty_ = false;
  if (!filter_) {
    visible_ = sorted_;
  } else {
    visible_.clear();
    for (size_t r : sorted_)
      if (filter_(*this, r)) visible_.push_back(r);
  }
  posdirty_ = true;
}

void memtable::first() {
  settle();
  pos_ = 0;
  current_ = visible_.empty() ? -1 : static_cast<long>(visible_[0]);
}

void memtable::next() {
  settle();
  if (pos_ < static_cast<long>(visible_.size())) ++pos_;
  current_ = pos_ < static_cast<long>(visible_.size()) ? static_cast<long>(visible_[pos_]) : -1;
}

bool memtable::eof() const {
  settle();
  return pos_ >= static_cast<long>(visible_.size());
}

bool memtable::empty() const {
  settle();
  return visible_.empty();
}

size_t memtable::visiblecount() const {
  settle();
  return visible_.size();
}

int memtable::recno() const {
  settle();
  return pos_ < static_cast<long>(visible_.size()) ? static_cast<int>(pos_ + 1) : 0;
}

bool memtable::moveto(size_t position) {
  settle();
  if (position >= visible_.size()) return false;
  pos_ = static_cast<long>(position);
  current_ = static_cast<long>(visible_[position]);
  return true;
}

long memtable::currentrow() const {
  settle();
  return pos_ < static_cast<long>(visible_.size()) ? current_ : -1;
}

size_t memtable::rowat(size_t position) const {
  settle();
  return visible_.at(position);
}

long memtable::positionof(size_t row) const {
  settle();
  auto it = std::find(visible_.begin(), visible_.end(), row);
  return it == visible_.end() ? -1 : it - visible_.begin();
}

value memtable::getat(size_t row, int f) const {
  if (f < 0 || f >= fieldcount() || row >= nrows_) return {};
  return columns_[f].get(row);
}

std::string memtable::textat(size_t row, int f) const {
  if (f < 0 || f >= fieldcount() || row >= nrows_) return {};
  if (fields_[f].type == fieldtype::text) return std::string(columns_[f].text(row));
  return valuetext(columns_[f].get(row));
}

std::string_view memtable::textview(size_t row, int f) const {
  if (f < 0 || f >= fieldcount() || row >= nrows_) return {};
  return columns_[f].text(row);
}

double memtable::numberat(size_t row, int f) const {
  if (f < 0 || f >= fieldcount() || row >= nrows_) return 0.0;
  return columns_[f].number(row);
}

void memtable::prefetch(size_t position) const {
  settle();
  // Places of the rows 4 ahead, texts of the rows 2 ahead (their places
  // asked for 2 rows ago).
  if (position + 4 < visible_.size())
    for (const column& c : columns_) c.prefetch(visible_[position + 4], false);
  // A text's prefetch reads its span, which the first stage asked for two positions earlier;
  // number columns do nothing in this stage.
  if (position + 2 < visible_.size())
    for (const column& c : columns_) c.prefetch(visible_[position + 2], true);
}

value memtable::get(int f) const {
  long r = currentrow();
  return r < 0 ? value{} : getat(static_cast<size_t>(r), f);
}

std::string memtable::text(std::string_view name) const {
  long r = currentrow();
  return r < 0 ? std::string() : textat(static_cast<size_t>(r), fieldindex(name));
}

double memtable::number(std::string_view name) const {
  long r = currentrow();
  int f = fieldindex(name);
  return r < 0 || f < 0 ? 0.0 : columns_[f].number(static_cast<size_t>(r));
}

void memtable::set(std::string_view name, const value& v) {
  long r = currentrow();
  int f = fieldindex(name);
  if (r < 0 || f < 0) return;
  columns_[f].set(static_cast<size_t>(r), viewof(v));
  if (std::find(indexfields_.begin(), indexfields_.end(), f) != indexfields_.end()) {
    // currentrow has settled the table, so keys_ holds a key for every row, this one included; the
    // new key is stored anew at the end of keys_.
    keys_.set(static_cast<size_t>(r), sortkey(static_cast<size_t>(r)));
    keyrow_.clear();
    if (order_ == collation::binary)
      for (size_t i = nrows_; i-- > 0;) keyrow_[std::string(keys_[i])] = i;
    // The edited key can move the row anywhere, so the next settle sorts all rows again.
    resort_ = true;
    posdirty_ = true;
  }
  if (filter_) visibledirty_ = true;
}

bool memtable::locate(const std::vector<std::string>& names, const std::vector<value>& values, bool caseinsensitive) {
  std::vector<int> fs;
  for (const auto& n : names) {
    int f = fieldindex(n);
    if (f < 0) return false;
    fs.push_back(f);
  }
  if (fs.size() != values.size()) return false;
  // The lookup needs keyrow_, which only binary collation keeps, and no filter, so that every row
  // is visible; the fields must be the index fields in index order.
  if (!caseinsensitive && !filter_ && fs == indexfields_ && order_ == collation::binary) {
    // Exact match on the whole index: a key lookup.
    std::string key;
    // Values are converted to the column types first, so their key bytes equal those of a stored
    // row.
    for (size_t k = 0; k < fs.size(); ++k) column::appendkeyof(key, columns_[fs[k]].convert(values[k]), false);
    auto it = keyrow_.find(key);
    if (it == keyrow_.end()) return false;
    // keyrow_ gives the lowest row with the key, and equal keys sit in storage order in the index,
    // so this is also the first such row in index order; its position is found at the next settle.
    current_ = static_cast<long>(it->second);
    posdirty_ = true;
    return true;
  }
  settle();
  std::vector<value> want;
  for (size_t k = 0; k < fs.size(); ++k) {
    value v = columns_[fs[k]].convert(values[k]);
    // Only texts are folded, on both sides of the comparison.
    if (caseinsensitive)
      if (auto s = std::get_if<std::string>(&v)) v = casefold(*s);
    want.push_back(std::move(v));
  }
  for (size_t p = 0; p < visible_.size(); ++p) {
    size_t r = visible_[p];
    bool match = true;
    for (size_t k = 0; k < fs.size() && match; ++k) {
      value have = columns_[fs[k]].get(r);
      if (caseinsensitive)
        if (auto s = std::get_if<std::string>(&have)) have = casefold(*s);
      match = have == want[k];
    }
    if (match) {
      pos_ = static_cast<long>(p);
      current_ = static_cast<long>(r);
      return true;
    }
  }
  return false;
}

void memtable::setfilter(std::function<bool(const memtable&, size_t)> filter) {
  filter_ = std::move(filter);
  visibledirty_ = true;
  first();
}

void memtable::clearfilter() {
  filter_ = nullptr;
  visibledirty_ = true;
  // The cursor stays on its row; its position among the unfiltered rows is found at the next
  // settle.
  posdirty_ = true;
}

}  // namespace dosber
