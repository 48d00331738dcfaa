#pragma once
// An incremental update of a PDF file this program wrote: new versions of
// some objects and new objects appended after the file's end, with a cross
// reference section and a trailer of their own that lead back to the one
// before. What was written before is never touched.
#include <string>
#include <string_view>
#include <vector>

namespace dosber {

class pdfupdate {
 public:
  // The file's last trailer is read; understood() is false when it is not
  // one of the form this program writes.
  explicit pdfupdate(std::string pdf);
  bool understood() const { return size_ > 0 && root_ > 0 && previous_ > 0; }
  long root() const { return root_; }
  long info() const { return info_; }  // -1 without one
  // The number the next new object takes.
  long nextnumber() const { return next_; }
  // The dictionary of the last version of an object, without its outer
  // brackets; empty when there is none.
  std::string dictionary(long number) const;
  // Appends a version of an object (body: its text between "obj" and
  // "endobj", as "<< … >>"), a new one where number is nextnumber(); the
  // offset in the file where body begins.
  size_t add(long number, const std::string& body);
  // A new object: its number.
  long addnew(const std::string& body);
  // The file with the cross reference section and trailer appended.
  std::string finish();

 private:
  struct object {
    long number;
    size_t offset;
  };
  std::string pdf_;
  std::string id_;  // the trailer's "/ID […]", kept in the update's
  long size_ = -1, root_ = -1, info_ = -1, previous_ = -1, next_ = -1;
  std::vector<object> written_;
};

// The number after a name in a dictionary's text ("/Root 20 0 R" gives 20,
// "/Kids [3 0 R" gives 3); -1 when the name is missing.
long numberafter(std::string_view text, std::string_view name);

}  // namespace dosber
