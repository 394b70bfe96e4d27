#ifndef COMMA_LOCALE_H
#define COMMA_LOCALE_H

// A host process whose locale writes numbers with a decimal comma:
// de_DE.UTF-8 set in the C library and as the global C++ locale. A machine
// without that locale gets one made by localedef in the tests' temporary
// directory.

#include <gtest/gtest.h>
#include <locale.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <stdexcept>
#include <string>
#include <system_error>

class CommaLocale {
 public:
  static constexpr const char* kName = "de_DE.UTF-8";

  // Installs the locale when it can be had; see installed().
  CommaLocale() : m_savedC(std::setlocale(LC_ALL, nullptr)) {
    if (!available()) return;
    std::setlocale(LC_ALL, kName);
    m_saved = std::locale::global(std::locale(kName));
    m_installed = true;
  }

  ~CommaLocale() {
    if (!m_installed) return;
    std::locale::global(m_saved);
    std::setlocale(LC_ALL, m_savedC.c_str());
  }

  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  bool installed() const { return m_installed; }
  static const char* whyNot() {
    return "no de_DE.UTF-8 locale on this machine, and localedef could not make one";
  }

 private:
  static bool exists() {
    const locale_t found = newlocale(LC_ALL_MASK, kName, static_cast<locale_t>(0));
    if (found) freelocale(found);
    return found != static_cast<locale_t>(0);
  }

  // The system's locale, else one in the temporary directory, made there
  // when missing (under a name of this process, then moved in place, so
  // that test processes running at once do not clash). The C library
  // remembers a failed look-up: the directory is looked at only once ready.
  static bool available() {
    if (exists()) return true;
    const std::string dir = testing::TempDir() + "vokt_locales";
    const std::string target = dir + "/" + kName;
    std::error_code error;
    if (!std::filesystem::exists(target + "/LC_NUMERIC", error)) {
      std::filesystem::create_directories(dir, error);
      const std::string made = target + "." + std::to_string(getpid());
      const std::string command = "localedef -i de_DE -f UTF-8 '" + made + "' >/dev/null 2>&1";
      if (std::system(command.c_str()) != -1) std::filesystem::rename(made, target, error);
      // Another process may have put its copy in place first.
      std::filesystem::remove_all(made, error);
    }
    setenv("LOCPATH", dir.c_str(), 1);
    if (exists()) return true;
    unsetenv("LOCPATH");
    return false;
  }

  std::string m_savedC;
  std::locale m_saved;
  bool m_installed = false;
};

// A numeric facet that writes a decimal comma, for a global C++ locale that
// differs from the C library's.
struct CommaDecimalPoint : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

// The global C++ locale set to the named one for the scope, when the machine
// has it; the C library's locale stays as it is.
class NamedGlobalLocale {
 public:
  explicit NamedGlobalLocale(const char* name) {
    try {
      m_locale = std::locale(name);
    } catch (const std::runtime_error&) {
      return;
    }
    m_saved = std::locale::global(m_locale);
    m_installed = true;
  }
  ~NamedGlobalLocale() {
    if (m_installed) std::locale::global(m_saved);
  }
  NamedGlobalLocale(const NamedGlobalLocale&) = delete;
  NamedGlobalLocale& operator=(const NamedGlobalLocale&) = delete;

  bool installed() const { return m_installed; }
  std::string name() const { return m_locale.name(); }

 private:
  std::locale m_locale;
  std::locale m_saved;
  bool m_installed = false;
};

#endif
