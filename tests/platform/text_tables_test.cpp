// German stands only in the text tables: rows that hold a text in every language side by side. A
// string literal elsewhere that holds an umlaut, or a word only the German columns use, is a second
// copy of a text in another language, which the next edit of the table leaves behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct SourceFile {
  std::string name;  // under src/
  std::string code;
};

struct Literal {
  int line;
  std::string text;  // adjacent literals joined
  bool in_table;     // inside a declaration or function of a row type
  int group;         // the innermost brace or parenthesis around it: a row or a call
};

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The identifiers of a piece of code (std::regex is far too slow for the whole tree).
std::vector<std::string> Names(std::string_view code) {
  std::vector<std::string> names;
  for (size_t i = 0; i < code.size();) {
    if (!IsNameChar(code[i])) {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < code.size() && IsNameChar(code[i])) ++i;
    names.emplace_back(code.substr(start, i - start));
  }
  return names;
}

// Advances past a string or character literal starting at code[i]; returns its contents.
std::string ReadQuoted(std::string_view code, size_t& i) {
  const char quote = code[i++];
  std::string text;
  while (i < code.size() && code[i] != quote) {
    if (code[i] == '\\' && i + 1 < code.size()) text += code[i++];
    text += code[i++];
  }
  ++i;
  return text;
}

// The string literals of a file, each marked whether it stands in a text table: the braces of a
// top-level declaration or function whose head names a row type. Namespaces do not count as
// braces; comments and preprocessor lines are skipped.
class LiteralScanner {
 public:
  LiteralScanner(std::string_view code, const std::set<std::string>& row_types)
      : code_(code), row_types_(row_types) {}

  std::vector<Literal> Run() {
    while (i_ < code_.size()) {
      if (!SkipBlank() && !SkipComment()) Token();
    }
    return literals_;
  }

 private:
  struct Brace {
    bool transparent;
    bool table;
  };

  bool TopLevel() const {
    return std::all_of(braces_.begin(), braces_.end(), [](const Brace& b) { return b.transparent; });
  }

  bool HeadNamesRow() const {
    const std::vector<std::string> names = Names(head_);
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return row_types_.contains(n); });
  }

  void SkipLine() {
    while (i_ < code_.size() && code_[i_] != '\n') ++i_;
  }

  bool SkipBlank() {
    const char c = code_[i_];
    if (c == '\n') {
      ++line_;
      line_start_ = true;
    } else if (c != ' ' && c != '\t' && c != '\r') {
      return false;
    }
    if (TopLevel()) head_ += ' ';
    ++i_;
    return true;
  }

  bool SkipComment() {
    if (line_start_ && code_[i_] == '#') {
      SkipLine();
      return true;
    }
    line_start_ = false;
    if (code_.substr(i_, 2) == "//") {
      SkipLine();
      return true;
    }
    if (code_.substr(i_, 2) != "/*") return false;
    const size_t end = code_.find("*/", i_ + 2);
    const size_t stop = end == std::string_view::npos ? code_.size() : end + 2;
    line_ += static_cast<int>(std::count(code_.begin() + static_cast<std::ptrdiff_t>(i_),
                                         code_.begin() + static_cast<std::ptrdiff_t>(stop), '\n'));
    i_ = stop;
    return true;
  }

  void StringLiteral() {
    const int at = line_;
    const std::string text = ReadQuoted(code_, i_);
    if (after_literal_) {
      literals_.back().text += text;
      return;
    }
    const bool in_table = !braces_.empty() && braces_.back().table;
    literals_.push_back({at, text, in_table, groups_.back()});
    if (TopLevel()) head_ += "\"\"";
    after_literal_ = true;
  }

  void OpenBrace() {
    if (!TopLevel()) {
      braces_.push_back({false, braces_.back().table});
      return;
    }
    const bool space =
        head_.find("namespace") != std::string::npos || head_.find("extern") != std::string::npos;
    braces_.push_back({space, !space && HeadNamesRow()});
    head_.clear();
  }

  void Token() {
    const char c = code_[i_];
    if (c == '"') return StringLiteral();
    after_literal_ = false;
    if (c == '\'') {
      ReadQuoted(code_, i_);
      return;
    }
    if (c == '(' || c == '{') groups_.push_back(next_group_++);
    if ((c == ')' || c == '}') && groups_.size() > 1) groups_.pop_back();
    if (c == '{') {
      OpenBrace();
    } else if (c == '}') {
      if (!braces_.empty()) braces_.pop_back();
      if (TopLevel()) head_.clear();
    } else if (TopLevel()) {
      if (c == ';')
        head_.clear();
      else
        head_ += c;
    }
    ++i_;
  }

  std::string_view code_;
  const std::set<std::string>& row_types_;
  size_t i_ = 0;
  int line_ = 1;
  bool line_start_ = true;
  bool after_literal_ = false;  // only blanks and comments since the last literal
  std::string head_;            // the top-level code since the last statement or brace
  std::vector<Brace> braces_;
  std::vector<int> groups_ = {0};
  int next_group_ = 1;
  std::vector<Literal> literals_;
};

std::vector<Literal> ScanLiterals(std::string_view code, const std::set<std::string>& row_types) {
  return LiteralScanner(code, row_types).Run();
}

// The structs of the tree without nested braces: name and body.
std::vector<std::pair<std::string, std::string>> Structs(const std::vector<SourceFile>& files) {
  std::vector<std::pair<std::string, std::string>> structs;
  for (const SourceFile& file : files) {
    const std::string& code = file.code;
    for (size_t at = code.find("struct "); at != std::string::npos; at = code.find("struct ", at + 7)) {
      size_t i = at + 7;
      while (i < code.size() && IsNameChar(code[i])) ++i;
      const std::string name = code.substr(at + 7, i - at - 7);
      while (i < code.size() && std::isspace(static_cast<unsigned char>(code[i]))) ++i;
      const size_t end = code.find_first_of("{}", i + 1);
      if (name.empty() || i >= code.size() || code[i] != '{' || end == std::string::npos || code[end] != '}')
        continue;
      structs.emplace_back(name, code.substr(i + 1, end - i - 1));
    }
  }
  return structs;
}

// A struct with a German column is a row type: its tables hold every language side by side. So is
// a struct that holds a row (a dialog with its controls).
std::set<std::string> RowTypes(const std::vector<SourceFile>& files) {
  const auto structs = Structs(files);
  std::set<std::string> types;
  const auto is_row = [&](const std::string& body) {
    const std::vector<std::string> names = Names(body);
    return body.find("const char* german;") != std::string::npos ||
           std::any_of(names.begin(), names.end(), [&](const std::string& n) { return types.contains(n); });
  };
  for (bool grown = true; grown;) {
    grown = false;
    for (const auto& [name, body] : structs)
      if (!types.contains(name) && is_row(body)) grown = types.insert(name).second || grown;
  }
  return types;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The words of a text: runs of letters (the bytes of UTF-8 letters among them), the mnemonic's "&"
// left out; a run right after "/", "\\" or "%" is a path, an escape or a format, no word.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool skip = false;
  const auto end_word = [&] {
    if (!word.empty() && !skip) words.push_back(word);
    word.clear();
    skip = false;
  };
  for (const char c : text) {
    if (c == '&') continue;
    if (std::isalpha(static_cast<unsigned char>(c)) || (static_cast<unsigned char>(c) & 0x80) != 0) {
      word += c;
      continue;
    }
    end_word();
    skip = c == '/' || c == '\\' || c == '%';
  }
  end_word();
  return words;
}

bool HasUmlaut(std::string_view text) {
  for (const std::string_view letter : {"ä", "ö", "ü", "Ä", "Ö", "Ü", "ß"})
    if (text.find(letter) != std::string_view::npos) return true;
  return false;
}

// The literals of every file of a tree, in the order of the files.
using ScannedTree = std::vector<std::vector<Literal>>;

// Scans each file; with a previous scan of the same tree, only the file at `changed`.
ScannedTree Scan(const std::vector<SourceFile>& files, const std::set<std::string>& row_types,
                 const ScannedTree* previous = nullptr, size_t changed = 0) {
  ScannedTree tree;
  for (size_t i = 0; i < files.size(); ++i)
    tree.push_back(previous != nullptr && i != changed ? (*previous)[i]
                                                       : ScanLiterals(files[i].code, row_types));
  return tree;
}

// The words of the tables' German columns that no English column uses in any case (four letters or
// more). A row of a table, or a call that builds one, holds its two texts as its only literals:
// English, then German.
std::set<std::string> GermanOnlyWords(const ScannedTree& tree) {
  std::set<std::string> german;
  std::set<std::string> english;
  for (const std::vector<Literal>& literals : tree) {
    std::map<int, std::vector<std::string>> rows;
    for (const Literal& literal : literals)
      if (literal.in_table) rows[literal.group].push_back(literal.text);
    for (const auto& [group, texts] : rows) {
      // A row with one text in both columns (a name, a service screen) tells no language.
      if (texts.size() != 2 || texts[0] == texts[1]) continue;
      for (const std::string& w : Words(texts[0])) english.insert(Lower(w));
      for (const std::string& w : Words(texts[1])) german.insert(w);
    }
  }
  std::set<std::string> only;
  for (const std::string& w : german)
    if (w.size() >= 4 && !english.contains(Lower(w))) only.insert(w);
  return only;
}

struct Finding {
  std::string file;
  int line;
  std::string text;
};

// Literals outside the text tables that hold an umlaut or a German-only word.
std::vector<Finding> SecondLanguageOutsideTables(const std::vector<SourceFile>& files,
                                                 const ScannedTree& tree) {
  const std::set<std::string> german_only = GermanOnlyWords(tree);
  std::vector<Finding> findings;
  for (size_t i = 0; i < files.size(); ++i) {
    for (const Literal& literal : tree[i]) {
      if (literal.in_table) continue;
      const std::vector<std::string> words = Words(literal.text);
      const bool german =
          HasUmlaut(literal.text) ||
          std::any_of(words.begin(), words.end(), [&](const auto& w) { return german_only.contains(w); });
      if (german) findings.push_back({files[i].name, literal.line, literal.text});
    }
  }
  return findings;
}

std::vector<SourceFile> ReadSources() {
  std::vector<SourceFile> files;
  const fs::path root = fs::path(ZK_SOURCE_DIR) / "src";
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    files.push_back({fs::relative(entry.path(), root).generic_string(), text.str()});
  }
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return files;
}

// The files whose German literals wait for their table, with how many each holds: a list that only
// shrinks. A file not listed holds none.
std::map<std::string, int> Waiting() {
  std::map<std::string, int> waiting;
  std::ifstream in(fs::path(ZK_SOURCE_DIR) / "tests/layering/texts_outside_tables.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string file;
    int count = 0;
    if (fields >> file >> count) waiting[file] = count;
  }
  return waiting;
}

// What the check reports on a tree: each file with more German literals than listed, naming them,
// and each listed file with fewer (its line must come down).
std::vector<std::string> Check(const std::vector<SourceFile>& files, const ScannedTree& tree,
                               const std::map<std::string, int>& waiting) {
  std::map<std::string, std::vector<Finding>> by_file;
  for (const Finding& f : SecondLanguageOutsideTables(files, tree)) by_file[f.file].push_back(f);
  std::vector<std::string> faults;
  for (const auto& [file, findings] : by_file) {
    const auto listed = waiting.find(file);
    const int allowed = listed == waiting.end() ? 0 : listed->second;
    if (static_cast<int>(findings.size()) <= allowed) continue;
    for (const Finding& f : findings)
      faults.push_back(f.file + ":" + std::to_string(f.line) + ": \"" + f.text + "\" outside a text table");
  }
  for (const auto& [file, count] : waiting) {
    const auto found = by_file.find(file);
    const int now = found == by_file.end() ? 0 : static_cast<int>(found->second.size());
    if (now < count)
      faults.push_back(file + ": " + std::to_string(now) + " German literals, listed " +
                       std::to_string(count));
  }
  return faults;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(TextTables, GermanStandsOnlyInTextTables) {
  const std::vector<SourceFile> files = ReadSources();
  ASSERT_GT(files.size(), 500u);
  EXPECT_EQ(Joined(Check(files, Scan(files, RowTypes(files)), Waiting())), "");
}

// The check on the tree with one file changed: the untouched tree passes, every copy fails and
// is named.
TEST(TextTables, CheckFailsOnEveryCopyOfAGermanText) {
  const std::vector<SourceFile> tree = ReadSources();
  const ScannedTree scanned = Scan(tree, RowTypes(tree));
  const std::map<std::string, int> waiting = Waiting();
  struct Case {
    const char* name;
    const char* file;
    const char* appended;
    const char* named;  // "" when the check must pass
  };
  const Case kCases[] = {
      {"untouched", "views/dialogs/auto_scroll_dlg.cpp", "", ""},
      {"a new row of a text table", "views/dialogs/auto_scroll_dlg.cpp",
       "constexpr platform::TextRow kProbe[] = {{1, \"Close\", \"Schließen\"}};", ""},
      {"a German list beside the table, renamed", "views/dialogs/auto_scroll_dlg.cpp",
       "constexpr const char* kSpeedNames[] = {\"Langsam\", \"\", \"Schnell\"};", "\"Langsam\""},
      {"a literal with an umlaut in another file", "trends/hrv_trend_window.cpp",
       "const char* Probe() { return \"Zurück\"; }", "\"Zurück\""},
      {"a German word without umlaut in a layer below", "platform/file_system.h",
       "inline const char* kProbe = \"Abbrechen\";", "\"Abbrechen\""},
      {"a one-language string table", "reports/parts/print_hrv.cpp",
       "constexpr platform::StringEntry kProbe[] = {{1, \"Herzfrequenz\"}};", "\"Herzfrequenz\""},
      {"a listed file with one more", "tools/gdt/gdt_file.cpp", "const char* kProbe = \"Straße\";",
       "\"Straße\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<SourceFile> files = tree;
    const auto it = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.name == c.file; });
    ASSERT_NE(it, files.end()) << c.file;
    it->code += std::string("\nnamespace {\n") + c.appended + "\n}\n";
    const ScannedTree changed =
        Scan(files, RowTypes(files), &scanned, static_cast<size_t>(it - files.begin()));
    const std::string faults = Joined(Check(files, changed, waiting));
    if (std::string_view(c.named).empty()) {
      EXPECT_EQ(faults, "");
    } else {
      EXPECT_NE(faults.find(std::string(c.file) + ":"), std::string::npos) << faults;
      EXPECT_NE(faults.find(c.named), std::string::npos) << faults;
    }
  }
}

// A listed file whose German literals went into a table must leave the list: it only shrinks.
TEST(TextTables, AListedFileWithFewerLiteralsFails) {
  std::map<std::string, int> waiting = Waiting();
  ASSERT_FALSE(waiting.empty());
  waiting.begin()->second += 1;
  const std::vector<SourceFile> files = ReadSources();
  const std::string faults = Joined(Check(files, Scan(files, RowTypes(files)), waiting));
  EXPECT_NE(faults.find(waiting.begin()->first + ": "), std::string::npos) << faults;
}

}  // namespace
