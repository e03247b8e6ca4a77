// SPDX-License-Identifier: GPL-2.0-or-later
// make_catalogue <bax.pot> <out.cpp> <xx.po>...
// make_catalogue --template <xgettext.pot> <bax.pot>
//
// Turns the catalogue's translations into the tables the host reads at run
// time (host/core/catalogue.h), one a language, in the order given. It
// fails, naming the file and the text, when a translation is missing,
// fuzzy or empty, when it loses or adds a {name}, when a .po holds a text
// the template no longer has (msgmerge brings it up to date), or when its
// header names another language or a character set other than UTF-8.
//
// Only the program's texts go into the tables: those the template finds in
// the sources, not the manual page's or the desktop entry's, which are
// translated where they are installed.
//
// With --template it makes the catalogue's template of what xgettext found:
// its own header, without a date, so that the file changes only with the
// texts; and each of the program's texts with a {name} marked as
// python-brace-format, the form of Fill's blanks, which msgfmt --check then
// holds every translation to (where xgettext guessed a C format from a
// "%", that guess is dropped).

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The entry whose translation is a language's own name.
constexpr const char* kNameContext = "the name of this language, in it";
constexpr const char* kNameId = "English";

struct Entry {
    std::string context, id, text;
    std::vector<std::string> references;  // "#:" lines' files
    bool fuzzy = false;
    bool plural = false;
    int line = 0;  // where its msgid stands
};

using Key = std::pair<std::string, std::string>;  // context, id

struct Catalogue {
    std::string path;
    std::vector<Entry> entries;
    std::string header;
};

int failures = 0;

void Fail(const std::string& where, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", where.c_str(), what.c_str());
    ++failures;
}

// The text of one quoted string of a .po file, its escapes undone.
bool Unquote(const std::string& quoted, std::string& text) {
    std::size_t at = quoted.find('"');
    const std::size_t end = quoted.rfind('"');
    if (at == std::string::npos || end == at) return false;
    for (++at; at < end; ++at) {
        char c = quoted[at];
        if (c == '\\' && at + 1 < end) {
            c = quoted[++at];
            switch (c) {
                case 'n': c = '\n'; break;
                case 't': c = '\t'; break;
                case 'r': c = '\r'; break;
                case 'a': c = '\a'; break;
                case 'b': c = '\b'; break;
                case 'f': c = '\f'; break;
                case 'v': c = '\v'; break;
                default: break;  // \" \\ and the rest stand for themselves
            }
        }
        text += c;
    }
    return true;
}

bool StartsWith(const std::string& line, const char* word) { return line.rfind(word, 0) == 0; }

// The file of a reference: "host/core/usage.cpp:12" without its line.
std::string FileOf(const std::string& reference) {
    const std::size_t colon = reference.rfind(':');
    if (colon == std::string::npos || colon + 1 == reference.size() ||
        reference.find_first_not_of("0123456789", colon + 1) != std::string::npos)
        return reference;
    return reference.substr(0, colon);
}

bool Read(const std::string& path, Catalogue& catalogue) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Fail(path, "cannot be read");
        return false;
    }
    catalogue.path = path;
    Entry entry;
    std::string* into = nullptr;  // the string that continuation lines add to
    bool any = false;
    const auto finish = [&] {
        if (any) {
            if (entry.id.empty() && entry.context.empty())
                catalogue.header = entry.text;
            else
                catalogue.entries.push_back(entry);
        }
        entry = Entry{};
        into = nullptr;
        any = false;
    };
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) {
            finish();
            continue;
        }
        // Obsolete entries (#~), which msgmerge keeps for a translator, are
        // no part of the catalogue.
        if (StartsWith(line, "#~")) continue;
        if (StartsWith(line, "#,")) {
            if (line.find("fuzzy") != std::string::npos) entry.fuzzy = true;
            continue;
        }
        if (StartsWith(line, "#:")) {
            std::istringstream words(line.substr(2));
            for (std::string reference; words >> reference;) entry.references.push_back(FileOf(reference));
            continue;
        }
        if (line[0] == '#') continue;
        std::string* target = nullptr;
        if (StartsWith(line, "msgctxt ")) {
            if (any && !entry.id.empty()) finish();
            target = &entry.context;
        } else if (StartsWith(line, "msgid_plural ") || StartsWith(line, "msgstr[")) {
            entry.plural = true;
            into = nullptr;
            continue;
        } else if (StartsWith(line, "msgid ")) {
            target = &entry.id;
            entry.line = number;
        } else if (StartsWith(line, "msgstr ")) {
            target = &entry.text;
        } else if (line[0] == '"' && into != nullptr) {
            if (!Unquote(line, *into)) Fail(path + ":" + std::to_string(number), "a malformed string");
            continue;
        } else {
            Fail(path + ":" + std::to_string(number), "a line that is no part of an entry");
            continue;
        }
        any = true;
        into = target;
        if (!Unquote(line, *target)) Fail(path + ":" + std::to_string(number), "a malformed string");
    }
    finish();
    return true;
}

// The {name}s of a text, as Fill reads them ({{ and }} are no blanks).
std::set<std::string> Blanks(const std::string& text) {
    std::set<std::string> names;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t brace = text.find('{', at);
        if (brace == std::string::npos) break;
        if (brace + 1 < text.size() && text[brace + 1] == '{') {
            at = brace + 2;
            continue;
        }
        const std::size_t close = text.find('}', brace);
        if (close == std::string::npos) break;
        names.insert(text.substr(brace + 1, close - brace - 1));
        at = close + 1;
    }
    return names;
}

std::string Shown(const Entry& entry) {
    std::string shown = "\"" + entry.id.substr(0, 60) + (entry.id.size() > 60 ? "..." : "") + "\"";
    for (char& c : shown)
        if (c == '\n') c = ' ';
    if (!entry.context.empty()) shown += " (context \"" + entry.context + "\")";
    return shown;
}

// Whether the program reads the entry: a source's, not a file of dist/'s.
bool ForTheProgram(const Entry& entry) {
    return std::any_of(entry.references.begin(), entry.references.end(),
                       [](const std::string& file) { return !StartsWith(file, "dist/"); });
}

std::string HeaderField(const std::string& header, const std::string& name) {
    const std::size_t at = header.find(name + ": ");
    if (at == std::string::npos) return {};
    const std::size_t start = at + name.size() + 2;
    return header.substr(start, header.find('\n', start) - start);
}

// The code of a .po file: its name without the folder and ".po".
std::string CodeOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".po") == 0) name.resize(name.size() - 3);
    return name;
}

// A C++ string literal of `text`, its bytes as they are but for the few a
// literal cannot hold.
std::string Literal(const std::string& text) {
    std::string literal = "\"";
    for (const char c : text) {
        switch (c) {
            case '"': literal += "\\\""; break;
            case '\\': literal += "\\\\"; break;
            case '\n': literal += "\\n"; break;
            case '\t': literal += "\\t"; break;
            case '\r': literal += "\\r"; break;
            case '?': literal += "\\?"; break;  // never the start of a trigraph
            default: literal += c;
        }
    }
    return literal + "\"";
}

struct Language {
    std::string code, name;
    std::vector<Entry> entries;  // the program's, sorted
};

// Checks one language's catalogue against the template; its entries for
// the program, sorted as the host looks them up.
Language Check(const Catalogue& po, const std::map<Key, const Entry*>& wanted) {
    Language language;
    language.code = CodeOf(po.path);
    const std::string named = HeaderField(po.header, "Language");
    if (named != language.code)
        Fail(po.path, "its header says Language: " + named + ", not " + language.code);
    if (HeaderField(po.header, "Content-Type").find("charset=UTF-8") == std::string::npos)
        Fail(po.path, "is not in UTF-8 (Content-Type: text/plain; charset=UTF-8)");
    std::set<Key> seen;
    for (const Entry& entry : po.entries) {
        const std::string where = po.path + ":" + std::to_string(entry.line);
        const Key key{entry.context, entry.id};
        const auto found = wanted.find(key);
        if (found == wanted.end()) {
            Fail(where,
                 Shown(entry) + " is no longer in the template: bring the file up to date with msgmerge");
            continue;
        }
        if (!seen.insert(key).second) Fail(where, Shown(entry) + " is there twice");
        if (entry.plural) Fail(where, Shown(entry) + " has plural forms, which the host does not use");
        if (entry.text.empty()) {
            Fail(where, Shown(entry) + " has no translation");
            continue;
        }
        if (entry.fuzzy)
            Fail(where, Shown(entry) + " is marked fuzzy: check its translation and take the mark away");
        if (Blanks(entry.id) != Blanks(entry.text))
            Fail(where, Shown(entry) + ": the translation's {names} are not the text's");
        if (entry.context == kNameContext && entry.id == kNameId) language.name = entry.text;
        if (ForTheProgram(*found->second)) language.entries.push_back(entry);
    }
    for (const auto& [key, entry] : wanted)
        if (!seen.count(key)) Fail(po.path, Shown(*entry) + " has no translation");
    if (language.name.empty()) Fail(po.path, "names no language (the text \"English\" in its own context)");
    std::sort(language.entries.begin(), language.entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.context, a.id) < std::tie(b.context, b.id);
    });
    return language;
}

void Write(std::ostream& out, const std::vector<Language>& languages) {
    out << "// Made by tools/make_catalogue.cpp from po/*.po: not to be edited.\n"
           "#include \"host/core/catalogue.h\"\n\n"
           "namespace bax::catalogue {\n"
           "namespace {\n\n";
    for (const Language& language : languages) {
        if (language.entries.empty()) continue;
        out << "const Entry k_" << language.code << "[] = {\n";
        for (const Entry& entry : language.entries)
            out << "    {" << Literal(entry.context) << ", " << Literal(entry.id) << ",\n     "
                << Literal(entry.text) << "},\n";
        out << "};\n\n";
    }
    out << "}  // namespace\n\n"
           "const LanguageInfo kLanguages[] = {\n";
    for (const Language& language : languages)
        out << "    {" << Literal(language.code) << ", " << Literal(language.name) << "},\n";
    out << "};\n\n"
           "const Table kTables[] = {\n";
    for (const Language& language : languages) {
        if (language.entries.empty())
            out << "    {nullptr, 0},\n";
        else
            out << "    {k_" << language.code << ", sizeof k_" << language.code << " / sizeof k_"
                << language.code << "[0]},\n";
    }
    out << "};\n\n"
           "const std::size_t kLanguageCount = "
        << languages.size() << ";\n\n}  // namespace bax::catalogue\n";
}

constexpr const char* kTemplateHeader =
    "# SPDX-License-Identifier: GPL-2.0-or-later\n"
    "# The texts of bax that a player reads or hears, for translators: made from\n"
    "# the sources by the build's target bax_template, not by hand. Each\n"
    "# language's translations are po/<code>.po, brought up to date by msgmerge.\n"
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Project-Id-Version: bax\\n\"\n"
    "\"Report-Msgid-Bugs-To: \\n\"\n"
    "\"Language: \\n\"\n"
    "\"MIME-Version: 1.0\\n\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Content-Transfer-Encoding: 8bit\\n\"\n";

// One entry of xgettext's output with its flags put right.
std::string Marked(const std::string& block) {
    std::vector<std::string> lines;
    std::istringstream in(block);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string flags;
    bool program = false, blanks = false, text = false;
    for (const std::string& line : lines) {
        if (StartsWith(line, "#,")) {
            std::istringstream words(line.substr(2));
            for (std::string flag; std::getline(words >> std::ws, flag, ',');) {
                while (!flag.empty() && flag.back() == ' ') flag.pop_back();
                if (flag.find("-format") == std::string::npos) flags += (flags.empty() ? "" : ", ") + flag;
            }
        } else if (StartsWith(line, "#:")) {
            std::istringstream words(line.substr(2));
            for (std::string reference; words >> reference;)
                if (!StartsWith(FileOf(reference), "dist/")) program = true;
        } else if (StartsWith(line, "msgid ") || StartsWith(line, "msgctxt ")) {
            text = StartsWith(line, "msgid ");
            if (text && line.find('{') != std::string::npos) blanks = true;
        } else if (StartsWith(line, "msgstr")) {
            text = false;
        } else if (text && !line.empty() && line[0] == '"' && line.find('{') != std::string::npos) {
            blanks = true;
        }
    }
    if (program && blanks) flags += std::string(flags.empty() ? "" : ", ") + "python-brace-format";
    std::string kept;
    bool flagged = false;
    for (const std::string& line : lines) {
        if (StartsWith(line, "#,")) continue;
        if (!flagged && (StartsWith(line, "msgctxt ") || StartsWith(line, "msgid "))) {
            if (!flags.empty()) kept += "#, " + flags + "\n";
            flagged = true;
        }
        kept += line + "\n";
    }
    return kept;
}

// The template of xgettext's output at `from`, written to `to`.
int MakeTemplate(const char* from, const char* to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "make_catalogue: cannot read %s\n", from);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string made = kTemplateHeader;
    // The entries, each ended by a blank line; xgettext's header is the first.
    bool header = true;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find("\n\n", at);
        if (end == std::string::npos) end = text.size();
        const std::string block = text.substr(at, end - at);
        at = end + 2;
        if (header) {
            header = false;
            continue;
        }
        if (block.find_first_not_of('\n') != std::string::npos) made += "\n" + Marked(block);
    }
    std::ofstream out(to, std::ios::binary);
    out << made;
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_catalogue: cannot write %s\n", to);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc == 4 && std::string(argv[1]) == "--template") return MakeTemplate(argv[2], argv[3]);
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: make_catalogue <bax.pot> <out.cpp> <xx.po>...\n"
                     "       make_catalogue --template <xgettext.pot> <bax.pot>\n");
        return 2;
    }
    Catalogue pot;
    if (!Read(argv[1], pot)) return 1;
    std::map<Key, const Entry*> wanted;
    for (const Entry& entry : pot.entries) wanted[{entry.context, entry.id}] = &entry;
    if (!wanted.count({kNameContext, kNameId}))
        Fail(pot.path, "has no text \"English\" for a language's name");

    std::vector<Language> languages{{"en", "English", {}}};
    for (int i = 3; i < argc; ++i) {
        Catalogue po;
        if (!Read(argv[i], po)) continue;
        languages.push_back(Check(po, wanted));
    }
    if (failures > 0) {
        std::fprintf(stderr, "make_catalogue: %d fault%s in the catalogue\n", failures,
                     failures == 1 ? "" : "s");
        return 1;
    }
    std::ostringstream text;
    Write(text, languages);
    std::ofstream out(argv[2], std::ios::binary);
    out << text.str();
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_catalogue: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
