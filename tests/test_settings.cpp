#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "base/settings.h"
#include "testing/archivewriter.h"
#include "testutil.h"

using namespace dosber;
using namespace dosber::testing;

namespace {
std::string readall(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

TEST(settings, flagValues) {
  tempfolder t;
  struct {
    const char* line;
    bool expected;
  } cases[] = {{"felhasználói pdf=1", true}, {"felhasználói pdf=0", false}, {"felhasználói pdf=yes", false},
               {"felhasználói pdf=", true},  {"felhasználói pdf=10", true}, {"", true}};
  for (const auto& c : cases) {
    writetext(t / "veltor.par", std::string("[exepar]\nbér könyvtár=d:\\arch\n") + c.line + "\n");
    settings s = readsettings(t / "veltor.par", "/prog");
    EXPECT_EQ(s.defaultreader, c.expected) << c.line;
    EXPECT_EQ(s.storedfolder, "d:\\arch");
  }
}

TEST(settings, missingOrGarbageFileGivesDefaults) {
  tempfolder t;
  settings s = readsettings(t / "none.par", "/prog/bin");
  EXPECT_EQ(s.storedfolder, "/prog/bin");
  EXPECT_TRUE(s.defaultreader);
  writebytes(t / "garbage.par", bytes{0, 1, 2, 0xFF, '[', 'e', 0, '='});
  s = readsettings(t / "garbage.par", "/p");
  EXPECT_EQ(s.storedfolder, "/p");
  EXPECT_TRUE(s.defaultreader);
}

TEST(settings, hugeFileReadsAsDefaultsAndIsReplacedWhole) {
  tempfolder t;
  std::string huge = "[exepar]\nfelhasználói pdf=0\nx=" + std::string(3 << 20, 'y') + "\n";
  writetext(t / "v.par", huge);
  settings s = readsettings(t / "v.par", "/p");
  EXPECT_TRUE(s.defaultreader);
  EXPECT_EQ(s.storedfolder, "/p");
  writesettings(t / "v.par", settings{"/d", false});
  EXPECT_EQ(readall(t / "v.par"), "[exepar]\nbér könyvtár=/d\nfelhasználói pdf=0\n");
}

TEST(settings, firstRunCreatesFolderAndBothKeys) {
  tempfolder t;
  std::string path = t / "Params/Veltor/veltor.par";
  writesettings(path, settings{"/data/arch", false});
  EXPECT_EQ(readall(path), "[exepar]\nbér könyvtár=/data/arch\nfelhasználói pdf=0\n");
  settings s = readsettings(path, "/x");
  EXPECT_EQ(s.storedfolder, "/data/arch");
  EXPECT_FALSE(s.defaultreader);
}

TEST(settings, windowPlace) {
  struct {
    const char* text;
    std::optional<windowplace> place;
  } cases[] = {
      {"120;80;1560;900;0", windowplace{120, 80, 1560, 900, false}},
      {" -1600 ; 0;800;600;1", windowplace{-1600, 0, 800, 600, true}},
      {"", std::nullopt},
      {"120;80;1560;900", std::nullopt},
      {"120;80;1560;900;0;7", std::nullopt},
      {"120;80;0;900;0", std::nullopt},
      {"120;80;-5;900;0", std::nullopt},
      {"120;80;1560;900;2", std::nullopt},
      {"a;80;1560;900;0", std::nullopt},
      {"120;80;99999999999;900;0", std::nullopt},
      {"--1;80;1560;900;0", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readwindowplace(c.text), c.place) << c.text;
    if (c.place) {
      EXPECT_EQ(readwindowplace(windowplacetext(*c.place)), c.place) << c.text;
    }
  }
  // Kept in the settings file with the name filter's way, and read back.
  tempfolder t;
  settings s{"/data", true};
  s.window = windowplace{10, 20, 1300, 800, true};
  s.accentfreefilter = true;
  writesettings(t / "v.par", s);
  EXPECT_NE(readall(t / "v.par").find("ablak helye=10;20;1300;800;1\nékezet nélküli szűrés=1\n"), std::string::npos);
  settings back = readsettings(t / "v.par", "/x");
  EXPECT_EQ(back.window, s.window);
  EXPECT_TRUE(back.accentfreefilter);
  // A garbled place is no place: the window opens at its start-up size.
  writetext(t / "v.par", "[exepar]\nablak helye=sok\n");
  EXPECT_EQ(readsettings(t / "v.par", "/x").window, std::nullopt);
}

TEST(settings, otherEntriesSurviveByteForByte) {
  tempfolder t;
  std::string before =
      "; megjegyzés\r\n[other]\r\nkey = value with  blanks\r\n\r\n[EXEPAR]\r\nbér könyvtár=c:\\old\r\nextra=1\r\n"
      "[last]\nx=y";
  writetext(t / "v.par", before);
  writesettings(t / "v.par", settings{"/new", true});
  std::string after = readall(t / "v.par");
  EXPECT_EQ(after,
            "; megjegyzés\r\n[other]\r\nkey = value with  blanks\r\n\r\n[EXEPAR]\r\nbér könyvtár=/new\r\nextra=1\r\n"
            "felhasználói pdf=1\r\n[last]\nx=y");
  // No temporary file is left beside it.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(t.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST(settings, pathsFollowTheRoot) {
#ifdef _WIN32
  // On Windows the root is "c:\Kalibra Bt" unless DOSBER_ROOT names another.
  unsetenv("DOSBER_ROOT");
  EXPECT_EQ(settingspath(), "c:\\Kalibra Bt\\Params\\Veltor\\veltor.par");
  EXPECT_EQ(cardpdfpath(), "c:\\Kalibra Bt\\temp\\doskarton\\doskarton.pdf");
  EXPECT_EQ(summarypdfpath(), "c:\\Kalibra Bt\\temp\\doskarton\\osszesito.pdf");
  setenv("DOSBER_ROOT", "d:\\iroda", 1);
  EXPECT_EQ(settingspath(), "d:\\iroda\\Params\\Veltor\\veltor.par");
#else
  setenv("DOSBER_ROOT", "/tmp/kalibra-root", 1);
  EXPECT_EQ(settingspath(), "/tmp/kalibra-root/Params/Veltor/veltor.par");
  EXPECT_EQ(cardpdfpath(), "/tmp/kalibra-root/temp/doskarton/doskarton.pdf");
  EXPECT_EQ(summarypdfpath(), "/tmp/kalibra-root/temp/doskarton/osszesito.pdf");
#endif
  unsetenv("DOSBER_ROOT");
}

TEST(settings, unwritableFolderFails) {
  if (!permissionsbind()) GTEST_SKIP() << "permissions do not keep this process out";
  tempfolder t;
  std::filesystem::create_directories(t / "ro");
  std::filesystem::permissions(t / "ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_THROW(writesettings(t / "ro/Params/veltor.par", settings{"/x", true}), std::exception);
}

// The issuer's texts: all keys written once the user was asked, each read
// back; a file of an earlier version that names the issuer and the place
// but not the organisation keeps its texts, and the user is asked again.
TEST(settings, issuerKeys) {
  tempfolder t;
  std::string path = t / "v.par";
  writetext(path, "[egyéb]\nkulcs=érték\n[exepar]\nbér könyvtár=/x\nkiállító=Szabó Éva\nkiállítás helye=Pécs\n");
  settings old = readsettings(path, "/p");
  EXPECT_FALSE(old.issuerasked);
  EXPECT_EQ(old.issuer.name, "Szabó Éva");
  EXPECT_EQ(old.issuer.place, "Pécs");
  EXPECT_TRUE(old.issuer.organisation.empty());

  settings s = old;
  s.issuerasked = true;
  s.issuer.organisation = "Példa Levéltár";
  s.issuer.seat = "7621 Pécs, Fő utca 1.";
  s.issuer.taxnumber = "15123456-2-02";
  s.issuer.position = "levéltáros";
  s.issuer.purpose = "nyugellátás megállapításához";
  writesettings(path, s);
  EXPECT_EQ(
      readall(path),
      "[egyéb]\nkulcs=érték\n[exepar]\nbér könyvtár=/x\nkiállító=Szabó Éva\nkiállítás helye=Pécs\n"
      "felhasználói pdf=1\nkiállító szervezet=Példa Levéltár\nkiállító szervezet székhelye=7621 Pécs, Fő utca 1.\n"
      "kiállító szervezet adószáma=15123456-2-02\nkiállító beosztása=levéltáros\n"
      "kiállítás célja=nyugellátás megállapításához\n");
  settings back = readsettings(path, "/p");
  EXPECT_TRUE(back.issuerasked);
  EXPECT_EQ(back.issuer, s.issuer);

  // Asked and left empty: the keys stand empty, and the user is not asked again.
  settings empty{"/x", true};
  empty.issuerasked = true;
  writesettings(t / "e.par", empty);
  settings emptyback = readsettings(t / "e.par", "/p");
  EXPECT_TRUE(emptyback.issuerasked);
  EXPECT_TRUE(emptyback.issuer.empty());
}

// A settings file saved as UTF-8 with or without a byte order mark, or in
// the Windows code page 1250 (Notepad's "ANSI"), is read alike and written
// back in its own form; a character the code page lacks turns the file into
// UTF-8 with a byte order mark rather than being lost.
TEST(settings, textForms) {
  tempfolder t;
  std::string path = t / "v.par";
  struct form {
    const char* name;
    std::string text;
    inifile::textform expected;
  };
  const form forms[] = {
      {"utf8", "[exepar]\r\nbér könyvtár=c:\\bér\r\nkiállító=Őri Ágnes\r\n", inifile::textform::utf8},
      {"bom", "\xEF\xBB\xBF[exepar]\r\nbér könyvtár=c:\\bér\r\nkiállító=Őri Ágnes\r\n", inifile::textform::utf8bom},
      {"cp1250", "[exepar]\r\nb\xE9r k\xF6nyvt\xE1r=c:\\b\xE9r\r\nki\xE1ll\xEDt\xF3=\xD5ri \xC1gnes\r\n",
       inifile::textform::cp1250},
  };
  for (const form& f : forms) {
    writetext(path, f.text);
    inifile ini;
    ini.load(path);
    EXPECT_EQ(ini.form(), f.expected) << f.name;
    EXPECT_EQ(ini.text(), f.text) << f.name;
    EXPECT_TRUE(ini.unreadablelines().empty()) << f.name;
    settings s = readsettings(path, "/p");
    EXPECT_EQ(s.storedfolder, "c:\\bér") << f.name;
    EXPECT_EQ(s.issuer.name, "Őri Ágnes") << f.name;
    EXPECT_TRUE(s.problems.empty()) << f.name;
    s.storedfolder = "c:\\új";
    writesettings(path, s);
    std::string after = readall(path);
    EXPECT_EQ(after.substr(0, 3) == "\xEF\xBB\xBF", f.expected == inifile::textform::utf8bom) << f.name;
    EXPECT_EQ(readsettings(path, "/p").storedfolder, "c:\\új") << f.name;
    if (f.expected == inifile::textform::cp1250) {
      EXPECT_NE(after.find("b\xE9r k\xF6nyvt\xE1r=c:\\\xFAj\r\n"), std::string::npos);
    }
  }
  // A name the code page cannot hold.
  writetext(path, forms[2].text);
  settings s = readsettings(path, "/p");
  s.storedfolder = "c:\\Šťastný 日本";
  writesettings(path, s);
  EXPECT_EQ(readall(path).substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(readsettings(path, "/p").storedfolder, "c:\\Šťastný 日本");
  EXPECT_EQ(readsettings(path, "/p").issuer.name, "Őri Ágnes");
}

// A line that is no setting, or that holds bytes of no character, is told
// by its number and kept in the file as it was.
TEST(settings, unreadableLinesAreTold) {
  tempfolder t;
  std::string path = t / "v.par";
  const std::string text =
      "; megjegyzés\n[exepar]\n\nbér könyvtár=/x\nnyilvántartás: postgresql://anna:titok@db/dosber\n"
      "kiállító=\xC3\x28\n# vége\n";
  writetext(path, "\xEF\xBB\xBF" + text);
  inifile ini;
  ini.load(path);
  EXPECT_EQ(ini.unreadablelines(), (std::vector<int>{5, 6}));
  settings s = readsettings(path, "/p");
  EXPECT_EQ(s.storedfolder, "/x");
  EXPECT_EQ(s.problems,
            (std::vector<std::string>{"A beállítások fájljának 5. sora nem értelmezhető, kimarad: " + path,
                                      "A beállítások fájljának 6. sora nem értelmezhető, kimarad: " + path}));
  EXPECT_EQ(settingsproblems(path), s.problems);
  writesettings(path, s);
  EXPECT_NE(readall(path).find("nyilvántartás: postgresql://anna:titok@db/dosber\nkiállító=\xC3\x28\n"),
            std::string::npos);
  // Code page 1250 leaves five bytes undefined: such a line is told, and
  // written back byte for byte.
  writetext(path, "[exepar]\nb\xE9r k\xF6nyvt\xE1r=/y\nx=\x81\x98\n");
  ini.load(path);
  EXPECT_EQ(ini.unreadablelines(), (std::vector<int>{3}));
  EXPECT_EQ(ini.text(), "[exepar]\nb\xE9r k\xF6nyvt\xE1r=/y\nx=\x81\x98\n");
}
