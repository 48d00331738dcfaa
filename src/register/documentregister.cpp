#include "register/documentregister.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "base/paths.h"
#include "base/platform.h"
#include "base/settings.h"
#include "base/text.h"
#include "register/backend.h"

namespace dosber {

int yearnow() { return localtimeof(std::time(nullptr)).time.tm_year + 1900; }

std::string sincekey(const std::string& date) {
  std::string key = date;
  for (char& c : key)
    if (c == '.') c = '-';
  return key;
}

bool namecontains(const std::string& nev, const std::string& text) {
  std::string wanted = foldaccents(trimcontrol(text));
  return wanted.empty() || foldaccents(nev).find(wanted) != std::string::npos;
}

bool parseserial(const std::string& serial, int& year, long& number) {
  if (serial.size() < 6 || serial[4] != '/') return false;
  for (size_t i = 0; i < serial.size(); ++i)
    if (i != 4 && (serial[i] < '0' || serial[i] > '9')) return false;
  year = std::atoi(serial.substr(0, 4).c_str());
  number = std::atol(serial.substr(5).c_str());
  return number > 0;
}

bool entrymatches(const registerentry& e, std::string_view text) {
  std::string wanted(trimcontrol(text));
  return namecontains(e.nev, wanted) || e.azon.find(wanted) != std::string::npos;
}

std::string serialtext(int year, long number) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d/%06ld", year, number);
  return text;
}

std::string timestampnow() {
  localmoment now = localtimeof(std::time(nullptr));
  char text[40], zone[48];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &now.time);
  long offset = now.utcoffset < 0 ? -now.utcoffset : now.utcoffset;
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", now.utcoffset < 0 ? '-' : '+', offset / 60, offset % 60);
  return text + std::string(zone);  // "+01:00"
}

std::string registerfilepath() {
  return joinpath(joinpath(joinpath(rootfolder(), "Params"), "Veltor"), "dosber-register.sqlite");
}

std::string registerlocation() {
  if (std::string r = environment("DOSBER_REGISTER"); !trimcontrol(r).empty()) return trimmed(r);
  inifile ini;
  ini.load(settingspath());
  std::string configured = ini.value("exepar", "nyilvántartás");
  return configured.empty() ? registerfilepath() : configured;
}

bool ispostgreslocation(std::string_view location) {
  return location.find('=') != std::string_view::npos || location.rfind("postgres://", 0) == 0 ||
         location.rfind("postgresql://", 0) == 0;
}

std::unique_ptr<documentregister> openregister(const std::string& location, registeraccess access, int busytimeoutms) {
  bool writing = access == registeraccess::write;
  if (ispostgreslocation(location)) return openpostgresregister(location, writing, busytimeoutms);
  return opensqliteregister(location, writing, busytimeoutms);
}

registersession::registersession(std::string location) : location_(std::move(location)) {}

documentregister& registersession::get() {
  if (!open_) open_ = openregister(location_, registeraccess::write);
  return *open_;
}

}  // namespace dosber
