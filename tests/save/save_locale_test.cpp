// The save path writes the same bytes whatever the process locale: widths keep their decimal
// point and colours their digits under a locale that writes a decimal comma.
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "PlatformSkip.h"
#include "SaveSamples.h"

namespace {

constexpr const char* kCommaLocale = "de_DE.UTF-8";

// Makes iName the process locale, for C and C++ alike, and puts the previous one back.
class ProcessLocale {
 public:
  explicit ProcessLocale(const char* iName) : PreviousCpp(std::locale()), PreviousC(std::setlocale(LC_ALL, nullptr)) {
    std::locale::global(std::locale(iName));
    Active = std::setlocale(LC_ALL, iName) != nullptr;
  }
  ~ProcessLocale() {
    std::locale::global(PreviousCpp);
    std::setlocale(LC_ALL, PreviousC.c_str());
  }
  bool IsActive() const { return Active; }

 private:
  std::locale PreviousCpp;
  std::string PreviousC;
  bool Active = false;
};

// Every sample object saved by a plug-in made under the current locale, into a string sink and,
// through a stream made under that locale too, into an ostream sink.
std::vector<std::string> SaveUnderCurrentLocale(const std::vector<StoredGroups>& iObjects) {
  PluginUnderTest plugin;
  std::vector<std::string> documents = SaveEach(plugin, iObjects);
  std::ostringstream sink;
  {
    KELOmxTextStream stream(sink);
    for (const auto& groups : iObjects) {
      StandIn::Object object = ObjectWith(groups);
      plugin.Plugin().SaveProperties(stream, &object);
    }
  }
  documents.push_back(sink.str());
  return documents;
}

TEST(SaveLocale, DecimalCommaLocaleWritesTheSameBytes) {
  TAVEX_SKIP_ON_WINDOWS("MinGW's C++ library knows no named locale but \"C\"");
  const auto objects = SampleObjects();
  const std::vector<std::string> classic = SaveUnderCurrentLocale(objects);
  // The samples must hold widths with a fraction, or the comparison would prove nothing.
  ASSERT_NE(classic.back().find("Width=\"0.13\""), std::string::npos);

  std::vector<std::string> comma;
  try {
    ProcessLocale locale(kCommaLocale);
    if (!locale.IsActive()) GTEST_SKIP() << kCommaLocale << " is known to C++ but not to the C library";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    comma = SaveUnderCurrentLocale(objects);
  } catch (const std::runtime_error&) {
    GTEST_SKIP() << "the locale " << kCommaLocale << " is not installed (.ci/install-dependencies makes it)";
  }
  ASSERT_EQ(comma.size(), classic.size());
  for (std::size_t i = 0; i < classic.size(); ++i) EXPECT_EQ(comma[i], classic[i]) << "object " << i;
}

}  // namespace
