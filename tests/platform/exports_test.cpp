// Every block library exports mexFunction and nothing else.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// Names of the symbols a shared library defines in its dynamic symbol table.
std::set<std::string> definedDynamicSymbols(const std::string& path) {
  // The whole file is read into memory, and every later offset indexes into this image.
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::set<std::string> names;
  // A failure returns a one-name set that can never equal {"mexFunction"}, so the test fails and
  // shows the reason.
  if (image.size() < sizeof(Elf64_Ehdr)) return {"<not an ELF file>"};
  Elf64_Ehdr header;
  std::memcpy(&header, image.data(), sizeof header);
  // The section-header table must also fit inside the image before it is copied out.
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_shoff + header.e_shnum * sizeof(Elf64_Shdr) > image.size())
    return {"<not a 64-bit ELF file>"};
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  std::memcpy(sections.data(), image.data() + header.e_shoff, header.e_shnum * sizeof(Elf64_Shdr));
  for (const Elf64_Shdr& section : sections) {
    // Only dynamic symbol tables are read. sh_link names the string table that holds their names,
    // and an out-of-range link is skipped.
    if (section.sh_type != SHT_DYNSYM || section.sh_link >= sections.size()) continue;
    const Elf64_Shdr& strings = sections[section.sh_link];
    for (size_t offset = 0; offset + sizeof(Elf64_Sym) <= section.sh_size; offset += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol;
      std::memcpy(&symbol, image.data() + section.sh_offset + offset, sizeof symbol);
      // Unnamed entries, undefined (imported) symbols and local symbols are dropped. What remains
      // is what the library defines for others.
      if (symbol.st_name == 0 || symbol.st_shndx == SHN_UNDEF) continue;
      if (ELF64_ST_BIND(symbol.st_info) == STB_LOCAL) continue;
      names.insert(image.data() + strings.sh_offset + symbol.st_name);
    }
  }
  return names;
}

TEST(BlockLibraryExports, OnlyMexFunction) {
  std::vector<std::string> libraries;
  // Every .mexa64 file in the directory is checked. An empty directory fails instead of passing
  // with nothing checked.
  for (const auto& entry : std::filesystem::directory_iterator(VOKT_MEX_DIR))
    if (entry.path().extension() == ".mexa64") libraries.push_back(entry.path().string());
  ASSERT_FALSE(libraries.empty());
  for (const std::string& library : libraries)
    EXPECT_EQ(definedDynamicSymbols(library), std::set<std::string>{"mexFunction"}) << library;
}

}  // namespace
