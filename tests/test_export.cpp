// The JSON written as a stream is the document the earlier builder made: the
// builder is kept here as the reference, and both are parsed and compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "archive/archive.h"
#include "archive/archivestate.h"
#include "report/export.h"
#include "report/jsonwriter.h"
#include "table/employeetable.h"

using namespace dosber;
using json = nlohmann::ordered_json;

namespace {

json referencerow(const memtable& t, size_t row) {
  json o;
  for (int f = 0; f < t.fieldcount(); ++f) {
    value v = t.getat(row, f);
    const std::string& name = t.field(f).name;
    if (auto s = std::get_if<std::string>(&v))
      o[name] = *s;
    else if (auto i = std::get_if<int32_t>(&v))
      o[name] = *i;
    else if (auto d = std::get_if<double>(&v))
      o[name] = *d;
    else if (auto b = std::get_if<bool>(&v))
      o[name] = *b;
    else
      o[name] = nullptr;
  }
  return o;
}

json referencerows(const memtable& t) {
  json rows = json::array();
  if (!t.active()) return rows;
  for (size_t i = 0, n = t.visiblecount(); i < n; ++i) rows.push_back(referencerow(t, t.rowat(i)));
  return rows;
}

std::string streamed(const memtable& t) {
  std::ostringstream out;
  writejson(out, t);
  return out.str();
}

// The document {"v": value} as the writer writes it.
template <typename Write>
std::string document(Write value) {
  std::ostringstream out;
  {
    jsonwriter w(out);
    w.beginobject();
    w.key("v");
    value(w);
    w.endobject();
  }
  return out.str();
}

constexpr const char* replacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

TEST(jsonstream, sampleArchiveGivesTheSameDocuments) {
  for (const char* year : {"ber92", "ber95", "ber97", "ber98", "ber99", "ber02", "ber05"}) {
    for (const char* company : {"kalibra", "Epito", "arpad"}) {
      archivestate state;
      memtable table = makeemployeetable();
      ASSERT_TRUE(loadcompany(state, table, std::string(DOSBER_SAMPLE) + "/" + year + "/" + company));
      std::string text = streamed(table);
      EXPECT_EQ(json::parse(text), referencerows(table)) << year << " " << company;
      // Laid out as the builder printed it.
      EXPECT_EQ(text, referencerows(table).dump(2) + "\n") << year << " " << company;

      table.first();
      loadcarddata(state, table.text("azon"), nullptr);
      std::ostringstream card;
      writecarddatajson(card, state);
      json reference;
      reference["absences"] = referencerows(state.absences);
      reference["items"] = referencerows(state.items);
      EXPECT_EQ(json::parse(card.str()), reference) << year << " " << company;
    }
  }
}

TEST(jsonstream, specialValues) {
  memtable t(textunit::chars);
  t.addfield("szoveg", fieldtype::text, 40);
  t.addfield("szam", fieldtype::floating);
  t.addfield("egesz", fieldtype::integer);
  t.addfield("jelzo", fieldtype::boolean);
  t.create();
  struct row {
    const char* text;
    double number;
    int32_t integer;
    bool flag;
  };
  const row rows[] = {
      {"", 0.0, 0, false},
      {"\"idézet\" és \\ per", -1.5, -7, true},
      {"sor\nvég\ttab\r\b\f\x01\x1f", 0.1, 2147483647, false},
      {"ÁÉÍÓÖŐÚÜŰ áéíóöőúüű", 1234567.125, -2147483647, true},
      {"Kovács Anna", 100000.0, 1, false},
      {"kicsi", 1e-7, 0, false},
      {"nagy", 1e20, 0, false},
      {"negatív nulla", -0.0, 0, false},
      {"tört", 2.0 / 3.0, 0, false},
      {"pénz", 123456789012.25, 0, false},
  };
  for (const row& r : rows) t.append({std::string(r.text), r.number, r.integer, r.flag});
  std::string text = streamed(t);
  EXPECT_EQ(json::parse(text), referencerows(t));
  // Laid out as the builder printed it, but for the spellings of three values
  // that read back the same.
  std::string printed = referencerows(t).dump(2) + "\n";
  const std::pair<std::string, std::string> spellings[] = {
      {"\\u001f", "\\u001F"}, {"1e-07", "1e-7"}, {"1e+20", "100000000000000000000.0"}};
  for (const auto& [builder, writer] : spellings) {
    size_t at = printed.find(builder);
    ASSERT_NE(at, std::string::npos) << builder;
    printed.replace(at, builder.size(), writer);
  }
  EXPECT_EQ(text, printed);
  // Numbers read back as the same doubles, whole ones as floats.
  json back = json::parse(text);
  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_TRUE(back[i]["szam"].is_number_float()) << i;
    EXPECT_EQ(back[i]["szam"].get<double>(), t.numberat(t.rowat(i), 1)) << i;
  }
}

TEST(jsonstream, emptyTableAndNoTable) {
  memtable none;
  EXPECT_EQ(streamed(none), "[]\n");
  memtable t(textunit::chars);
  t.addfield("azon", fieldtype::text, 11);
  t.create();
  EXPECT_EQ(streamed(t), "[]\n");
}

// Texts read back as they were, every control character escaped, in values
// and keys alike; a text that is not well-formed UTF-8 reads back with U+FFFD
// in place of each ill-formed sequence, and the document stays readable.
TEST(jsonstream, textsReadBack) {
  std::string controls;
  for (int c = 0; c < 0x20; ++c) controls.push_back(static_cast<char>(c));
  const std::string r = replacement;
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"\"idézet\" és \\ per / jel", "\"idézet\" és \\ per / jel"},
      {controls, controls},
      {"sor\nvég\ttab\x7f", "sor\nvég\ttab\x7f"},
      {"ÁÉÍÓÖŐÚÜŰ áéíóöőúüű", "ÁÉÍÓÖŐÚÜŰ áéíóöőúüű"},
      {"€ 𝄞 \u2028", "€ 𝄞 \u2028"},
      {"\xc9pit\xf5", r + "pit" + r},   // code page 852 bytes
      {"k\xe1rton", "k" + r + "rton"},  // a lead byte without its continuation
      {"vége\xc3", "vége" + r},         // cut inside a character
      {"\xe2\x82", r},                  // one ill-formed sequence
      {"\xc0\xaf", r + r},              // overlong
      {"\xed\xa0\x80", r + r + r},      // a surrogate
      {"\xff sor", r + " sor"},
  };
  for (const auto& [text, back] : cases) {
    std::string value = document([&](jsonwriter& w) { w.string(text); });
    EXPECT_EQ(json::parse(value)["v"], back) << value;
    std::ostringstream out;
    {
      jsonwriter w(out);
      w.beginobject();
      w.member(text, "");
      w.endobject();
    }
    json keyed = json::parse(out.str());
    ASSERT_EQ(keyed.size(), 1u);
    EXPECT_EQ(keyed.begin().key(), back) << out.str();
    for (const std::string& written : {value, out.str()})
      EXPECT_EQ(std::count_if(written.begin(), written.end(),
                              [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\n'; }),
                0)
          << written;
  }
}

// Every double reads back as itself, sign of zero included, as a float;
// integers read back as integers; what is not finite is null.
TEST(jsonstream, numbersReadBack) {
  using limits = std::numeric_limits<double>;
  // clang-format off
  const double doubles[] = {0.0,     -0.0,   0.1,     0.30000000000000004, 2.0 / 3.0,         -1.5,
                            100000.0, 1234567.125, 123456789012.25, 1e15, 999999999999999.9, 1e20,
                            1e21,    1e-7,   5e-324,  limits::min(),       limits::max(),     -limits::max(),
                            9007199254740993.0, 4503599627370497.5, 1e-5, 123e-20};
  // clang-format on
  for (double v : doubles) {
    std::string text = document([&](jsonwriter& w) { w.number(v); });
    json back = json::parse(text)["v"];
    ASSERT_TRUE(back.is_number_float()) << text;
    EXPECT_EQ(std::bit_cast<uint64_t>(back.get<double>()), std::bit_cast<uint64_t>(v)) << text;
  }
  for (double v : {limits::quiet_NaN(), limits::infinity(), -limits::infinity()})
    EXPECT_TRUE(json::parse(document([&](jsonwriter& w) { w.number(v); }))["v"].is_null()) << v;

  const int64_t integers[] = {0,
                              -1,
                              2147483647,
                              -2147483648LL,
                              9007199254740993LL,
                              std::numeric_limits<int64_t>::max(),
                              std::numeric_limits<int64_t>::min()};
  for (int64_t v : integers) {
    std::string text = document([&](jsonwriter& w) { w.integer(v); });
    json back = json::parse(text)["v"];
    ASSERT_TRUE(back.is_number_integer()) << text;
    EXPECT_EQ(back.get<int64_t>(), v) << text;
    EXPECT_EQ(text, "{\n  \"v\": " + std::to_string(v) + "\n}\n");
  }
}

// Two spaces a level, empty arrays and objects on one line, a line end after
// the document.
TEST(jsonstream, nestedLayout) {
  std::ostringstream out;
  {
    jsonwriter w(out);
    w.beginobject();
    w.key("a");
    w.beginarray();
    w.endarray();
    w.key("b");
    w.beginobject();
    w.endobject();
    w.key("c");
    w.beginarray();
    w.integer(1);
    w.boolean(true);
    w.null();
    w.beginobject();
    w.member("d", "x");
    w.endobject();
    w.endarray();
    w.key("e");
    w.beginarray();
    w.beginarray();
    w.endarray();
    w.endarray();
    w.endobject();
  }
  EXPECT_EQ(out.str(),
            "{\n  \"a\": [],\n  \"b\": {},\n  \"c\": [\n    1,\n    true,\n    null,\n    {\n      \"d\": \"x\"\n"
            "    }\n  ],\n  \"e\": [\n    []\n  ]\n}\n");
}

// A text longer than the writer's buffer and a document many times its size.
TEST(jsonstream, longTextsAndLongDocuments) {
  std::string longtext;
  for (int i = 0; i < 100000; ++i) longtext += i % 1000 ? "á" : "\"\n";
  json reference = json::array();
  std::ostringstream out;
  {
    jsonwriter w(out);
    w.beginarray();
    w.string(longtext);
    reference.push_back(longtext);
    for (int i = 0; i < 20000; ++i) {
      w.beginobject();
      w.member("sor", "Kovács " + std::to_string(i));
      w.key("szam");
      w.number(i / 8.0);
      w.endobject();
      reference.push_back({{"sor", "Kovács " + std::to_string(i)}, {"szam", i / 8.0}});
    }
    w.endarray();
  }
  EXPECT_EQ(json::parse(out.str()), reference);
  EXPECT_EQ(out.str().back(), '\n');
}
