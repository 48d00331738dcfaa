// Paths of the system's own form: components, roots, names matched without
// regard to letter case, and text in UTF-8 through the platform.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "base/paths.h"
#include "base/platform.h"
#include "testutil.h"

using namespace dosber;
using namespace dosber::testing;

namespace {
struct split {
  const char* path;
  const char* parent;
  const char* last;
};
}  // namespace

TEST(paths, parentAndLastComponent) {
#ifdef _WIN32
  // "/" separates as "\" does; a drive or a share is a root.
  const split cases[] = {
      {"c:\\Kalibra Bt\\temp", "c:\\Kalibra Bt", "temp"},
      {"c:\\Kalibra Bt\\", "c:", "Kalibra Bt"},
      {"C:/adat/ber98/kalibra", "C:/adat/ber98", "kalibra"},
      {"Z:\\adat/ber98\\", "Z:\\adat", "ber98"},
      {"\\\\szerver\\bér\\ber99", "\\\\szerver\\bér", "ber99"},
      {"ber98", "", "ber98"},
      {"\\adat", "\\", "adat"},
  };
#else
  const split cases[] = {
      {"/home/kati/bér/ber98", "/home/kati/bér", "ber98"},
      {"/adat/", "/", "adat"},
      {"/adat", "/", "adat"},
      {"ber98/kalibra", "ber98", "kalibra"},
      {"ber98", "", "ber98"},
  };
#endif
  for (const auto& c : cases) {
    EXPECT_EQ(parentpath(c.path), c.parent) << c.path;
    EXPECT_EQ(lastcomponent(c.path), c.last) << c.path;
  }
  std::string joined = joinpath(joinpath("adat", "ber98"), "kalibra");
  EXPECT_EQ(joined, std::string("adat") + pathsep + "ber98" + pathsep + "kalibra");
  EXPECT_EQ(joinpath(std::string("adat") + pathsep, "x"), std::string("adat") + pathsep + "x");
}

TEST(paths, namesMatchWithoutLetterCaseUnderAbsoluteRoots) {
  tempfolder t;
  std::string company = t / "Bér98/KALIBRA";
  std::filesystem::create_directories(fspath(company));
  std::ofstream(fspath(joinpath(company, "mber.par"))) << "x";
  // The folder as it was typed in another case, with "/" between the parts.
  std::string typed = t.path() + "/bér98/kalibra/MBER.PAR";
  auto real = resolvepath(typed);
  ASSERT_TRUE(real.has_value()) << typed;
  EXPECT_TRUE(isfile(typed));
  EXPECT_TRUE(isfolder(t.path() + "/BÉR98"));
  EXPECT_FALSE(resolvepath(t.path() + "/bér99/kalibra").has_value());
  std::vector<std::string> names = subfolders(t.path());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], "Bér98");  // UTF-8, as on the disk
}

TEST(platform, pathsCrossAsUtf8) {
  tempfolder t;
  std::string name = t / "Árvíztűrő tükörfúrógép.txt";
  {
    std::FILE* f = openfile(name, "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("ő", f);
    std::fclose(f);
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(fspath(name)));
  EXPECT_EQ(utf8path(fspath(name)), name);
  readonlyfile r;
  ASSERT_TRUE(r.open(name));
  EXPECT_EQ(r.size(), 2u);
  char b[2];
  EXPECT_EQ(r.readat(b, 2, 0), 2);
  EXPECT_EQ(std::string(b, 2), "ő");
  EXPECT_EQ(r.readat(b, 2, 2), 0);              // at the end
  EXPECT_FALSE(readonlyfile().open(t.path()));  // a folder is no file
  EXPECT_EQ(writableerror(t.path()), 0);
  EXPECT_NE(writableerror(t / "nincs"), 0);
  EXPECT_EQ(makefolder(t / "új"), 0);
  EXPECT_EQ(makefolder(t / "új"), EEXIST);
  EXPECT_EQ(makefolder(t / "nincs/új"), ENOENT);
  EXPECT_FALSE(username().empty());
  EXPECT_FALSE(hostname().empty());
}
