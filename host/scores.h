// SPDX-License-Identifier: MIT
#pragma once
// The ten best scores with the day each was made, best first: one
// `SCORE YYYY-MM-DD` a line under a comment, a file a person can read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

struct BestScore {
    std::int64_t score = 0;
    std::string date;  // YYYY-MM-DD, the player's own day
    bool operator==(const BestScore&) const = default;
};

class BestScores {
public:
    static constexpr std::size_t kKept = 10;

    // Reads a table as Text writes it; nullopt, with the line that is wrong
    // in `why`, for anything else.
    static std::optional<BestScores> Parse(std::string_view text, std::string& why);

    // Puts a game's score in its place (after those as good, made before
    // it), keeping the ten best; false when it is not among them.
    bool Add(std::int64_t score, const std::string& date);

    std::string Text() const;
    // The table for a person: "1.  7  2027-01-02" a line, or that there is none yet.
    std::string Listing() const;

    const std::vector<BestScore>& entries() const { return entries_; }

private:
    std::vector<BestScore> entries_;
};

// Today's date on this computer's clock, as YYYY-MM-DD.
std::string Today();

}  // namespace torvane
