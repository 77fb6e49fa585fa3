// SPDX-License-Identifier: MIT
// po2cpp: turns a gettext catalogue (a .po file: English msgids, their
// translations as msgstrs) into a C++ table, so the program carries its
// translations inside itself and reads no catalogue when it runs; and checks
// a catalogue against the texts the sources use.
//
//   po2cpp LANGUAGE.po OUT.cpp TABLE-NAME      write the table
//   po2cpp --js LANGUAGE.po OUT.js             the same as a JavaScript object, for the page
//   po2cpp --check LANGUAGE.po [TEXTS.pot]     find the catalogue's faults
//
// After the table's arguments, `--used-in FILE...` keeps only the texts one
// of those source files holds (as written, or as a C, C++ or JavaScript
// string literal writes it), for a program that carries only the texts its
// own code can show: the page, whose C++ and JavaScript each get their own.
//
// A text's placeholders are its names in braces, `{file}`: the program puts
// a value in their place, so a translation must hold exactly the names its
// English text holds, each as often (in any order, as the language wants).
//
// The table keeps only the entries a player can be shown: translated, not
// marked fuzzy, with the English text's placeholders. Any other entry is
// left out, and the program shows the English text instead; the table's
// writer says so on its standard error, and --check makes each such entry,
// and each text of TEXTS.pot (what xgettext found in the sources) the
// catalogue does not translate, a fault: one line each, exit status 1.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Fail : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Entry {
    int line = 0;  // of its msgid
    std::string context, id, plural, text;
    bool fuzzy = false;
    bool has_text = false;
};

struct Catalogue {
    std::string file;
    std::vector<Entry> entries;  // the header (msgid "") left out
    std::string header;
};

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// One "..." string of a .po line, its escapes undone.
std::string Unquote(const std::string& file, int line, const std::string& s) {
    auto fail = [&](const std::string& what) { return Fail(file + ":" + std::to_string(line) + ": " + what); };
    std::size_t at = s.find_first_not_of(" \t");
    if (at == std::string::npos || s[at] != '"') throw fail("a string must be in double quotes");
    std::string out;
    for (++at; at < s.size(); ++at) {
        const char c = s[at];
        if (c == '"') {
            if (s.find_first_not_of(" \t\r", at + 1) != std::string::npos) throw fail("text after the string");
            return out;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++at == s.size()) break;
        switch (s[at]) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'v': out += '\v'; break;
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        default: throw fail(std::string("unknown escape \\") + s[at]);
        }
    }
    throw fail("the string has no closing quote");
}

Catalogue Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Fail(file + ": cannot read it");
    Catalogue cat;
    cat.file = file;
    Entry entry;
    bool flags_fuzzy = false;
    std::string* target = nullptr;  // the field a continuation line adds to
    bool in_entry = false;
    auto finish = [&] {
        if (!in_entry) return;
        if (entry.id.empty() && entry.context.empty())
            cat.header = entry.text;
        else
            cat.entries.push_back(entry);
        entry = Entry{};
        in_entry = false;
        target = nullptr;
    };
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) {
            finish();
            continue;
        }
        line.erase(0, start);
        if (line[0] == '#') {
            // A comment after the strings begins the next entry.
            if (in_entry && target) finish();
            if (StartsWith(line, "#,") && line.find("fuzzy") != std::string::npos) flags_fuzzy = true;
            continue;  // #~ (obsolete), #: (where), #. (for the translator): not shown to anyone
        }
        auto field = [&](const char* keyword, std::string& value) {
            const std::size_t n = std::char_traits<char>::length(keyword);
            if (!StartsWith(line, keyword) || (line.size() > n && line[n] != ' ' && line[n] != '\t')) return false;
            value = Unquote(file, number, line.substr(n));
            target = &value;
            return true;
        };
        if (StartsWith(line, "msgctxt") || (StartsWith(line, "msgid") && !StartsWith(line, "msgid_plural"))) {
            // A new entry begins, unless it is this one's msgctxt followed by its msgid.
            if (in_entry && !(StartsWith(line, "msgid") && target == &entry.context)) finish();
            if (!in_entry) {
                entry.fuzzy = flags_fuzzy;
                flags_fuzzy = false;
                in_entry = true;
            }
            if (field("msgctxt", entry.context)) continue;
            if (field("msgid", entry.id)) {
                entry.line = number;
                continue;
            }
        }
        if (!in_entry) throw Fail(file + ":" + std::to_string(number) + ": a string outside an entry");
        if (field("msgid_plural", entry.plural)) continue;
        if (field("msgstr", entry.text) || field("msgstr[0]", entry.text)) {
            entry.has_text = true;
            continue;
        }
        if (StartsWith(line, "msgstr[")) {
            target = nullptr;  // the other plural forms: the game has none
            continue;
        }
        if (line[0] == '"') {
            if (!target) throw Fail(file + ":" + std::to_string(number) + ": a string that belongs to nothing");
            *target += Unquote(file, number, line);
            continue;
        }
        throw Fail(file + ":" + std::to_string(number) + ": not a line of a catalogue: " + line);
    }
    finish();
    return cat;
}

// The names in braces, each as often as it is written.
std::multiset<std::string> Placeholders(const std::string& text) {
    std::multiset<std::string> names;
    for (std::size_t at = text.find('{'); at != std::string::npos; at = text.find('{', at + 1)) {
        const std::size_t end = text.find('}', at);
        if (end == std::string::npos) break;
        const std::string name = text.substr(at + 1, end - at - 1);
        const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        });
        if (plain) names.insert(name);
    }
    return names;
}

std::string Join(const std::multiset<std::string>& names) {
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "{" : ", {") + name + "}";
    return out.empty() ? "none" : out;
}

// Why a player could not be shown this entry's translation; empty if they can.
std::string Fault(const Entry& e) {
    if (!e.plural.empty()) return "has a plural form, which the program does not use";
    if (!e.context.empty()) return "has a msgctxt, which the program does not use";
    if (!e.has_text || e.text.empty()) return "has no translation";
    if (e.fuzzy) return "is marked fuzzy (a guess, not yet checked)";
    const auto want = Placeholders(e.id), got = Placeholders(e.text);
    if (want != got) return "has the placeholders " + Join(got) + " where the English has " + Join(want);
    return "";
}

std::string Shown(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return "\"" + out + "\"";
}

// A C++ string literal for any bytes: octal escapes (at most three digits,
// so the next character can never run into one) for all but printable ASCII.
std::string Literal(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f && c != '?') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        }
    }
    return out + "\"";
}

// The sources' text for --used-in: every file given, one after the other.
std::optional<std::string> Sources(const std::vector<std::string>& files) {
    if (files.empty()) return std::nullopt;
    std::string all;
    for (const std::string& name : files) {
        std::ifstream in(name, std::ios::binary);
        if (!in) throw Fail(name + ": cannot read it");
        all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        all += '\0';
    }
    return all;
}

// Whether the sources hold the English text, as it is or escaped as a
// string literal writes it (in double quotes, or a script's single quotes).
bool UsedIn(const std::optional<std::string>& sources, const std::string& id) {
    if (!sources) return true;
    std::string c, single;
    for (char ch : id) {
        if (ch == '\n') {
            c += "\\n";
            single += "\\n";
        } else if (ch == '"' || ch == '\\') {
            c += '\\';
            c += ch;
            single += ch == '\\' ? "\\\\" : "\"";
        } else if (ch == '\'') {
            c += ch;
            single += "\\'";
        } else {
            c += ch;
            single += ch;
        }
    }
    return sources->find(id) != std::string::npos || sources->find(c) != std::string::npos ||
           sources->find(single) != std::string::npos;
}

int Write(const std::string& po, const std::string& out_file, const std::string& table,
          const std::optional<std::string>& sources) {
    const Catalogue cat = Read(po);
    std::map<std::string, std::string> shown;  // sorted by the English bytes, as the lookup searches
    for (const Entry& e : cat.entries) {
        if (!UsedIn(sources, e.id)) continue;
        const std::string fault = Fault(e);
        if (!fault.empty()) {
            std::cerr << po << ":" << e.line << ": warning: " << Shown(e.id) << " " << fault
                      << ": the program shows it in English\n";
            continue;
        }
        if (!shown.emplace(e.id, e.text).second)
            throw Fail(po + ":" + std::to_string(e.line) + ": " + Shown(e.id) + " is in the catalogue twice");
    }
    std::ostringstream text;
    text << "// Generated by po2cpp from " << po.substr(po.find_last_of('/') + 1)
         << ": edit the catalogue, not this file.\n"
         << "#include \"host/catalogue_table.h\"\n\n"
         << "namespace torvane::catalogue {\n\n"
         << "extern const Translation " << table << "[] = {\n";
    for (const auto& [id, translation] : shown)
        text << "    {" << Literal(id) << ",\n     " << Literal(translation) << "},\n";
    if (shown.empty()) text << "    {\"\", \"\"},\n";
    text << "};\nextern const std::size_t " << table << "Size = " << shown.size() << ";\n\n"
         << "}  // namespace torvane::catalogue\n";
    std::ofstream out(out_file, std::ios::binary);
    out << text.str();
    out.close();
    if (!out) throw Fail(out_file + ": cannot write it");
    return 0;
}

// A JavaScript string, in double quotes: the page's script is inline, so
// "<" is escaped too, and no "</script" can end it early.
std::string JsString(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == '<' || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);  // UTF-8 as it is: the page is UTF-8
        }
    }
    return out + "\"";
}

// The same translations as a JavaScript object literal, English to
// translation, for the page.
int WriteJs(const std::string& po, const std::string& out_file, const std::optional<std::string>& sources) {
    const Catalogue cat = Read(po);
    std::map<std::string, std::string> shown;
    for (const Entry& e : cat.entries)
        if (Fault(e).empty() && UsedIn(sources, e.id)) shown.emplace(e.id, e.text);
    std::ostringstream text;
    text << "{";
    const char* comma = "\n";
    for (const auto& [id, translation] : shown) {
        text << comma << JsString(id) << ": " << JsString(translation);
        comma = ",\n";
    }
    text << "\n}";
    std::ofstream out(out_file, std::ios::binary);
    out << text.str();
    out.close();
    if (!out) throw Fail(out_file + ": cannot write it");
    return 0;
}

int Check(const std::string& po, const std::optional<std::string>& pot) {
    const Catalogue cat = Read(po);
    int faults = 0;
    auto fault = [&](const std::string& where, const std::string& what) {
        std::cout << where << ": " << what << "\n";
        ++faults;
    };
    if (cat.header.find("charset=UTF-8") == std::string::npos) fault(po, "the header does not say charset=UTF-8");
    std::map<std::string, const Entry*> by_id;
    for (const Entry& e : cat.entries) {
        const std::string why = Fault(e);
        if (!why.empty()) fault(po + ":" + std::to_string(e.line), Shown(e.id) + " " + why);
        if (!by_id.emplace(e.id, &e).second)
            fault(po + ":" + std::to_string(e.line), Shown(e.id) + " is in the catalogue twice");
    }
    if (pot) {
        const Catalogue texts = Read(*pot);
        std::set<std::string> used;
        for (const Entry& e : texts.entries) {
            used.insert(e.id);
            if (!by_id.count(e.id))
                fault(po, Shown(e.id) + " is not in the catalogue (the sources use it: " + *pot + ":" +
                              std::to_string(e.line) + ")");
        }
        for (const Entry& e : cat.entries)
            if (!used.count(e.id))
                std::cout << po << ":" << e.line << ": note: " << Shown(e.id) << " is no longer used\n";
    }
    return faults == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        const auto used_in = std::find(args.begin(), args.end(), "--used-in");
        std::vector<std::string> files;
        bool filtered = used_in != args.end();
        if (filtered) {
            files.assign(used_in + 1, args.end());
            args.erase(used_in, args.end());
        }
        if (!args.empty() && args[0] == "--check" && (args.size() == 2 || args.size() == 3) && !filtered)
            return Check(args[1], args.size() == 3 ? std::optional<std::string>(args[2]) : std::nullopt);
        if (args.size() == 3 && args[0] == "--js" && (!filtered || !files.empty()))
            return WriteJs(args[1], args[2], Sources(files));
        if (args.size() == 3 && args[0] != "--check" && (!filtered || !files.empty()))
            return Write(args[0], args[1], args[2], Sources(files));
        std::cerr << "usage: po2cpp LANGUAGE.po OUT.cpp TABLE-NAME [--used-in FILE...]\n"
                     "       po2cpp --js LANGUAGE.po OUT.js [--used-in FILE...]\n"
                     "       po2cpp --check LANGUAGE.po [TEXTS.pot]\n";
        return 2;
    } catch (const Fail& e) {
        std::cerr << "po2cpp: " << e.what() << "\n";
        return 1;
    }
}
