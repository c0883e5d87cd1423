// Loading does not depend on the process locale: under one that writes a decimal comma, the same
// elements and the same saved blocks define the same octets as under the "C" locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <locale>
#include <stdexcept>
#include <string>

#include "LoadCase.h"
#include "PluginUnderTest.h"
#include "RoundTrip.h"

namespace {

constexpr const char* kCommaLocale = "de_DE.UTF-8";

// Everything that a width text or a number format could touch, as one text to compare.
std::string LoadOutcomes() {
  PluginUnderTest plugin;
  std::string outcomes;
  for (const char* width : {"0.35", "0,35", "0.5", "1e1", "2.5", "29", "-0.13", "1028.9", "1,5"}) {
    for (const auto& definition : plugin.Load("VPLine", {{"Width", width}, {"Color", "12AbEf80"}})) {
      outcomes += definition.Name + " " + width + ": " + Hex(definition.Octets) + "\n";
    }
  }
  for (int thickness = 0; thickness < 256; ++thickness) {
    char octets[16];
    std::snprintf(octets, sizeof octets, "84 18 03 %02x", thickness);
    outcomes += SaveAndLoad(plugin, {{"VPEdge", octets}}) + "\n";
  }
  outcomes += SaveAndLoad(plugin, {{"VPGlobal", "84 2b 00"},
                                   {"VPMesh", "84 03 12 34 56 80"},
                                   {"VPPoint", "84 05 ff 00 00 07"},
                                   {"VPAsm", "84 3b ff ff 00 20 04 05 1b"}});
  return outcomes;
}

// Makes the named locale the process's, for C and C++ alike, until the end of the scope.
class ProcessLocale {
 public:
  explicit ProcessLocale(const char* iName) : Previous(std::locale()) {
    std::locale::global(std::locale(iName));
    std::setlocale(LC_ALL, iName);
  }
  ~ProcessLocale() {
    std::locale::global(Previous);
    std::setlocale(LC_ALL, "C");
  }

 private:
  std::locale Previous;
};

TEST(LoadUnderLocale, DecimalCommaGivesTheSameOctets) {
  const std::string underC = LoadOutcomes();
  std::string underComma;
  try {
    ProcessLocale comma(kCommaLocale);
    if (*std::localeconv()->decimal_point != ',') GTEST_SKIP() << kCommaLocale << " does not write a decimal comma";
    underComma = LoadOutcomes();
  } catch (const std::runtime_error&) {
    GTEST_SKIP() << "the locale " << kCommaLocale << " is not installed (locale-gen " << kCommaLocale << ")";
  }
  EXPECT_EQ(underComma, underC);
}

}  // namespace
