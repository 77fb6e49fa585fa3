// SPDX-License-Identifier: MIT
#include "host/scores.h"

#include <charconv>
#include <ctime>

#include "host/catalogue.h"
#include "host/files.h"

namespace torvane {
namespace {

constexpr const char* kHeader = "# Torvane's best scores: the score and the day it was made, best first.";

bool IsDate(std::string_view s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (s[i] < '0' || s[i] > '9') return false;
    const int month = (s[5] - '0') * 10 + (s[6] - '0'), day = (s[8] - '0') * 10 + (s[9] - '0');
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

}  // namespace

std::optional<BestScores> BestScores::Parse(std::string_view text, std::string& why) {
    BestScores table;
    LineReader reader(text, 200);
    for (;;) {
        const LineReader::Status status = reader.Next();
        if (status == LineReader::Status::kEnd) break;
        std::string line = reader.line();
        const std::string number = std::to_string(reader.number());
        if (status != LineReader::Status::kLine) {
            why = Tr("line {line} is too long", {{"line", number}});
            return std::nullopt;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        const std::size_t space = line.find(' ');
        BestScore entry;
        const char* first = line.data();
        const char* end = first + (space == std::string::npos ? line.size() : space);
        const auto [stop, ec] = std::from_chars(first, end, entry.score);
        if (space == std::string::npos || ec != std::errc() || stop != end || entry.score < 0 ||
            !IsDate(std::string_view(line).substr(space + 1))) {
            why = Tr("line {line} is not a score and a date ({text})", {{"line", number}, {"text", QuoteName(line)}});
            return std::nullopt;
        }
        entry.date = line.substr(space + 1);
        if (!table.entries_.empty() && table.entries_.back().score < entry.score) {
            why = Tr("line {line} is out of order", {{"line", number}});
            return std::nullopt;
        }
        if (table.entries_.size() == kKept) {
            why = Tr("more than {count} scores", {{"count", std::to_string(kKept)}});
            return std::nullopt;
        }
        table.entries_.push_back(std::move(entry));
    }
    return table;
}

bool BestScores::Add(std::int64_t score, const std::string& date) {
    auto at = entries_.begin();
    while (at != entries_.end() && at->score >= score) ++at;
    if (at - entries_.begin() >= static_cast<long>(kKept)) return false;
    entries_.insert(at, BestScore{score, date});
    if (entries_.size() > kKept) entries_.pop_back();
    return true;
}

std::string BestScores::Text() const {
    std::string text = std::string(kHeader) + kTextLineEnd;
    for (const BestScore& e : entries_) text += std::to_string(e.score) + " " + e.date + kTextLineEnd;
    return text;
}

std::string BestScores::Listing() const {
    if (entries_.empty()) return std::string(Tr("No best scores yet.")) + "\n";
    std::string text;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        std::string rank = std::to_string(i + 1) + ".";
        rank.resize(4, ' ');
        std::string score = std::to_string(entries_[i].score);
        if (score.size() < 6) score.insert(0, 6 - score.size(), ' ');
        text += rank + score + "  " + entries_[i].date + "\n";
    }
    return text;
}

std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

}  // namespace torvane
