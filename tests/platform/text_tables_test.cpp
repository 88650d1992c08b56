// German stands only in the text tables: rows that hold a text in every language side by side. A
// string literal elsewhere that holds an umlaut, or a word only the German columns use, is a second
// copy of a text in another language, which the next edit of the table leaves behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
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

// The index of the brace that closes the one at `open`, past braces in comments and literals
// (a field's braced initialiser, a "{" in its comment); npos when none does.
size_t ClosingBrace(std::string_view code, size_t open) {
  int depth = 0;
  for (size_t i = open; i < code.size(); ++i) {
    const std::string_view rest = code.substr(i);
    if (rest.starts_with("//")) {
      i = code.find('\n', i);
      if (i == std::string_view::npos) break;
    } else if (rest.starts_with("/*")) {
      i = code.find("*/", i + 2);
      if (i == std::string_view::npos) break;
      ++i;
    } else if (code[i] == '"' || (code[i] == '\'' && (i == 0 || !IsNameChar(code[i - 1])))) {
      const char quote = code[i];
      for (++i; i < code.size() && code[i] != quote && code[i] != '\n'; ++i)
        if (code[i] == '\\') ++i;
    } else if (code[i] == '{') {
      ++depth;
    } else if (code[i] == '}' && --depth == 0) {
      return i;
    }
  }
  return std::string_view::npos;
}

// The structs of the tree: name and body, nested braces included.
std::vector<std::pair<std::string, std::string>> Structs(const std::vector<SourceFile>& files) {
  std::vector<std::pair<std::string, std::string>> structs;
  for (const SourceFile& file : files) {
    const std::string& code = file.code;
    for (size_t at = code.find("struct "); at != std::string::npos; at = code.find("struct ", at + 7)) {
      size_t i = at + 7;
      while (i < code.size() && IsNameChar(code[i])) ++i;
      const std::string name = code.substr(at + 7, i - at - 7);
      while (i < code.size() && std::isspace(static_cast<unsigned char>(code[i]))) ++i;
      if (name.empty() || i >= code.size() || code[i] != '{') continue;
      const size_t end = ClosingBrace(code, i);
      if (end == std::string::npos) continue;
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

// A list of files whose texts wait for their table, with how many each holds: a list that only
// shrinks. A file not listed holds none.
std::map<std::string, int> WaitingList(const char* list) {
  std::map<std::string, int> waiting;
  std::ifstream in(fs::path(ZK_SOURCE_DIR) / "tests/layering" / list);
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

// The files whose German literals wait for their table.
std::map<std::string, int> Waiting() { return WaitingList("texts_outside_tables.txt"); }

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
      {"a row type whose fields start braced", "views/dialogs/auto_scroll_dlg.cpp",
       "struct ProbeRow { int id{}; const char* english{\"{\"}; const char* german; };\n"
       "constexpr ProbeRow kProbe[] = {{1, \"Close\", \"Schließen\"}};",
       ""},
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

// A possessive or contraction is one word: "printer' s" is a slip of the keyboard, in any text of
// a table.
TEST(TextTables, ApostrophesStandInsideTheirWord) {
  const std::vector<SourceFile> files = ReadSources();
  const ScannedTree tree = Scan(files, RowTypes(files));
  std::string faults;
  for (size_t i = 0; i < files.size(); ++i) {
    for (const Literal& literal : tree[i]) {
      const std::string& t = literal.text;
      for (size_t at = t.find("' "); literal.in_table && at != std::string::npos; at = t.find("' ", at + 1)) {
        const bool split = at > 0 && std::isalpha(static_cast<unsigned char>(t[at - 1])) &&
                           at + 2 < t.size() &&
                           std::string_view("std").find(t[at + 2]) != std::string_view::npos &&
                           (at + 3 == t.size() || !std::isalpha(static_cast<unsigned char>(t[at + 3])));
        if (split) faults += files[i].name + ":" + std::to_string(literal.line) + ": \"" + t + "\"\n";
      }
    }
  }
  EXPECT_EQ(faults, "");
}

// Texts that reach the user: a literal that flows into a message box, a status bar pane, a window
// or progress title or a control's text, directly, through a name it is kept under, through a
// function that returns it, or through any helper that hands one of its text parameters on to
// such a sink. Only the text tables may feed them; what the system says (strerror) goes inside a
// sentence of ours.

// The code with comments, preprocessor lines and the contents of literals removed: a string
// literal (adjacent ones joined) becomes "N", N its index in `literals`.
struct StrippedCode {
  std::string code;
  std::vector<std::string> literals;
  std::vector<int> lines;
};

class CodeStripper {
 public:
  explicit CodeStripper(std::string_view code) : code_(code) {}

  StrippedCode Run() {
    while (i_ < code_.size()) {
      if (Blank() || Directive() || Comment() || Literal()) continue;
      out_.code += code_[i_++];
    }
    return std::move(out_);
  }

 private:
  bool Blank() {
    const char c = code_[i_];
    if (c != '\n' && c != ' ' && c != '\t' && c != '\r') return false;
    if (c == '\n') {
      ++line_;
      line_start_ = true;
    }
    out_.code += c;
    ++i_;
    return true;
  }

  void SkipLine() {
    while (i_ < code_.size() && code_[i_] != '\n') ++i_;
  }

  bool Directive() {
    const bool directive = line_start_ && code_[i_] == '#';
    line_start_ = false;
    if (directive) SkipLine();
    return directive;
  }

  bool Comment() {
    if (code_.substr(i_, 2) == "//") {
      SkipLine();
      return true;
    }
    if (code_.substr(i_, 2) != "/*") return false;
    const size_t end = code_.find("*/", i_ + 2);
    const size_t stop = end == std::string_view::npos ? code_.size() : end + 2;
    for (; i_ < stop; ++i_)
      if (code_[i_] == '\n') {
        ++line_;
        out_.code += '\n';
      }
    return true;
  }

  bool Literal() {
    const char c = code_[i_];
    if (c == '\'') {
      ReadQuoted(code_, i_);
      out_.code += "' '";
    } else if (c == '"') {
      const std::string text = ReadQuoted(code_, i_);
      if (after_literal_) {
        out_.literals.back() += text;
        return true;
      }
      out_.code += "\"" + std::to_string(out_.literals.size()) + "\"";
      out_.literals.push_back(text);
      out_.lines.push_back(line_);
      after_literal_ = true;
      return true;
    }
    after_literal_ = false;
    return c == '\'';
  }

  std::string_view code_;
  size_t i_ = 0;
  int line_ = 1;
  bool line_start_ = true;
  bool after_literal_ = false;  // only blanks and comments since the last literal
  StrippedCode out_;
};

StrippedCode StripCode(std::string_view code) { return CodeStripper(code).Run(); }

// The index of the bracket that closes the one at `open`, or npos.
size_t Closing(std::string_view code, size_t open) {
  const char o = code[open];
  const char c = o == '(' ? ')' : o == '{' ? '}' : ']';
  int depth = 0;
  for (size_t i = open; i < code.size(); ++i) {
    if (code[i] == o) ++depth;
    if (code[i] == c && --depth == 0) return i;
  }
  return std::string_view::npos;
}

// The identifier that ends right before `end` (blanks skipped), or "".
std::string NameBefore(std::string_view code, size_t end) {
  size_t i = end;
  while (i > 0 && std::isspace(static_cast<unsigned char>(code[i - 1]))) --i;
  const size_t stop = i;
  while (i > 0 && IsNameChar(code[i - 1])) --i;
  return std::string(code.substr(i, stop - i));
}

// The literal indices named in a piece of stripped code.
std::vector<int> LiteralsIn(std::string_view code) {
  std::vector<int> found;
  for (size_t i = code.find('"'); i != std::string_view::npos; i = code.find('"', i + 1)) {
    const size_t end = code.find('"', i + 1);
    if (end == std::string_view::npos) break;
    found.push_back(std::stoi(std::string(code.substr(i + 1, end - i - 1))));
    i = end;
  }
  return found;
}

struct Call {
  std::string callee;
  size_t open;
  size_t close;
};

bool IsKeyword(std::string_view name) {
  for (const std::string_view k : {"if", "for", "while", "switch", "catch", "return", "sizeof", "alignof",
                                   "decltype", "static_assert", "noexcept", "defined", "requires"})
    if (name == k) return true;
  return false;
}

std::vector<Call> Calls(std::string_view code) {
  std::vector<Call> calls;
  for (size_t i = code.find('('); i != std::string_view::npos; i = code.find('(', i + 1)) {
    const std::string callee = NameBefore(code, i);
    const size_t close = Closing(code, i);
    if (callee.empty() || IsKeyword(callee) || close == std::string_view::npos) continue;
    calls.push_back({callee, i, close});
  }
  return calls;
}

// A function or a named lambda: its name, its text parameters and its body.
struct Definition {
  std::string name;
  std::string owner;  // the class of "Owner::Name", else ""
  std::set<std::string> text_params;
  size_t body_open;
  size_t body_close;
};

std::set<std::string> TextParams(std::string_view params) {
  std::set<std::string> names;
  int depth = 0;
  size_t start = 0;
  const auto take = [&](std::string_view param) {
    const size_t eq = param.find('=');
    if (eq != std::string_view::npos) param = param.substr(0, eq);
    const bool text = param.find("string") != std::string_view::npos ||
                      param.find("char*") != std::string_view::npos ||
                      param.find("char *") != std::string_view::npos;
    const std::string name = NameBefore(param, param.size());
    if (text && !name.empty()) names.insert(name);
  };
  for (size_t i = 0; i < params.size(); ++i) {
    if (params[i] == '(' || params[i] == '<' || params[i] == '{') ++depth;
    if (params[i] == ')' || params[i] == '>' || params[i] == '}') --depth;
    if (params[i] == ',' && depth == 0) {
      take(params.substr(start, i - start));
      start = i + 1;
    }
  }
  take(params.substr(start));
  return names;
}

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The function whose parameters a call's parentheses are, if its body follows.
std::optional<Definition> FunctionAt(std::string_view code, const Call& call) {
  size_t i = call.close + 1;
  // Qualifiers and a trailing return type between the parameters and the body.
  const auto in_head = [](char c) {
    return IsNameChar(c) || IsBlank(c) || std::string_view("->:&*<").find(c) != std::string_view::npos;
  };
  while (i < code.size() && in_head(code[i])) ++i;
  if (i >= code.size() || code[i] != '{') return std::nullopt;
  const std::string_view between = code.substr(call.close + 1, i - call.close - 1);
  // A constructor's initialisers: its body is found at the last one.
  const bool initialisers = between.find(':') != std::string_view::npos &&
                            between.find("->") == std::string_view::npos &&
                            between.find("::") == std::string_view::npos;
  const size_t close = Closing(code, i);
  if (initialisers || close == std::string_view::npos) return std::nullopt;
  size_t name_start = call.open;
  while (name_start > 0 && IsBlank(code[name_start - 1])) --name_start;
  name_start -= call.callee.size();
  const std::string owner =
      name_start >= 2 && code.substr(name_start - 2, 2) == "::" ? NameBefore(code, name_start - 2) : "";
  return Definition{call.callee, owner, TextParams(code.substr(call.open + 1, call.close - call.open - 1)), i,
                    close};
}

// A named lambda whose parameter list opens at `at`: "name = [captures](params) ... {".
std::optional<Definition> LambdaAt(std::string_view code, size_t at) {
  size_t open = at;
  while (open > 0 && code[open] != '[') --open;
  size_t before = open;
  while (before > 0 && IsBlank(code[before - 1])) --before;
  if (before == 0 || code[before - 1] != '=') return std::nullopt;
  const std::string name = NameBefore(code, before - 1);
  const size_t params_close = Closing(code, at);
  if (name.empty() || params_close == std::string_view::npos) return std::nullopt;
  const size_t body = code.find('{', params_close);
  const size_t close = body == std::string_view::npos ? body : Closing(code, body);
  if (close == std::string_view::npos) return std::nullopt;
  return Definition{name, "", TextParams(code.substr(at + 1, params_close - at - 1)), body, close};
}

std::vector<Definition> Definitions(std::string_view code, const std::vector<Call>& calls) {
  std::vector<Definition> defs;
  for (const Call& call : calls)
    if (std::optional<Definition> def = FunctionAt(code, call)) defs.push_back(std::move(*def));
  for (size_t i = code.find("]("); i != std::string_view::npos; i = code.find("](", i + 1))
    if (std::optional<Definition> def = LambdaAt(code, i + 1)) defs.push_back(std::move(*def));
  return defs;
}

// A literal a user reads: a word of two letters or more with a small letter (an extension, a
// format or a name in capitals is none).
// A text of a language has a word with a small letter. Names are no such words: a file's extension
// (" RR.txt") and a program name written in one ("SetAnaData", small letter then capital).
bool IsProse(std::string_view text) {
  std::string unnamed(text);
  for (size_t i = 0; i + 1 < unnamed.size(); ++i)
    if (unnamed[i] == '.' && std::isalpha(static_cast<unsigned char>(unnamed[i + 1])) != 0) unnamed[i] = '/';
  const std::vector<std::string> words = Words(unnamed);
  const auto small = [](char c) { return std::islower(static_cast<unsigned char>(c)) != 0; };
  const auto capital = [](char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; };
  return std::any_of(words.begin(), words.end(), [&](const std::string& w) {
    const bool named = std::adjacent_find(w.begin(), w.end(),
                                          [&](char a, char b) { return small(a) && capital(b); }) != w.end();
    return w.size() >= 2 && !named && std::any_of(w.begin(), w.end(), small);
  });
}

struct AnalysedFile {
  std::string name;
  StrippedCode stripped;
  std::vector<Call> calls;
  std::vector<Definition> defs;
  std::set<int> in_table;  // literal indices inside a text table
};

// The program's own ways to show a text; what passes a text parameter on to one joins them.
const std::set<std::string>& BaseSinks() {
  static const std::set<std::string> sinks = {"MessageBox",  "SetWindowText", "SetPaneText",
                                              "SetText",     "SetCaption",    "SetTitle",
                                              "CreatePopup", "BeginModal",    "ChooseFolder"};
  return sinks;
}

// Where a helper that shows its text is called by that name: a member of "Owner::Name" from the
// files that name the owner, a function of a source file from that file, one of a header anywhere.
struct SinkScope {
  std::string file;
  std::string owner;
};

class Sinks {
 public:
  explicit Sinks(const std::vector<AnalysedFile>& files) {
    for (bool grown = true; grown;) {
      grown = false;
      for (const AnalysedFile& file : files)
        for (const Definition& def : file.defs) grown = Learn(file, def) || grown;
    }
  }

  bool Shows(const AnalysedFile& file, const std::string& callee) const {
    if (BaseSinks().contains(callee)) return true;
    const auto it = helpers_.find(callee);
    if (it == helpers_.end()) return false;
    return std::any_of(it->second.begin(), it->second.end(), [&](const SinkScope& scope) {
      if (!scope.owner.empty())
        return scope.file == file.name || file.stripped.code.find(scope.owner) != std::string::npos;
      return scope.file == file.name || scope.file.ends_with(".h");
    });
  }

 private:
  bool Learn(const AnalysedFile& file, const Definition& def) {
    if (def.text_params.empty()) return false;
    std::vector<SinkScope>& scopes = helpers_[def.name];
    const auto known = [&](const SinkScope& s) { return s.file == file.name && s.owner == def.owner; };
    if (std::any_of(scopes.begin(), scopes.end(), known)) return false;
    // The calls are in the order of their parentheses: those of the body stand together.
    const auto first = std::lower_bound(file.calls.begin(), file.calls.end(), def.body_open,
                                        [](const Call& call, size_t at) { return call.open < at; });
    const auto last = std::lower_bound(first, file.calls.end(), def.body_close,
                                       [](const Call& call, size_t at) { return call.open < at; });
    const bool passes = std::any_of(first, last, [&](const Call& call) {
      if (call.close > def.body_close || !Shows(file, call.callee)) return false;
      const std::vector<std::string> args =
          Names(std::string_view(file.stripped.code).substr(call.open, call.close - call.open));
      return std::any_of(args.begin(), args.end(),
                         [&](const auto& n) { return def.text_params.contains(n); });
    });
    if (passes) scopes.push_back({file.name, def.owner});
    return passes;
  }

  std::map<std::string, std::vector<SinkScope>> helpers_;
};

// Functions that return prose of a literal.
std::set<std::string> TextSources(const std::vector<AnalysedFile>& files) {
  std::set<std::string> sources;
  for (const AnalysedFile& file : files) {
    const std::string_view code = file.stripped.code;
    for (const Definition& def : file.defs) {
      const std::string_view body = code.substr(def.body_open, def.body_close - def.body_open);
      for (size_t r = body.find("return"); r != std::string_view::npos; r = body.find("return", r + 6)) {
        const size_t end = body.find(';', r);
        for (const int n : LiteralsIn(body.substr(r, end - r)))
          if (!file.in_table.contains(n) && IsProse(file.stripped.literals[static_cast<size_t>(n)]))
            sources.insert(def.name);
      }
    }
  }
  return sources;
}

// With a previous analysis of the same tree, only the file at `changed` is analysed again.
std::vector<AnalysedFile> Analyse(const std::vector<SourceFile>& files, const ScannedTree& tree,
                                  const std::vector<AnalysedFile>* previous = nullptr, size_t changed = 0) {
  std::vector<AnalysedFile> analysed;
  for (size_t i = 0; i < files.size(); ++i) {
    if (previous != nullptr && i != changed) {
      analysed.push_back((*previous)[i]);
      continue;
    }
    AnalysedFile file;
    file.name = files[i].name;
    file.stripped = StripCode(files[i].code);
    file.calls = Calls(file.stripped.code);
    file.defs = Definitions(file.stripped.code, file.calls);
    std::set<std::pair<int, std::string>> table;
    for (const Literal& literal : tree[i])
      if (literal.in_table) table.insert({literal.line, literal.text});
    for (size_t n = 0; n < file.stripped.literals.size(); ++n)
      if (table.contains({file.stripped.lines[n], file.stripped.literals[n]}))
        file.in_table.insert(static_cast<int>(n));
    analysed.push_back(std::move(file));
  }
  return analysed;
}

// The literals that make up a value, not those handed to a call that computes it ("a" + f("b")
// holds "a"); a text constructor or parentheses keep them.
std::vector<int> ValueLiterals(std::string_view value) {
  std::vector<int> found;
  std::vector<bool> keeps;  // per open parenthesis: whether its literals are the value's
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '(') {
      const std::string callee = NameBefore(value, i);
      keeps.push_back(callee.empty() || callee == "string" || callee == "string_view");
    } else if (value[i] == ')' && !keeps.empty()) {
      keeps.pop_back();
    } else if (value[i] == '"') {
      const size_t end = value.find('"', i + 1);
      if (end == std::string_view::npos) break;
      if (std::all_of(keeps.begin(), keeps.end(), [](bool k) { return k; }))
        found.push_back(std::stoi(std::string(value.substr(i + 1, end - i - 1))));
      i = end;
    }
  }
  return found;
}

// The names a statement's literals or text functions are kept under: "name = ...;" or "name(...);"
// or "name += ...;" in the same file.
// The name a statement assigns to ("name = ", "name[] = ", "name += "), or "" with its value.
std::pair<std::string, std::string_view> Assignment(std::string_view statement) {
  const size_t eq = statement.find('=');
  if (eq == std::string_view::npos || eq == 0 || statement.substr(eq, 2) == "==" ||
      std::string_view("!<>").find(statement[eq - 1]) != std::string_view::npos)
    return {};
  size_t name_end = eq;
  if (statement[eq - 1] == '+') --name_end;
  while (name_end > 0 && (statement[name_end - 1] == ']' || statement[name_end - 1] == '[' ||
                          IsBlank(statement[name_end - 1])))
    --name_end;
  return {NameBefore(statement, name_end), statement.substr(eq + 1)};
}

std::map<std::string, std::vector<int>> NamedTexts(const AnalysedFile& file,
                                                   const std::set<std::string>& sources) {
  std::map<std::string, std::vector<int>> named;
  const std::string_view code = file.stripped.code;
  size_t start = 0;
  for (size_t i = 0; i <= code.size(); ++i) {
    if (i < code.size() && code[i] != ';' && code[i] != '{' && code[i] != '}') continue;
    const auto [name, value] = Assignment(code.substr(start, i - start));
    start = i + 1;
    if (name.empty()) continue;
    for (const int n : ValueLiterals(value))
      if (!file.in_table.contains(n) && IsProse(file.stripped.literals[static_cast<size_t>(n)]))
        named[name].push_back(n);
    for (const std::string& word : Names(value))
      if (sources.contains(word)) named[name].push_back(-1);
  }
  return named;
}

// What one file shows from outside the tables.
class ShownTextFinder {
 public:
  ShownTextFinder(const AnalysedFile& file, const Sinks& sinks, const std::set<std::string>& sources)
      : file_(file), sinks_(sinks), sources_(sources), named_(NamedTexts(file, sources)) {}

  std::vector<std::string> Run() {
    for (const Call& call : file_.calls)
      if (sinks_.Shows(file_, call.callee)) Check(call);
    return findings_;
  }

 private:
  void Report(int line, const std::string& what) {
    const std::string finding = file_.name + ":" + std::to_string(line) + ": " + what;
    if (seen_.insert(finding).second) findings_.push_back(finding);
  }

  const std::string& Literal(int n) const { return file_.stripped.literals[static_cast<size_t>(n)]; }

  void Check(const Call& call) {
    const std::string_view code = file_.stripped.code;
    const std::string_view args = code.substr(call.open, call.close - call.open);
    const int line = 1 + static_cast<int>(std::count(
                             code.begin(), code.begin() + static_cast<std::ptrdiff_t>(call.open), '\n'));
    for (const int n : LiteralsIn(args))
      if (!file_.in_table.contains(n) && IsProse(Literal(n)))
        Report(file_.stripped.lines[static_cast<size_t>(n)],
               "\"" + Literal(n) + "\" shown by " + call.callee);
    for (const std::string& name : Names(args)) {
      if (sources_.contains(name)) Report(line, name + "() shown by " + call.callee);
      const auto it = named_.find(name);
      if (it == named_.end()) continue;
      for (const int n : it->second)
        Report(line,
               (n < 0 ? name : "\"" + Literal(n) + "\"") + " (as " + name + ") shown by " + call.callee);
    }
  }

  const AnalysedFile& file_;
  const Sinks& sinks_;
  const std::set<std::string>& sources_;
  const std::map<std::string, std::vector<int>> named_;
  std::set<std::string> seen_;
  std::vector<std::string> findings_;
};

// Each text that reaches a sink from outside the tables, per file: "file:line: what".
std::map<std::string, std::vector<std::string>> UserTextsOutsideTables(
    const std::vector<AnalysedFile>& analysed) {
  const Sinks sinks(analysed);
  const std::set<std::string> sources = TextSources(analysed);
  std::map<std::string, std::vector<std::string>> findings;
  for (const AnalysedFile& file : analysed)
    if (std::vector<std::string> shown = ShownTextFinder(file, sinks, sources).Run(); !shown.empty())
      findings[file.name] = std::move(shown);
  return findings;
}

// Every text that reaches the user from outside the tables, as "file:line: what".
std::vector<std::string> CheckUserTexts(const std::vector<AnalysedFile>& analysed) {
  std::vector<std::string> faults;
  for (const auto& [file, findings] : UserTextsOutsideTables(analysed))
    faults.insert(faults.end(), findings.begin(), findings.end());
  return faults;
}

TEST(TextTables, ShownTextsComeFromTextTables) {
  const std::vector<SourceFile> files = ReadSources();
  ASSERT_GT(files.size(), 500u);
  EXPECT_EQ(Joined(CheckUserTexts(Analyse(files, Scan(files, RowTypes(files))))), "");
}

// The check follows a text to where it shows, whatever the helpers on the way are called.
TEST(TextTables, ShownTextCheckFollowsTextsToTheirSink) {
  const std::vector<SourceFile> tree = ReadSources();
  // The probes add no row type.
  const std::set<std::string> row_types = RowTypes(tree);
  const ScannedTree scanned = Scan(tree, row_types);
  const std::vector<AnalysedFile> analysed = Analyse(tree, scanned);
  struct Case {
    const char* name;
    const char* appended;
    const char* named;  // "" when the check must pass
  };
  const Case kCases[] = {
      {"untouched", "", ""},
      {"a text of the tables",
       "void Probe() { win::CurrentPrompt().MessageBox(LoadString(47899), \"ZK-470\", 0); }", ""},
      {"a literal in a message box",
       "void Probe() { win::CurrentPrompt().MessageBox(\"Probe failed.\", \"\", 0); }", "\"Probe failed.\""},
      {"a helper of any name",
       "void Tell(std::string_view what) { win::CurrentPrompt().MessageBox(what, \"\", 0); }\n"
       "void Relay(const std::string& what, int n) { Tell(what); }\nvoid Probe() { Relay(\"Nothing was "
       "copied.\", 1); }",
       "\"Nothing was copied.\""},
      {"a named lambda",
       "void Probe() { const auto say = [](std::string_view t) { win::CurrentPrompt().MessageBox(t, "
       "\"\", 0); }; say(\"Nothing was copied.\"); }",
       "\"Nothing was copied.\""},
      {"a constant",
       "constexpr const char* kProbeText = \"Saving failed.\\n\";\n"
       "void Probe(const char* why) { win::CurrentPrompt().MessageBox(std::string(kProbeText) + why, \"\", "
       "0); }",
       "\"Saving failed.\\n\""},
      {"a status bar pane", "void Probe(CStatusBar& bar) { bar.SetPaneText(1, \"not analysed\"); }",
       "\"not analysed\""},
      {"a function's text",
       "std::string ProbeText(int n) { return n > 1 ? \"beats\" : \"beat\"; }\n"
       "void Probe() { win::CurrentPrompt().MessageBox(\"1 \" + ProbeText(1), \"\", 0); }",
       "ProbeText()"},
      {"a progress title", "void Probe(CProgressWindow& w) { w.BeginModal(\"Exporting\", true); }",
       "\"Exporting\""},
      {"a file's and a function's name in a text of the tables",
       "void Probe(const std::string& f) { win::CurrentPrompt().MessageBox(LoadString(47899) + f + \" "
       "RR.txt\" + "
       "\"SetAnaData\", \"\", 0); }",
       ""},
      {"a name beside a word",
       "void Probe() { win::CurrentPrompt().MessageBox(\"Cannot read RR.txt\", \"\", 0); }",
       "\"Cannot read RR.txt\""},
  };
  const std::string file = "views/dialogs/auto_scroll_dlg.cpp";
  const auto it = std::find_if(tree.begin(), tree.end(), [&](const auto& f) { return f.name == file; });
  ASSERT_NE(it, tree.end());
  const auto at = static_cast<size_t>(it - tree.begin());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<SourceFile> files = tree;
    files[at].code += std::string("\nnamespace {\n") + c.appended + "\n}\n";
    ScannedTree changed = scanned;
    changed[at] = ScanLiterals(files[at].code, row_types);
    const std::string faults = Joined(CheckUserTexts(Analyse(files, changed, &analysed, at)));
    if (std::string_view(c.named).empty()) {
      EXPECT_EQ(faults, "");
    } else {
      EXPECT_NE(faults.find(file + ":"), std::string::npos) << faults;
      EXPECT_NE(faults.find(c.named), std::string::npos) << faults;
    }
  }
}

}  // namespace
